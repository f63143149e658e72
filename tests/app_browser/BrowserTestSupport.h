// What the browser's tests share: small writers of files, attributes and
// saved queries on the test's boot volume.
#pragma once

#include <testsupport/TemporaryBoot.h>

#include <Message.h>
#include <Node.h>
#include <StorageTesting.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace browser_test {

namespace fs = std::filesystem;

constexpr const char* kQueryType = "application/x-vnd.Be-query";

inline void
MakeFolders(const std::string& hostPath)
{
	std::error_code error;
	fs::create_directories(hostPath, error);
	ASSERT_FALSE(error) << hostPath << ": " << error.message();
}


inline void
MakeFile(const std::string& hostPath)
{
	MakeFolders(fs::path(hostPath).parent_path());
	FILE* file = fopen(hostPath.c_str(), "w");
	ASSERT_NE(file, nullptr) << hostPath;
	fclose(file);
}


// Writes bytes as an attribute through the platform, with a type code.
inline void
WriteBytes(const std::string& platformPath, const char* name, const std::string& bytes,
	uint32 type = B_STRING_TYPE)
{
	BNode node(platformPath.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK) << platformPath;
	ASSERT_EQ(node.WriteAttr(name, type, 0, bytes.data(), bytes.size()),
		ssize_t(bytes.size())) << platformPath << " " << name;
}


inline std::string
WithNul(const char* text)
{
	return std::string(text, strlen(text) + 1);
}


// A saved query file as the file manager writes it: its type and predicate
// with their NULs, and the stored volumes when given.
inline void
MakeSavedQuery(const testsupport::TemporaryBoot& boot, const std::string& platformPath,
	const char* predicate = "name == \"*\"", const BMessage* volumes = nullptr)
{
	MakeFile(boot.Host(platformPath));
	WriteBytes(platformPath, "BEOS:TYPE", WithNul(kQueryType));
	WriteBytes(platformPath, "_trk/qrystr", WithNul(predicate));
	if (volumes != nullptr) {
		ssize_t size = volumes->FlattenedSize();
		ASSERT_GT(size, 0);
		std::string flat(size_t(size), '\0');
		ASSERT_EQ(volumes->Flatten(flat.data(), size), B_OK);
		WriteBytes(platformPath, "_trk/qryvol1", flat, B_MESSAGE_TYPE);
	}
}

}	// namespace browser_test
