/*
 * Parses query text by recursive descent in a single pass: Run drives ParseOr, which calls
 * ParseAnd, then ParseUnary, which either goes back to ParseOr for a group or hands over to
 * ParseTerm and its value. That call order gives && a tighter bind than ||. The methods share one
 * cursor, fPosition, and write straight into the caller's Predicate: terms go into a flat list in
 * text order, while tree leaves hold indexes into that list. The first failure records its message
 * and position, then travels up as false, and the tree is attached only when the whole text has
 * been consumed.
 */
#include "PredicateParser.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

// Names are defined by exclusion, so letters, digits, dots, dashes and non-ASCII bytes are
// accepted. The cast keeps bytes above 127 from reaching isspace as negative values, which would
// be undefined.
bool
IsNameCharacter(char c)
{
	switch (c) {
		case '=': case '!': case '<': case '>': case '&': case '|':
		case '(': case ')': case '"': case '%':
			return false;
		default:
			return !isspace(uint8_t(c)) && c != '\0';
	}
}


// Gives the operator that holds exactly when op does not, so `!(size<10)` is stored as `size>=10`.
// Applying it twice gives op back.
QueryOp
Inverse(QueryOp op)
{
	switch (op) {
		case QueryOp::kEqual: return QueryOp::kNotEqual;
		case QueryOp::kNotEqual: return QueryOp::kEqual;
		case QueryOp::kLess: return QueryOp::kGreaterOrEqual;
		case QueryOp::kGreater: return QueryOp::kLessOrEqual;
		case QueryOp::kLessOrEqual: return QueryOp::kGreater;
		case QueryOp::kGreaterOrEqual: return QueryOp::kLess;
	}
	return op;
}


// Appends child to a node of the given kind, splicing children of the same
// kind so that long chains stay one flat node.
void
Join(PredicateNode& parent, PredicateNode&& child)
{
	// With an And parent, `a==1 && (b==2 && c==3)` yields one node with three children rather than
	// a node within a node.
	if (child.kind == parent.kind) {
		for (auto& grandChild : child.children)
			parent.children.push_back(std::move(grandChild));
	} else
		parent.children.push_back(std::move(child));
}

}	// namespace


// The form is decided before converting: hexadecimal or plain digits go to strtoll, and text with
// a point or exponent goes to strtod. An integer fills both outputs, a float only real, and a
// failure leaves both untouched.
NumberReading
ReadQueryNumber(std::string_view text, int64* integer, double* real)
{
	// strtoll and strtod would also skip leading space and take forms the
	// language does not have (octal, hexadecimal floats, inf and nan).
	if (text.empty() || isspace(uint8_t(text.front())))
		return NumberReading::kMalformed;
	const std::string token(text);
	// The prefix is looked for behind an optional sign, so `-0x10` reads as -16.
	const size_t sign = token[0] == '-' || token[0] == '+' ? 1 : 0;
	const bool hex = token.compare(sign, 2, "0x") == 0 || token.compare(sign, 2, "0X") == 0;
	// Hexadecimal is ruled out first because `e` is a digit there: `0x1e5` is an integer, `1e5` a
	// float.
	const bool looksFloat = !hex && token.find_first_of(".eE") != std::string::npos;
	char* stop = nullptr;
	// The conversion functions set errno on a range error but do not clear it on success, so a
	// stale ERANGE would otherwise reject a good number.
	errno = 0;
	if (!looksFloat) {
		const long long value = strtoll(token.c_str(), &stop, hex ? 16 : 10);
		// The conversion must use at least one character and reach the end; `12abc` stops at the
		// `a` and is malformed.
		if (stop == token.c_str() || *stop != '\0')
			return NumberReading::kMalformed;
		if (errno == ERANGE)
			return NumberReading::kOutOfRange;
		*integer = value;
		*real = double(value);
		return NumberReading::kInteger;
	}
	const double value = strtod(token.c_str(), &stop);
	if (stop == token.c_str() || *stop != '\0')
		return NumberReading::kMalformed;
	// Too small a number comes back as zero or a denormal, which is still
	// what it means; too large a one comes back infinite.
	if (std::isfinite(value)) {
		*real = value;
		return NumberReading::kFloat;
	}
	// An infinity with ERANGE comes from overflow, as with `1e999`. Any other non-finite result
	// comes from a spelled-out form the language does not have.
	return errno == ERANGE ? NumberReading::kOutOfRange : NumberReading::kMalformed;
}


PredicateParser::PredicateParser(std::string_view text, Predicate& predicate)
	:
	fText(text),
	fPredicate(predicate)
{
}


