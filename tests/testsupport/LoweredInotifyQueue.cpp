#include "LoweredInotifyQueue.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace testsupport {

namespace {

[[nodiscard]] bool
Write(const std::string& value)
{
	FILE* file = fopen(LoweredInotifyQueue::kLimitFile, "w");
	if (file == nullptr)
		return false;
	const bool written = fputs(value.c_str(), file) >= 0;
	return fclose(file) == 0 && written;
}

}	// namespace


LoweredInotifyQueue::LoweredInotifyQueue(int limit)
	:
	fFormer(Current())
{
	fLowered = !fFormer.empty() && Write(std::to_string(limit) + "\n");
}


LoweredInotifyQueue::~LoweredInotifyQueue()
{
	if (fLowered && !Write(fFormer))
		ADD_FAILURE() << "the inotify queue limit stays lowered; it was " << fFormer;
}


std::string
LoweredInotifyQueue::Current()
{
	FILE* file = fopen(kLimitFile, "r");
	if (file == nullptr)
		return "";
	char buffer[32] = {};
	const bool read = fgets(buffer, sizeof(buffer), file) != nullptr;
	fclose(file);
	return read ? buffer : "";
}

}	// namespace testsupport
