// A signed 32-bit number shown in decimal.
#pragma once

#include <Field.h>

class BIntegerField : public BField {
public:
	explicit BIntegerField(int32 value);

	void SetValue(int32 value);
	int32 Value() const;

private:
	int32 fValue;
};