// Resets the predicate first, so one that is parsed again keeps nothing of its last run. Blank
// text succeeds and leaves the root null, which callers must tell apart from a failure by the
// status.
status_t
PredicateParser::Run()
{
	fPredicate.fTerms.clear();
	fPredicate.fRoot.reset();
	fPredicate.fError.clear();
	fPredicate.fErrorPosition = 0;

	SkipSpace();
	if (AtEnd())
		return B_OK;

	auto root = std::make_unique<PredicateNode>();
	if (!ParseOr(false, 0, *root))
		return B_BAD_VALUE;
	SkipSpace();
	// ParseOr stops at the first thing it cannot join, so leftover text is an error here, as in
	// `a==1 b==2` or `a==1)`.
	if (!AtEnd()) {
		Fail(fPosition, fText[fPosition] == ')' ? "unbalanced ')'"
			: "expected '&&', '||' or the end of the query");
		return B_BAD_VALUE;
	}
	fPredicate.fRoot = std::move(root);
	return B_OK;
}


// Parses alternatives separated by `||`. For `!(a==1 && b==2 || c==3)` this level builds an And
// and ParseAnd an Or, giving And(Or(a!=1, b!=2), c!=3), with no negation left in the tree.
bool
PredicateParser::ParseOr(bool negated, int depth, PredicateNode& out)
{
	// Under a negation the alternatives become conjuncts.
	PredicateNode node;
	node.kind = negated ? PredicateNode::Kind::kAnd : PredicateNode::Kind::kOr;
	PredicateNode first;
	if (!ParseAnd(negated, depth, first))
		return false;
	Join(node, std::move(first));
	while (true) {
		SkipSpace();
		if (!Peek("||"))
			break;
		fPosition += 2;
		PredicateNode next;
		if (!ParseAnd(negated, depth, next))
			return false;
		Join(node, std::move(next));
	}
	// A lone child replaces its wrapper, so `((a==1))` becomes just the term, and the caller's
	// Join sees the child's real kind when it decides whether to splice.
	out = node.children.size() == 1 ? std::move(node.children.front()) : std::move(node);
	return true;
}


// The counterpart of ParseOr one level down, with the node kinds the other way round. It stops in
// front of `||`, leaving that to its caller.
bool
PredicateParser::ParseAnd(bool negated, int depth, PredicateNode& out)
{
	PredicateNode node;
	node.kind = negated ? PredicateNode::Kind::kOr : PredicateNode::Kind::kAnd;
	PredicateNode first;
	if (!ParseUnary(negated, depth, first))
		return false;
	Join(node, std::move(first));
	while (true) {
		SkipSpace();
		if (!Peek("&&"))
			break;
		fPosition += 2;
		PredicateNode next;
		if (!ParseUnary(negated, depth, next))
			return false;
		Join(node, std::move(next));
	}
	out = node.children.size() == 1 ? std::move(node.children.front()) : std::move(node);
	return true;
}


// Takes leading negations, then a group or a term. The negation is passed down instead of stored,
// so `!!a==1` equals `a==1`.
bool
PredicateParser::ParseUnary(bool negated, int depth, PredicateNode& out)
{
	// A run of `!` is counted, not recursed into.
	while (true) {
		SkipSpace();
		// A `!=` is left alone, since its `!` belongs to an operator and not to a negation.
		if (AtEnd() || fText[fPosition] != '!' || Peek("!="))
			break;
		negated = !negated;
		fPosition++;
	}
	SkipSpace();
	if (AtEnd())
		return Fail(fPosition, "expected a term or '(' but the query ends");
	if (fText[fPosition] == '(') {
		const size_t open = fPosition;
		// Depth counts the open parentheses around this point and starts at 0, so exactly
		// kMaxNesting levels are accepted. The check comes before the recursion it limits.
		if (depth + 1 > Predicate::kMaxNesting)
			return Fail(open, "parentheses nested too deeply");
		fPosition++;
		if (!ParseOr(negated, depth + 1, out))
			return false;
		SkipSpace();
		// The error points at the opening parenthesis, as the place where the match is missing can
		// be far behind it.
		if (AtEnd() || fText[fPosition] != ')')
			return Fail(open, "unbalanced '(': no matching ')'");
		fPosition++;
		return true;
	}
	return ParseTerm(negated, out);
}


