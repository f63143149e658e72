/*
 * Turns the words of a date into a kind with a count, or into a fixed moment, and computes the
 * value later against a given time. Parse tries the single words, then "N units ago", then ISO
 * dates, and sets the members only when a form fits. Resolve does the calendar work in local time
 * and also says when to ask again.
 */
#include "QueryDate.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <ctime>
#include <string>

namespace platform {

namespace {

// Makes `  2  Days AGO ` into `2 days ago`, so the matching below needs one spelling only. The `T`
// of an ISO date becomes `t` as well.
std::string
Normalized(std::string_view text)
{
	// Lower case, single spaces, no spaces at either end.
	std::string result;
	for (char c : text) {
		if (isspace(uint8_t(c))) {
			if (!result.empty() && result.back() != ' ')
				result += ' ';
		} else
			result += char(tolower(uint8_t(c)));
	}
	if (!result.empty() && result.back() == ' ')
		result.pop_back();
	return result;
}


// Leaves out-of-range fields to mktime: on 1 March an offset of -1 gives day 0, which becomes the
// last day of February.
int64_t
LocalMidnight(int64_t now, int dayOffset, int monthOffset = 0, int yearOffset = 0)
{
	const time_t moment = time_t(now);
	struct tm local;
	localtime_r(&moment, &local);
	local.tm_hour = 0;
	local.tm_min = 0;
	local.tm_sec = 0;
	local.tm_mday += dayOffset;
	local.tm_mon += monthOffset;
	local.tm_year += yearOffset;
	// Lets mktime work out daylight saving for the target day, which can differ from that of now.
	local.tm_isdst = -1;
	return int64_t(mktime(&local));
}

}	// namespace


bool
QueryDate::Parse(std::string_view text)
{
	const std::string words = Normalized(text);
	if (words == "now") {
		fKind = Kind::kNow;
		return true;
	}
	if (words == "today" || words == "yesterday" || words == "tomorrow") {
		fKind = Kind::kDayRelative;
		fCount = words == "today" ? 0 : words == "yesterday" ? -1 : 1;
		return true;
	}

	// "N unit(s) ago"
	{
		long long count = 0;
		char unit[16] = {};
		int consumed = 0;
		// %n is not counted in the result and stays 0 if `ago` is missing, so comparing it with
		// the size rejects both that and trailing text. The upper limit keeps the later int
		// conversions and the multiplication by 7 in range.
		if (sscanf(words.c_str(), "%lld %15[a-z] ago%n", &count, unit, &consumed) == 2
			&& size_t(consumed) == words.size() && count >= 0 && count <= 100000) {
			std::string name = unit;
			// Singular and plural are taken alike, whatever the count.
			if (name.size() > 1 && name.back() == 's')
				name.pop_back();
			static const struct {
				const char* name;
				Unit unit;
			} kUnits[] = {{"minute", Unit::kMinute}, {"hour", Unit::kHour},
				{"day", Unit::kDay}, {"week", Unit::kWeek}, {"month", Unit::kMonth},
				{"year", Unit::kYear}};
			for (const auto& candidate : kUnits) {
				if (name == candidate.name) {
					fKind = Kind::kAgo;
					fUnit = candidate.unit;
					fCount = count;
					return true;
				}
			}
			return false;
		}
	}

	// ISO dates: YYYY-MM-DD, optionally with [ T]HH:MM[:SS], local time.
	int year, month, day, hour = 0, minute = 0, second = 0, consumed = 0;
	const char* raw = words.c_str();
	if (sscanf(raw, "%4d-%2d-%2d%n", &year, &month, &day, &consumed) != 3)
		return false;
	// For `2024-05-01 12:00` consumed is 10 here; the separator and five more characters bring it
	// to 16, the full length.
	if (raw[consumed] == ' ' || raw[consumed] == 't') {
		int more = 0;
		const char* rest = raw + consumed + 1;
		if (sscanf(rest, "%2d:%2d%n", &hour, &minute, &more) != 2)
			return false;
		consumed += 1 + more;
		if (raw[consumed] == ':') {
			rest = raw + consumed + 1;
			if (sscanf(rest, "%2d%n", &second, &more) != 1)
				return false;
			consumed += 1 + more;
		}
	}
	// Anything left over behind the last field makes the whole text invalid.
	if (size_t(consumed) != words.size() || month < 1 || month > 12 || day < 1
		|| day > 31 || hour > 23 || minute > 59 || second > 60 || year < 1900)
		return false;
	struct tm local = {};
	local.tm_year = year - 1900;
	local.tm_mon = month - 1;
	local.tm_mday = day;
	local.tm_hour = hour;
	local.tm_min = minute;
	local.tm_sec = second;
	local.tm_isdst = -1;
	const time_t fixed = mktime(&local);
	// mktime rolls a day that does not exist into the next month: 30 February 2024 comes back as 1
	// March, and the changed day gives it away.
	if (local.tm_mday != day)
		return false;
	fKind = Kind::kFixed;
	fFixed = int64_t(fixed);
	return true;
}


// For now = 125 the next minute is 180, and for 120 it is 180 too, so the moment is later than
// now.
int64_t
QueryDate::Resolve(int64_t now, int64_t* nextChange) const
{
	// Moments tied to the clock are re-read each minute; day-based values
	// (counted from local midnight) change at the next midnight.
	const int64_t nextMinute = now - now % 60 + 60;
	const int64_t nextMidnight = LocalMidnight(now, 1);
	switch (fKind) {
		case Kind::kNow:
			*nextChange = nextMinute;
			return now;
		case Kind::kDayRelative:
			*nextChange = nextMidnight;
			return LocalMidnight(now, int(fCount));
		case Kind::kAgo:
			switch (fUnit) {
				case Unit::kMinute:
					*nextChange = nextMinute;
					return now - fCount * 60;
				case Unit::kHour:
					*nextChange = nextMinute;
					return now - fCount * 3600;
				case Unit::kDay:
					*nextChange = nextMidnight;
					// Whole days count from midnight: `1 day ago` equals `yesterday`, while `24
					// hours ago` is exactly 86400 seconds back.
					return LocalMidnight(now, -int(fCount));
				case Unit::kWeek:
					*nextChange = nextMidnight;
					return LocalMidnight(now, -7 * int(fCount));
				case Unit::kMonth:
					*nextChange = nextMidnight;
					return LocalMidnight(now, 0, -int(fCount));
				case Unit::kYear:
				// Parse sets kAgo together with a real unit; kNone is listed to complete the
				// switch.
				case Unit::kNone:
					*nextChange = nextMidnight;
					return LocalMidnight(now, 0, 0, -int(fCount));
			}
			break;
		case Kind::kFixed:
			break;
	}
	*nextChange = INT64_MAX;
	return fFixed;
}

}	// namespace platform
