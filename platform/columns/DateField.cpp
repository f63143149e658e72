/*
 * Holds one time, copied from the caller's pointer, with null stored as 0.
 */
#include <DateField.h>


BDateField::BDateField(time_t* time)
	:
	fTime(time != nullptr ? *time : 0)
{
}


void
BDateField::SetUnixTime(time_t time)
{
	fTime = time;
}


time_t
BDateField::UnixTime() const
{
	return fTime;
}


time_t
BDateField::Seconds() const
{
	return fTime;
}