// Parses name, operator and value. The caller has made sure that a character is left, which the
// error branch for an empty name relies on when it reads one.
bool
PredicateParser::ParseTerm(bool negated, PredicateNode& out)
{
	const size_t start = fPosition;
	while (!AtEnd() && IsNameCharacter(fText[fPosition]))
		fPosition++;
	if (fPosition == start) {
		const char c = fText[fPosition];
		if (c == '&' || c == '|')
			return Fail(start, "stray '&' or '|': expected a term");
		if (c == ')')
			return Fail(start, "unbalanced ')' or empty group");
		return Fail(start, "expected an attribute name");
	}

	QueryTerm term;
	term.attribute = std::string(fText.substr(start, fPosition - start));
	if (term.attribute == "name")
		term.subject = QueryTerm::Subject::kName;
	else if (term.attribute == "size")
		term.subject = QueryTerm::Subject::kSize;
	else if (term.attribute == "last_modified")
		term.subject = QueryTerm::Subject::kModified;
	else if (term.attribute == "created")
		term.subject = QueryTerm::Subject::kCreated;

	SkipSpace();
	// Two-character operators must come first: with `<` tried before `<=`, the `=` would be left
	// over for the value. A single `=` matches none of them.
	static const struct {
		const char* text;
		QueryOp op;
	} kOperators[] = {{"==", QueryOp::kEqual}, {"!=", QueryOp::kNotEqual},
		{"<=", QueryOp::kLessOrEqual}, {">=", QueryOp::kGreaterOrEqual},
		{"<", QueryOp::kLess}, {">", QueryOp::kGreater}};
	bool found = false;
	for (const auto& candidate : kOperators) {
		if (Peek(candidate.text)) {
			term.op = candidate.op;
			fPosition += strlen(candidate.text);
			found = true;
			break;
		}
	}
	if (!found) {
		return Fail(fPosition, AtEnd() ? "expected an operator after the attribute name"
			" but the query ends" : "expected an operator (== != < > <= >=)"
			" after the attribute name");
	}
	if (negated)
		term.op = Inverse(term.op);

	SkipSpace();
	if (!ParseValue(term.value))
		return false;

	// The term is stored only once its value has parsed, and the index is taken before the push,
	// so it names the new last element.
	out = PredicateNode{};
	out.kind = PredicateNode::Kind::kTerm;
	out.term = uint32(fPredicate.fTerms.size());
	fPredicate.fTerms.push_back(std::move(term));
	return true;
}


// The first character selects the form: a quote, a percent sign, or a digit, sign or point. The
// cursor moves only on success.
bool
PredicateParser::ParseValue(QueryValue& value)
{
	if (AtEnd())
		return Fail(fPosition, "expected a value but the query ends");
	const size_t start = fPosition;
	const char c = fText[fPosition];
	if (c == '"') {
		size_t i = start + 1;
		while (i < fText.size() && fText[i] != '"') {
			// A backslash takes the next character with it, so `"a\"b"` ends at the last quote.
			// The backslashes stay in the text given to Glob. A backslash at the very end pushes i
			// past the size and counts as unterminated.
			if (fText[i] == '\\')
				i++;
			i++;
		}
		if (i >= fText.size())
			return Fail(start, "unterminated string");
		value.kind = QueryValue::Kind::kString;
		value.text = std::string(fText.substr(start + 1, i - start - 1));
		value.glob = Glob(value.text);
		fPosition = i + 1;
		return true;
	}
	if (c == '%') {
		const size_t end = fText.find('%', start + 1);
		if (end == std::string_view::npos)
			return Fail(start, "unterminated date: no closing '%'");
		value.kind = QueryValue::Kind::kDate;
		value.text = std::string(fText.substr(start + 1, end - start - 1));
		// The error position is that of the first character behind the percent sign.
		if (!value.date.Parse(value.text))
			return Fail(start + 1, "unknown date");
		fPosition = end + 1;
		return true;
	}
	if (isdigit(uint8_t(c)) || c == '-' || c == '+' || c == '.')
		return ParseNumber(value);
	return Fail(start, "expected a value (a \"string\", a number or a %date%)");
}


// Gathers everything that could belong to a number before judging it, so `12abc` is reported as
// one malformed number and not as 12 followed by stray text. Signs are included for exponents such
// as `1e-5`.
bool
PredicateParser::ParseNumber(QueryValue& value)
{
	const size_t start = fPosition;
	size_t end = start;
	while (end < fText.size() && (isalnum(uint8_t(fText[end])) || fText[end] == '.'
			|| fText[end] == '-' || fText[end] == '+'))
		end++;
	value.text = std::string(fText.substr(start, end - start));
	switch (ReadQueryNumber(value.text, &value.integer, &value.real)) {
		case NumberReading::kInteger:
			value.kind = QueryValue::Kind::kInteger;
			break;
		case NumberReading::kFloat:
			value.kind = QueryValue::Kind::kFloat;
			break;
		case NumberReading::kOutOfRange:
			return Fail(start, "number out of range");
		case NumberReading::kMalformed:
			return Fail(start, "malformed number");
	}
	fPosition = end;
	return true;
}


void
PredicateParser::SkipSpace()
{
	while (!AtEnd() && isspace(uint8_t(fText[fPosition])))
		fPosition++;
}


// Needs fPosition to be at most the text's size, since substr throws beyond it. Near the end the
// view is shorter than the token and simply does not match.
bool
PredicateParser::Peek(std::string_view token) const
{
	return fText.substr(fPosition, token.size()) == token;
}


// Takes an offset from 0 and reports it counted from 1. It returns false so that callers can fail
// in one statement.
bool
PredicateParser::Fail(size_t position, const char* reason)
{
	fPredicate.fErrorPosition = position + 1;
	fPredicate.fError = "position " + std::to_string(position + 1) + ": " + reason;
	return false;
}

}	// namespace platform
