// PredicateParser: turns query text into a Predicate, pushing each `!` down
// to the terms (turning operators round, && and || swapped), with a bound on
// nesting so that no input can exhaust the stack.
#pragma once

#include "Predicate.h"

namespace platform {

enum class NumberReading : uint8 { kInteger, kFloat, kMalformed, kOutOfRange };

// Reads text as the query language writes numbers: integers in decimal (a
// leading zero is no octal prefix) or after `0x` in hexadecimal, within
// int64; floats in decimal, finite. Quoted values compared with numeric
// attributes are read the same way, so `n==010` and `n=="010"` agree.
[[nodiscard]] NumberReading ReadQueryNumber(std::string_view text, int64* integer,
	double* real);

class PredicateParser {
public:
	PredicateParser(std::string_view text, Predicate& predicate);

	[[nodiscard]] status_t Run();

private:
	bool ParseOr(bool negated, int depth, PredicateNode& out);
	bool ParseAnd(bool negated, int depth, PredicateNode& out);
	bool ParseUnary(bool negated, int depth, PredicateNode& out);
	bool ParseTerm(bool negated, PredicateNode& out);
	bool ParseValue(QueryValue& value);
	bool ParseNumber(QueryValue& value);

	void SkipSpace();
	bool AtEnd() const { return fPosition >= fText.size(); }
	bool Peek(std::string_view token) const;
	bool Fail(size_t position, const char* reason);

	std::string_view fText;
	Predicate& fPredicate;
	size_t fPosition = 0;
};

}	// namespace platform
