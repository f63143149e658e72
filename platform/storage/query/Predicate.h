// Predicate: a parsed query ("attribute op value" terms joined by && and ||),
// negations already pushed down to the terms, ready to be evaluated against
// entries and printed back as text.
#pragma once

#include "Glob.h"
#include "QueryDate.h"

#include <SupportDefs.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class QueryOp : uint8 {
	kEqual, kNotEqual, kLess, kGreater, kLessOrEqual, kGreaterOrEqual
};

struct QueryValue {
	enum class Kind : uint8 { kString, kInteger, kFloat, kDate };

	Kind kind = Kind::kString;
	// As written: a string between its quotes with the escapes, a number's
	// digits, a date between its percent signs.
	std::string text;
	Glob glob;
	int64 integer = 0;
	double real = 0;
	QueryDate date;
	int64 resolvedDate = 0;
};

struct QueryTerm {
	enum class Subject : uint8 { kAttribute, kName, kSize, kModified, kCreated };

	std::string attribute;
	Subject subject = Subject::kAttribute;
	QueryOp op = QueryOp::kEqual;
	QueryValue value;
	// Filled by whoever evaluates (an interned attribute name).
	uint32 attributeId = 0;
};

struct PredicateNode {
	enum class Kind : uint8 { kTerm, kAnd, kOr };

	Kind kind = Kind::kTerm;
	uint32 term = 0;
	std::vector<PredicateNode> children;
};

// What the evaluator needs to know of an entry.
class QueryEntry {
public:
	virtual ~QueryEntry() = default;
	virtual std::string_view Leaf() const = 0;
	virtual bool IsRegularFile() const = 0;
	virtual int64 Size() const = 0;
	virtual int64 Modified() const = 0;
	virtual int64 Created() const = 0;
	// The attribute a term names: its type code and bytes, or false.
	virtual bool FindAttribute(const QueryTerm& term, type_code* type,
		std::string_view* data) const = 0;
};

class Predicate {
public:
	// Parenthesised groups deeper than this are refused: evaluation and
	// parsing recurse once per level, and input must never decide the stack.
	static constexpr int kMaxNesting = 128;

	// B_BAD_VALUE when the text does not parse; Error() then says where and
	// why. Blank text parses as the empty predicate, which matches nothing.
	[[nodiscard]] status_t Parse(std::string_view text);

	bool IsEmpty() const { return fRoot == nullptr; }
	// "position N: reason", N counted in bytes from 1.
	const std::string& Error() const { return fError; }
	size_t ErrorPosition() const { return fErrorPosition; }

	// Canonical text with only the parentheses precedence needs: parses back
	// to the same predicate, and is never nested deeper than the text that
	// was parsed.
	std::string Print() const;

	// Resolves relative dates at `now` (seconds); returns the first moment
	// at which some value changes (INT64_MAX when none will).
	int64 Bind(int64 now);
	bool HasRelativeDates() const;

	void ResolveAttributes(const std::function<uint32(std::string_view)>& intern);
	const std::vector<QueryTerm>& Terms() const { return fTerms; }
	// The tree of terms (null for the empty predicate), for planning scans.
	const PredicateNode* Root() const { return fRoot.get(); }

	bool Matches(const QueryEntry& entry) const;

private:
	friend class PredicateParser;

	bool Evaluate(const PredicateNode& node, const QueryEntry& entry) const;
	bool EvaluateTerm(const QueryTerm& term, const QueryEntry& entry) const;
	void PrintNode(const PredicateNode& node, std::string& out) const;

	std::vector<QueryTerm> fTerms;
	std::unique_ptr<PredicateNode> fRoot;
	std::string fError;
	size_t fErrorPosition = 0;
};

}	// namespace platform
