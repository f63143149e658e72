#include "Predicate.h"

#include "PredicateParser.h"

#include <TypeConstants.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform {

namespace {

// A number as compared: an exact integer when both sides are integers,
// otherwise a double.
struct Number {
	bool isInteger = true;
	__int128 integer = 0;
	double real = 0;

	static Number Integer(__int128 value)
	{
		Number number;
		number.integer = value;
		number.real = double(value);
		return number;
	}
	static Number Real(double value)
	{
		Number number;
		number.isInteger = false;
		number.real = value;
		return number;
	}
};


template<typename T>
bool
Compare(QueryOp op, const T& left, const T& right)
{
	switch (op) {
		case QueryOp::kEqual: return left == right;
		case QueryOp::kNotEqual: return left != right;
		case QueryOp::kLess: return left < right;
		case QueryOp::kGreater: return left > right;
		case QueryOp::kLessOrEqual: return left <= right;
		case QueryOp::kGreaterOrEqual: return left >= right;
	}
	return false;
}


bool
CompareNumbers(QueryOp op, const Number& attribute, const Number& value)
{
	if (attribute.isInteger && value.isInteger)
		return Compare(op, attribute.integer, value.integer);
	return Compare(op, attribute.real, value.real);
}


// The value a term compares numbers with; false when a string value does
// not read as a number.
bool
ValueAsNumber(const QueryValue& value, Number* number)
{
	switch (value.kind) {
		case QueryValue::Kind::kInteger:
			*number = Number::Integer(value.integer);
			return true;
		case QueryValue::Kind::kFloat:
			*number = Number::Real(value.real);
			return true;
		case QueryValue::Kind::kDate:
			*number = Number::Integer(value.resolvedDate);
			return true;
		case QueryValue::Kind::kString:
			break;
	}
	int64 integer = 0;
	double real = 0;
	switch (ReadQueryNumber(value.glob.Literal(), &integer, &real)) {
		case NumberReading::kInteger:
			*number = Number::Integer(integer);
			return true;
		case NumberReading::kFloat:
			*number = Number::Real(real);
			return true;
		case NumberReading::kMalformed:
		case NumberReading::kOutOfRange:
			break;
	}
	return false;
}


// Attribute data of a numeric type, in host byte order; false for other
// types or data of a size the type cannot have.
bool
AttributeAsNumber(type_code type, std::string_view data, Number* number)
{
	const auto load = [&](auto sample) {
		decltype(sample) value;
		memcpy(&value, data.data(), sizeof(value));
		return value;
	};
	bool isSigned = true;
	size_t size = 0;
	switch (type) {
		case B_INT8_TYPE: size = 1; break;
		case B_INT16_TYPE: size = 2; break;
		case B_INT32_TYPE: size = 4; break;
		case B_INT64_TYPE: case B_OFF_T_TYPE: case B_SSIZE_T_TYPE: size = 8; break;
		// Times were 32 bits wide once; both widths are read.
		case B_TIME_TYPE: size = data.size() == 4 ? 4 : 8; break;
		case B_UINT8_TYPE: case B_BOOL_TYPE: size = 1; isSigned = false; break;
		case B_UINT16_TYPE: size = 2; isSigned = false; break;
		case B_UINT32_TYPE: size = 4; isSigned = false; break;
		case B_UINT64_TYPE: case B_SIZE_T_TYPE: size = 8; isSigned = false; break;
		case B_FLOAT_TYPE:
			if (data.size() != sizeof(float))
				return false;
			*number = Number::Real(load(float()));
			return true;
		case B_DOUBLE_TYPE:
			if (data.size() != sizeof(double))
				return false;
			*number = Number::Real(load(double()));
			return true;
		default:
			return false;
	}
	// Numeric data of another size than its type's is no number at all.
	if (data.size() != size)
		return false;
	switch (size) {
		case 1:
			*number = Number::Integer(isSigned ? __int128(load(int8())) : load(uint8()));
			break;
		case 2:
			*number = Number::Integer(isSigned ? __int128(load(int16())) : load(uint16()));
			break;
		case 4:
			*number = Number::Integer(isSigned ? __int128(load(int32())) : load(uint32()));
			break;
		default:
			*number = Number::Integer(isSigned ? __int128(load(int64())) : load(uint64()));
			break;
	}
	return true;
}


bool
IsNumericType(type_code type)
{
	switch (type) {
		case B_INT8_TYPE: case B_INT16_TYPE: case B_INT32_TYPE: case B_INT64_TYPE:
		case B_OFF_T_TYPE: case B_SSIZE_T_TYPE: case B_TIME_TYPE:
		case B_UINT8_TYPE: case B_UINT16_TYPE: case B_UINT32_TYPE: case B_UINT64_TYPE:
		case B_SIZE_T_TYPE: case B_BOOL_TYPE: case B_FLOAT_TYPE: case B_DOUBLE_TYPE:
			return true;
		default:
			return false;
	}
}


bool
CompareText(const QueryTerm& term, std::string_view text)
{
	const QueryValue& value = term.value;
	const bool isString = value.kind == QueryValue::Kind::kString;
	const std::string_view literal = isString ? std::string_view(value.glob.Literal())
		: std::string_view(value.text);
	switch (term.op) {
		case QueryOp::kEqual:
			return isString ? value.glob.Matches(text) : text == literal;
		case QueryOp::kNotEqual:
			return isString ? !value.glob.Matches(text) : text != literal;
		default:
			// string_view compares as unsigned bytes.
			return Compare(term.op, text, literal);
	}
}


void
PrintOp(QueryOp op, std::string& out)
{
	static const char* const kText[] = {"==", "!=", "<", ">", "<=", ">="};
	out += kText[int(op)];
}

}	// namespace


