// Helpers of the live query and node monitor tests: a temporary boot volume
// of real files, a looper that records what it receives, raw attribute
// writes, and waiting with a deadline.
#pragma once

#include <Looper.h>
#include <Message.h>
#include <StorageTesting.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace storagetest {

constexpr auto kDeadline = std::chrono::seconds(60);

template<typename Condition>
bool
WaitFor(Condition condition)
{
	const auto end = std::chrono::steady_clock::now() + kDeadline;
	while (!condition()) {
		if (std::chrono::steady_clock::now() > end)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	return true;
}


// A fresh folder as the boot volume, on a file system that holds user
// attributes; gone again afterwards.
class TempBoot {
public:
	TempBoot()
	{
		const char* base = getenv("TMPDIR");
		std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/hollisk-query-XXXXXX";
		if (mkdtemp(pattern.data()) == nullptr)
			ADD_FAILURE() << "mkdtemp failed";
		fHost = std::filesystem::canonical(pattern).string();
		setenv("HOLLISK_BOOT", fHost.c_str(), 1);
		unsetenv("HOLLISK_VOLUMES");
		platform::ResetStorageForTesting();
		const std::string probe = fHost + "/.probe";
		::close(::open(probe.c_str(), O_CREAT | O_WRONLY, 0644));
		fAttributes = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
		unlink(probe.c_str());
	}
	~TempBoot()
	{
		std::error_code ignored;
		std::filesystem::remove_all(fHost, ignored);
	}

	const std::string& Host() const { return fHost; }
	std::string Host(const std::string& relative) const { return fHost + "/" + relative; }
	bool HasAttributes() const { return fAttributes; }

private:
	std::string fHost;
	bool fAttributes = false;
};


inline ino_t
InodeOf(const std::string& hostPath)
{
	struct stat st;
	return lstat(hostPath.c_str(), &st) == 0 ? st.st_ino : 0;
}


inline void
WriteFile(const std::string& hostPath, const std::string& data = "")
{
	const int fd = ::open(hostPath.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
	ASSERT_GE(fd, 0) << hostPath;
	ASSERT_EQ(::write(fd, data.data(), data.size()), ssize_t(data.size()));
	::close(fd);
}


// Writes attribute NAME as the platform stores it: the bytes in user.NAME,
// the type (big-endian) in user.beos.type.NAME unless it is a string.
inline void
SetAttribute(const std::string& hostPath, const std::string& name, uint32 type,
	const void* data, size_t size)
{
	const std::string key = "user." + name;
	const std::string typeKey = "user.beos.type." + name;
	ASSERT_EQ(setxattr(hostPath.c_str(), key.c_str(), data, size, 0), 0) << hostPath;
	if (type == FourCC("CSTR")) {
		removexattr(hostPath.c_str(), typeKey.c_str());
	} else {
		const uint8 code[4] = {uint8(type >> 24), uint8(type >> 16), uint8(type >> 8),
			uint8(type)};
		ASSERT_EQ(setxattr(hostPath.c_str(), typeKey.c_str(), code, 4, 0), 0);
	}
}


inline void
SetString(const std::string& hostPath, const std::string& name, const std::string& value)
{
	SetAttribute(hostPath, name, FourCC("CSTR"), value.data(), value.size());
}


inline void
SetInt32(const std::string& hostPath, const std::string& name, int32 value)
{
	SetAttribute(hostPath, name, FourCC("LONG"), &value, sizeof(value));
}


inline void
RemoveAttribute(const std::string& hostPath, const std::string& name)
{
	removexattr(hostPath.c_str(), ("user." + name).c_str());
	removexattr(hostPath.c_str(), ("user.beos.type." + name).c_str());
}


// A running looper that keeps a copy of every message it receives.
class Recorder : public BLooper {
public:
	Recorder() : BLooper("recorder") {}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard lock(fLock);
		fMessages.push_back(*message);
	}

	std::vector<BMessage> Messages()
	{
		std::lock_guard lock(fLock);
		return fMessages;
	}
	size_t Count()
	{
		std::lock_guard lock(fLock);
		return fMessages.size();
	}
	void Clear()
	{
		std::lock_guard lock(fLock);
		fMessages.clear();
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fMessages;
};


// Owns a running Recorder and quits it at the end.
class RecorderHandle {
public:
	RecorderHandle() : fRecorder(new Recorder) { fRecorder->Run(); }
	~RecorderHandle()
	{
		if (fRecorder->Lock())
			fRecorder->Quit();
	}
	RecorderHandle(const RecorderHandle&) = delete;
	RecorderHandle& operator=(const RecorderHandle&) = delete;

	Recorder* operator->() const { return fRecorder; }
	Recorder* Get() const { return fRecorder; }

private:
	Recorder* fRecorder;
};

}	// namespace storagetest
