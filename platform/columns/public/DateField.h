// A point in time, in whole seconds since the epoch.
#pragma once

#include <Field.h>

#include <ctime>

class BDateField : public BField {
public:
	// A null pointer gives the epoch.
	explicit BDateField(time_t* time);

	void SetUnixTime(time_t time);
	time_t UnixTime() const;
	// The same instant; kept for callers that read it as seconds.
	time_t Seconds() const;

private:
	time_t fTime;
};
