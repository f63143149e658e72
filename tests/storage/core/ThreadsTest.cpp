// The storage state shared by every thread: the volume table, the folder
// map and attribute writes, used from many threads at once.

#include "../HostFiles.h"

#include <testsupport/TemporaryBoot.h>

#include <Directory.h>
#include <Entry.h>
#include <Node.h>
#include <Path.h>
#include <VolumeTable.h>
#include <TypeConstants.h>
#include <VolumeTable.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace {

using storagetest::WriteFile;

constexpr int kThreads = 8;

using StorageThreadsTest = testsupport::BootTest;

TEST_F(StorageThreadsTest, FirstUseOfAnImplicitVolumeFromManyThreadsGivesOneId)
{
	std::string outside = fBoot.Root() + "/outside";
	std::filesystem::create_directories(outside);
	std::vector<dev_t> seen(kThreads, -1);
	std::vector<std::thread> threads;
	for (int i = 0; i < kThreads; i++) {
		threads.emplace_back([&, i] {
			const platform::VolumeInfo* volume = platform::VolumeForHostPath(outside);
			seen[size_t(i)] = volume != nullptr ? volume->device : -1;
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	for (dev_t device : seen)
		EXPECT_EQ(device, seen[0]);
	EXPECT_GE(seen[0], platform::kImplicitDeviceBase);
}

TEST_F(StorageThreadsTest, RefsResolveWhileOtherThreadsMoveFolders)
{
	// Each thread renames its own folder back and forth, telling the map,
	// while readers resolve refs of files inside all of them.
	std::vector<ino_t> folders;
	for (int i = 0; i < kThreads; i++) {
		std::string folder = fBoot.Host("f") + std::to_string(i);
		std::filesystem::create_directories(folder + "/inner");
		WriteFile(folder + "/inner/file");
		BDirectory inner(("/boot/f" + std::to_string(i) + "/inner").c_str());
		node_ref node;
		ASSERT_EQ(inner.GetNodeRef(&node), B_OK);
		folders.push_back(node.node);
	}
	std::atomic<bool> stop = false;
	std::atomic<int> resolved = 0;
	std::vector<std::thread> movers, readers;
	for (int i = 0; i < kThreads / 2; i++) {
		movers.emplace_back([&, i] {
			for (int round = 0; round < 50; round++) {
				BEntry entry(("/boot/f" + std::to_string(i)).c_str());
				EXPECT_EQ(entry.Rename(("g" + std::to_string(i)).c_str()), B_OK);
				EXPECT_EQ(entry.Rename(("f" + std::to_string(i)).c_str()), B_OK);
			}
		});
	}
	for (int i = 0; i < kThreads; i++) {
		readers.emplace_back([&, i] {
			while (!stop) {
				entry_ref ref(1, folders[size_t(i)], "file");
				BEntry entry(&ref);
				if (entry.InitCheck() == B_OK)
					resolved++;
			}
		});
	}
	for (std::thread& thread : movers)
		thread.join();
	stop = true;
	for (std::thread& thread : readers)
		thread.join();
	EXPECT_GT(resolved.load(), 0);
	// At rest every ref resolves to where its folder is now.
	for (int i = 0; i < kThreads; i++) {
		entry_ref ref(1, folders[size_t(i)], "file");
		BPath path(&ref);
		EXPECT_EQ(std::string(path.Path() != nullptr ? path.Path() : ""),
			"/boot/f" + std::to_string(i) + "/inner/file");
	}
}

TEST_F(StorageThreadsTest, ConcurrentTypedWritesNeverMixDataAndType)
{
	WriteFile(fBoot.Host("shared"));
	std::vector<std::thread> threads;
	for (int i = 0; i < kThreads; i++) {
		threads.emplace_back([&, i] {
			BNode node("/boot/shared");
			for (int round = 0; round < 100; round++) {
				std::string name = "attr" + std::to_string(i);
				int32 value = round;
				EXPECT_EQ(node.WriteAttr(name.c_str(), B_INT32_TYPE, 0, &value, 4), 4);
				attr_info info;
				EXPECT_EQ(node.GetAttrInfo(name.c_str(), &info), B_OK);
				EXPECT_EQ(info.type, B_INT32_TYPE);
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	BNode node("/boot/shared");
	char name[B_ATTR_NAME_LENGTH];
	int count = 0;
	while (node.GetNextAttrName(name) == B_OK)
		count++;
	EXPECT_EQ(count, kThreads);
}

}	// namespace
