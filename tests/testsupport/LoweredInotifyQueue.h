// Lowers the machine's limit of queued inotify events for as long as the
// object lives, and puts the former limit back when it goes: after a failed
// assertion too, since the limit is the whole machine's.
#pragma once

#include <string>

namespace testsupport {

class LoweredInotifyQueue {
public:
	explicit LoweredInotifyQueue(int limit);
	~LoweredInotifyQueue();
	LoweredInotifyQueue(const LoweredInotifyQueue&) = delete;
	LoweredInotifyQueue& operator=(const LoweredInotifyQueue&) = delete;

	// False when the limit could not be read or written (not as root, say).
	bool Lowered() const { return fLowered; }

	static constexpr const char* kLimitFile = "/proc/sys/fs/inotify/max_queued_events";

	// The limit as the file holds it, "" when it cannot be read.
	static std::string Current();

private:
	std::string fFormer;
	bool fLowered = false;
};

}	// namespace testsupport
