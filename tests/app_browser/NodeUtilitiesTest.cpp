// ReadAttribute, WriteAttribute and ReadNodeIcon on real files with real
// extended attributes.
#include "BrowserTestSupport.h"

#include <testsupport/TemporaryBoot.h>

#include <Bitmap.h>
#include <Node.h>
#include <NodeUtilities.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <sys/xattr.h>

using namespace browser_test;

namespace {

// When set, the next read of this host attribute's bytes into a buffer of
// sShrinkReadSize bytes finds it shrunk to one byte, as if another program
// rewrote it between the size query and the read.
std::atomic<const char*> sShrinkOnRead{nullptr};
std::atomic<size_t> sShrinkReadSize{0};

}	// namespace


namespace {

template<typename Function>
Function
Real(const char* name)
{
	return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}


// Whether this read of an attribute's bytes is the one to shrink first.
bool
ShrinkNow(const char* name, const void* value, size_t size)
{
	const char* shrink = sShrinkOnRead.load();
	if (shrink == nullptr || value == nullptr || size != sShrinkReadSize.load()
		|| strcmp(name, shrink) != 0)
		return false;
	sShrinkOnRead = nullptr;
	return true;
}

}	// namespace


// The storage kit reads attributes by descriptor or by path: all three are
// wrapped.
extern "C" ssize_t
fgetxattr(int fd, const char* name, void* value, size_t size) noexcept
{
	using Get = ssize_t (*)(int, const char*, void*, size_t);
	using Set = int (*)(int, const char*, const void*, size_t, int);
	static Get real = Real<Get>("fgetxattr");
	static Set set = Real<Set>("fsetxattr");
	if (ShrinkNow(name, value, size))
		(void)set(fd, name, "x", 1, 0);
	return real(fd, name, value, size);
}


extern "C" ssize_t
getxattr(const char* path, const char* name, void* value, size_t size) noexcept
{
	using Get = ssize_t (*)(const char*, const char*, void*, size_t);
	using Set = int (*)(const char*, const char*, const void*, size_t, int);
	static Get real = Real<Get>("getxattr");
	static Set set = Real<Set>("setxattr");
	if (ShrinkNow(name, value, size))
		(void)set(path, name, "x", 1, 0);
	return real(path, name, value, size);
}


extern "C" ssize_t
lgetxattr(const char* path, const char* name, void* value, size_t size) noexcept
{
	using Get = ssize_t (*)(const char*, const char*, void*, size_t);
	using Set = int (*)(const char*, const char*, const void*, size_t, int);
	static Get real = Real<Get>("lgetxattr");
	static Set set = Real<Set>("lsetxattr");
	if (ShrinkNow(name, value, size))
		(void)set(path, name, "x", 1, 0);
	return real(path, name, value, size);
}


namespace {

class NodeUtilities : public ::testing::Test {
protected:
	void SetUp() override
	{
		MakeFile(fBoot.Host(kFile));
	}

