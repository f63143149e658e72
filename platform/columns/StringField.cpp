#include <StringField.h>


BStringField::BStringField(const char* string)
	:
	fString(string)
{
}


void
BStringField::SetString(const char* string)
{
	fString.SetTo(string);
}


const char*
BStringField::String() const
{
	return fString.String();
}

