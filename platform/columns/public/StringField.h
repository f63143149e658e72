// A text cell; the field keeps its own copy of the text.
#pragma once

#include <Field.h>
#include <String.h>

class BStringField : public BField {
public:
	explicit BStringField(const char* string);

	void SetString(const char* string);
	const char* String() const;

private:
	BString fString;
};