	testsupport::TemporaryBoot fBoot;
	static constexpr const char* kFile = "/boot/home/file";
};


TEST_F(NodeUtilities, MissingAttributeGivesNullAndLeavesTheSizeAsTheCallerSetIt)
{
	int32 size = -7;
	EXPECT_EQ(ReadAttribute(BNode(kFile), "not:there", &size), nullptr);
	EXPECT_EQ(size, -7);
	// A null size pointer is allowed.
	EXPECT_EQ(ReadAttribute(BNode(kFile), "not:there", nullptr), nullptr);
}


TEST_F(NodeUtilities, WholeAttributeComesBackExactlyWithItsSize)
{
	// Bytes with an inner NUL and none at the end: nothing is cut or added.
	const std::string bytes("ab\0cd", 5);
	WriteBytes(kFile, "some:bytes", bytes, B_RAW_TYPE);
	int32 size = -1;
	char* buffer = ReadAttribute(BNode(kFile), "some:bytes", &size);
	ASSERT_NE(buffer, nullptr);
	EXPECT_EQ(size, 5);
	EXPECT_EQ(std::string(buffer, size_t(size)), bytes);
	free(buffer);
}


TEST_F(NodeUtilities, EmptyAttributeStoresSizeZero)
{
	WriteBytes(kFile, "empty", "");
	int32 size = -1;
	char* buffer = ReadAttribute(BNode(kFile), "empty", &size);
	EXPECT_EQ(size, 0);
	free(buffer);
}


// A small value comes with its size in one read, so only a large one can
// change between the two.
TEST_F(NodeUtilities, ShortReadGivesNullButStoresTheSize)
{
	const std::string large(3000, 'x');
	WriteBytes(kFile, "shrinking", large);
	sShrinkReadSize = large.size();
	sShrinkOnRead = "user.shrinking";
	int32 size = -1;
	char* buffer = ReadAttribute(BNode(kFile), "shrinking", &size);
	EXPECT_EQ(sShrinkOnRead.load(), nullptr) << "the attribute's bytes were never read";
	EXPECT_EQ(buffer, nullptr);
	EXPECT_EQ(size, int32(large.size()));
	free(buffer);
}


TEST_F(NodeUtilities, NodeThatDidNotOpenReturnsItsErrorAndWritesNothing)
{
	BNode missing("/boot/home/no such file");
	ASSERT_NE(missing.InitCheck(), B_OK);
	const char flag = 1;
	EXPECT_EQ(WriteAttribute(missing, "hollisk:collapse", &flag, 1, B_STRING_TYPE),
		ssize_t(missing.InitCheck()));
	EXPECT_FALSE(fs::exists(fBoot.Host("/boot/home/no such file")));
}


TEST_F(NodeUtilities, WriteReplacesTheWholeValueWithItsType)
{
	WriteBytes(kFile, "value", "a much longer old value");
	EXPECT_EQ(WriteAttribute(BNode(kFile), "value", "\x01", 1, B_STRING_TYPE), 1);
	BNode node(kFile);
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("value", &info), B_OK);
	EXPECT_EQ(info.size, 1);
	EXPECT_EQ(info.type, uint32(B_STRING_TYPE));

	EXPECT_EQ(WriteAttribute(BNode(kFile), "number", "\x01\x02\x03\x04", 4, B_INT32_TYPE), 4);
	ASSERT_EQ(node.GetAttrInfo("number", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_INT32_TYPE));
}


TEST_F(NodeUtilities, IconIsANewBitmapOfTheAskedSizeOwnedByTheCaller)
{
	BBitmap* first = ReadNodeIcon(kFile, kSmallIcon, true);
	BBitmap* second = ReadNodeIcon(kFile, kSmallIcon, true);
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	// Two calls, two bitmaps: each copy is the caller's to delete.
	EXPECT_NE(first, second);
	EXPECT_EQ(first->Bounds(), BRect(0, 0, 15, 15));
	delete first;
	delete second;
}


TEST_F(NodeUtilities, IconOfALinkFollowsItToItsTarget)
{
	// An SVG icon of one red square on the target: the link shows it.
	const char* svg = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
		"<rect width='16' height='16' fill='#ff0000'/></svg>";
	WriteBytes(kFile, "BEOS:V:STD_ICON", svg, B_RAW_TYPE);
	ASSERT_EQ(symlink(fBoot.Host(kFile).c_str(), fBoot.Host("/boot/home/link").c_str()), 0);

	BBitmap* icon = ReadNodeIcon("/boot/home/link", kSmallIcon, true);
	ASSERT_NE(icon, nullptr);
	const uint8* pixel = static_cast<const uint8*>(icon->Bits()) + 8 * icon->BytesPerRow()
		+ 8 * 4;
	// B_RGBA32 is stored blue, green, red, alpha.
	EXPECT_EQ(pixel[2], 255);
	EXPECT_EQ(pixel[1], 0);
	EXPECT_EQ(pixel[0], 0);
	EXPECT_EQ(pixel[3], 255);
	delete icon;
}

}	// namespace
