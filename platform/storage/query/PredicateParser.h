// PredicateParser: turns query text into a Predicate, pushing each `!` down
// to the terms (turning operators round, && and || swapped), with a bound on
// nesting so that no input can exhaust the stack.
#pragma once

#include "Predicate.h"

namespace platform {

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