status_t
Predicate::Parse(std::string_view text)
{
	PredicateParser parser(text, *this);
	return parser.Run();
}


std::string
Predicate::Print() const
{
	std::string out;
	if (fRoot != nullptr)
		PrintNode(*fRoot, out);
	return out;
}


void
Predicate::PrintNode(const PredicateNode& node, std::string& out) const
{
	if (node.kind == PredicateNode::Kind::kTerm) {
		const QueryTerm& term = fTerms[node.term];
		out += term.attribute;
		PrintOp(term.op, out);
		switch (term.value.kind) {
			case QueryValue::Kind::kString:
				out += '"';
				out += term.value.text;
				out += '"';
				break;
			case QueryValue::Kind::kDate:
				out += '%';
				out += term.value.text;
				out += '%';
				break;
			default:
				out += term.value.text;
				break;
		}
		return;
	}
	// && binds tighter than ||, so only an || inside an && needs its group;
	// printing no more groups than that keeps the print within the nesting
	// limit that the text it came from was held to.
	const bool isAnd = node.kind == PredicateNode::Kind::kAnd;
	for (size_t i = 0; i < node.children.size(); i++) {
		if (i > 0)
			out += isAnd ? " && " : " || ";
		const bool group = isAnd && node.children[i].kind == PredicateNode::Kind::kOr;
		if (group)
			out += '(';
		PrintNode(node.children[i], out);
		if (group)
			out += ')';
	}
}


int64
Predicate::Bind(int64 now)
{
	int64 next = INT64_MAX;
	for (QueryTerm& term : fTerms) {
		if (term.value.kind != QueryValue::Kind::kDate)
			continue;
		int64 change;
		term.value.resolvedDate = term.value.date.Resolve(now, &change);
		next = std::min(next, change);
	}
	return next;
}


bool
Predicate::HasRelativeDates() const
{
	for (const QueryTerm& term : fTerms) {
		int64 change;
		if (term.value.kind == QueryValue::Kind::kDate
			&& (term.value.date.Resolve(0, &change), change != INT64_MAX))
			return true;
	}
	return false;
}


void
Predicate::ResolveAttributes(const std::function<uint32(std::string_view)>& intern)
{
	for (QueryTerm& term : fTerms) {
		if (term.subject == QueryTerm::Subject::kAttribute)
			term.attributeId = intern(term.attribute);
	}
}


bool
Predicate::Matches(const QueryEntry& entry) const
{
	return fRoot != nullptr && Evaluate(*fRoot, entry);
}


bool
Predicate::Evaluate(const PredicateNode& node, const QueryEntry& entry) const
{
	switch (node.kind) {
		case PredicateNode::Kind::kTerm:
			return EvaluateTerm(fTerms[node.term], entry);
		case PredicateNode::Kind::kAnd:
			for (const PredicateNode& child : node.children) {
				if (!Evaluate(child, entry))
					return false;
			}
			return true;
		case PredicateNode::Kind::kOr:
			for (const PredicateNode& child : node.children) {
				if (Evaluate(child, entry))
					return true;
			}
			return false;
	}
	return false;
}


bool
Predicate::EvaluateTerm(const QueryTerm& term, const QueryEntry& entry) const
{
	Number value;
	switch (term.subject) {
		case QueryTerm::Subject::kName:
			return CompareText(term, entry.Leaf());
		case QueryTerm::Subject::kSize:
			return entry.IsRegularFile() && ValueAsNumber(term.value, &value)
				&& CompareNumbers(term.op, Number::Integer(entry.Size()), value);
		case QueryTerm::Subject::kModified:
			return ValueAsNumber(term.value, &value)
				&& CompareNumbers(term.op, Number::Integer(entry.Modified()), value);
		case QueryTerm::Subject::kCreated:
			return ValueAsNumber(term.value, &value)
				&& CompareNumbers(term.op, Number::Integer(entry.Created()), value);
		case QueryTerm::Subject::kAttribute:
			break;
	}

	type_code type;
	std::string_view data;
	if (!entry.FindAttribute(term, &type, &data))
		return false;
	if (IsNumericType(type)) {
		Number attribute;
		return AttributeAsNumber(type, data, &attribute) && ValueAsNumber(term.value, &value)
			&& CompareNumbers(term.op, attribute, value);
	}
	const size_t nul = data.find('\0');
	if (nul != std::string_view::npos)
		data = data.substr(0, nul);
	return CompareText(term, data);
}

}	// namespace platform
