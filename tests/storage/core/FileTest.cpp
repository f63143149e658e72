// BFile: open modes, reads and writes, sizes.

#include "../HostFiles.h"

#include <testsupport/TemporaryBoot.h>

#include <Entry.h>
#include <File.h>

#include <string>

namespace {

using storagetest::WriteFile;

using FileTest = testsupport::BootTest;

TEST_F(FileTest, ModesDecideWhatHappensToTheFile)
{
	BFile missing("/boot/f", B_READ_ONLY);
	EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);

	BFile created("/boot/f", B_WRITE_ONLY | B_CREATE_FILE);
	ASSERT_EQ(created.InitCheck(), B_OK);
	EXPECT_TRUE(created.IsWritable());
	EXPECT_FALSE(created.IsReadable());
	EXPECT_EQ(created.Write("hello", 5), 5);

	BFile exclusive("/boot/f", B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
	EXPECT_EQ(exclusive.InitCheck(), B_FILE_EXISTS);

	BFile append("/boot/f", B_WRITE_ONLY | B_OPEN_AT_END);
	EXPECT_EQ(append.Write("!", 1), 1);
	BFile reader("/boot/f", B_READ_ONLY);
	off_t size = 0;
	ASSERT_EQ(reader.GetSize(&size), B_OK);
	EXPECT_EQ(size, 6);
	char buffer[8] = {};
	EXPECT_EQ(reader.Read(buffer, sizeof(buffer)), 6);
	EXPECT_STREQ(buffer, "hello!");
	EXPECT_EQ(reader.Write("x", 1), B_FILE_ERROR);

	BFile erase("/boot/f", B_READ_WRITE | B_ERASE_FILE);
	ASSERT_EQ(erase.GetSize(&size), B_OK);
	EXPECT_EQ(size, 0);
}

TEST_F(FileTest, PositionedIoAndSeeking)
{
	BFile file("/boot/f", B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	EXPECT_EQ(file.WriteAt(4, "tail", 4), 4);
	EXPECT_EQ(file.Position(), 0);
	EXPECT_EQ(file.Seek(2, SEEK_SET), 2);
	EXPECT_EQ(file.Write("ab", 2), 2);
	EXPECT_EQ(file.Position(), 4);
	EXPECT_EQ(file.Seek(-1, SEEK_END), 7);
	char buffer[8] = {};
	EXPECT_EQ(file.ReadAt(0, buffer, 8), 8);
	EXPECT_EQ(std::string(buffer, 8), std::string("\0\0abtail", 8));
	EXPECT_EQ(file.Seek(-100, SEEK_SET), B_BAD_VALUE);
	EXPECT_EQ(file.Seek(0, 99), B_BAD_VALUE);
	EXPECT_EQ(file.SetSize(3), B_OK);
	off_t size;
	ASSERT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, 3);
	BPositionIO* io = &file;
	EXPECT_EQ(io->ReadAt(0, buffer, 8), 3);
}

TEST_F(FileTest, FoldersAndBadModesAreRefused)
{
	BFile folder("/boot", B_READ_ONLY);
	EXPECT_EQ(folder.InitCheck(), B_IS_A_DIRECTORY);
	BFile odd("/boot/f", 0x40000000);
	EXPECT_EQ(odd.InitCheck(), B_BAD_VALUE);
	BFile none;
	char c;
	EXPECT_EQ(none.Read(&c, 1), B_NO_INIT);
}

TEST_F(FileTest, OpenByRefAndEntry)
{
	WriteFile(fBoot.Host("f"), "data");
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path("/boot/f", &ref), B_OK);
	BFile byRef(&ref, B_READ_ONLY);
	off_t size;
	ASSERT_EQ(byRef.GetSize(&size), B_OK);
	EXPECT_EQ(size, 4);
	BEntry entry("/boot/f");
	BFile byEntry(&entry, B_READ_ONLY);
	EXPECT_EQ(byEntry.InitCheck(), B_OK);
	EXPECT_TRUE(byEntry == byRef);
	time_t modified;
	EXPECT_EQ(byEntry.GetModificationTime(&modified), B_OK);
	EXPECT_GT(modified, 0);
}

}	// namespace
