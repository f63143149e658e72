// QueryDate: a date value of the query language (`%today%`, `%2 days ago%`,
// `%2024-05-01 12:00%`), resolved against a moment with the moment at which
// its value changes next, so that live queries can re-evaluate on time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class QueryDate {
public:
	// Parses the text between the percent signs (case-insensitive); false
	// when it names no date this language knows.
	bool Parse(std::string_view text);

	// The value in seconds at `now`; *nextChange receives the first moment
	// after now at which the value differs (INT64_MAX for fixed dates).
	int64_t Resolve(int64_t now, int64_t* nextChange) const;

private:
	enum class Unit { kNone, kMinute, kHour, kDay, kWeek, kMonth, kYear };
	enum class Kind { kNow, kDayRelative, kAgo, kFixed };

	Kind fKind = Kind::kNow;
	Unit fUnit = Unit::kNone;
	int64_t fCount = 0;
	int64_t fFixed = 0;
};

}	// namespace platform
