// A display name of the test's own on which no X server answers: either
// nothing listens there at all, or something accepts each connection and
// hangs up at once, as a server does that dies between a client's check
// and its connection. The number is held with the X servers' own lock
// file, so no server starting meanwhile takes it.
#pragma once

#include <string>
#include <thread>

namespace display_test {

class UnansweredDisplay {
public:
	enum class Kind {
		kNothingListens,
		kHangsUp,
	};

	explicit UnansweredDisplay(Kind kind);
	~UnansweredDisplay();
	UnansweredDisplay(const UnansweredDisplay&) = delete;
	UnansweredDisplay& operator=(const UnansweredDisplay&) = delete;

	// ":N", or empty when no number could be held (the reason in Why).
	const std::string& Display() const { return fDisplay; }
	const std::string& Why() const { return fWhy; }

private:
	bool Claim(int number);
	void HangUpOnEveryone();

	std::string fDisplay;
	std::string fWhy;
	std::string fLockPath;
	std::string fSocketPath;
	int fListener = -1;
	bool fBound = false;
	int fStopPipe[2] = {-1, -1};
	std::thread fAnswerer;
};

}	// namespace display_test
