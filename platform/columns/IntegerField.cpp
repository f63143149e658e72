#include <IntegerField.h>


BIntegerField::BIntegerField(int32 value)
	:
	fValue(value)
{
}


void
BIntegerField::SetValue(int32 value)
{
	fValue = value;
}


int32
BIntegerField::Value() const
{
	return fValue;
}
