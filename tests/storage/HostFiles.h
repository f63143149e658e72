// Raw host calls of the storage tests, past the kit: files written, their
// attributes set as the platform stores them, and inodes read.
#pragma once

#include <SupportDefs.h>

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace storagetest {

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

}	// namespace storagetest
