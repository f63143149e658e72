// Node monitoring on real files: every opcode with its fields, watches that
// follow their node, the order of messages, and stopping.
#include "../HostFiles.h"

#include "index/IndexService.h"

#include <testsupport/Eventually.h>
#include <testsupport/MessageRecorder.h>
#include <testsupport/TemporaryBoot.h>

#include <AppDefs.h>
#include <Directory.h>
#include <Messenger.h>
#include <NodeMonitor.h>
#include <Query.h>
#include <Volume.h>
#include <VolumeTable.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace storagetest;
using testsupport::ScopedRecorder;

constexpr int32 kBoot = int32(platform::kBootDevice);


class NodeMonitorTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!fBoot.HasAttributes())
			GTEST_SKIP() << "no user attributes on " << fBoot.Host();
		ASSERT_EQ(mkdir(fBoot.Host("a").c_str(), 0755), 0);
		ASSERT_EQ(mkdir(fBoot.Host("b").c_str(), 0755), 0);
		WriteFile(fBoot.Host("a/file"));
	}

	node_ref Node(const std::string& relative) const
	{
		return node_ref(platform::kBootDevice, InodeOf(fBoot.Host(relative)));
	}

	// Waits for the message count and returns them all.
	std::vector<BMessage> WaitMessages(size_t count)
	{
		EXPECT_TRUE(fRecorder->WaitForCount(count));
		return fRecorder->Messages();
	}

	testsupport::TemporaryBoot fBoot;
	ScopedRecorder fRecorder;
};


TEST_F(NodeMonitorTest, EveryOpcodeCarriesItsFieldsWithTheirTypes)
{
	const BMessenger target(fRecorder.Get());
	const node_ref folder = Node("a");
	const node_ref other = Node("b");
	const node_ref file = Node("a/file");
	ASSERT_EQ(watch_node(&folder, B_WATCH_DIRECTORY, target), B_OK);
	ASSERT_EQ(watch_node(&file, B_WATCH_ALL, target), B_OK);

	WriteFile(fBoot.Host("a/new"));
	auto messages = WaitMessages(1);
	ASSERT_EQ(messages.size(), 1u);
	const node_ref created = Node("a/new");
	EXPECT_EQ(messages[0].what, B_NODE_MONITOR);
	EXPECT_EQ(messages[0].GetInt32("opcode", 0), B_ENTRY_CREATED);
	EXPECT_EQ(messages[0].GetInt32("device", -1), kBoot);
	EXPECT_EQ(messages[0].GetInt64("directory", 0), int64(folder.node));
	EXPECT_EQ(messages[0].GetInt64("node", 0), int64(created.node));
	EXPECT_STREQ(messages[0].FindString("name"), "new");

	chmod(fBoot.Host("a/file").c_str(), 0600);
	messages = WaitMessages(2);
	EXPECT_EQ(messages[1].GetInt32("opcode", 0), B_STAT_CHANGED);
	EXPECT_EQ(messages[1].GetInt32("device", -1), kBoot);
	EXPECT_EQ(messages[1].GetInt64("node", 0), int64(file.node));

	SetString(fBoot.Host("a/file"), "Mail:subject", "hello");
	messages = WaitMessages(3);
	EXPECT_EQ(messages[2].GetInt32("opcode", 0), B_ATTR_CHANGED);
	EXPECT_EQ(messages[2].GetInt32("device", -1), kBoot);
	EXPECT_EQ(messages[2].GetInt64("node", 0), int64(file.node));
	EXPECT_STREQ(messages[2].FindString("attr"), "Mail:subject");

	// Moved out of the watched folder: the folder's watch and the node's
	// watch make one message for this target.
	ASSERT_EQ(rename(fBoot.Host("a/file").c_str(), fBoot.Host("b/moved").c_str()), 0);
	messages = WaitMessages(4);
	EXPECT_EQ(messages[3].GetInt32("opcode", 0), B_ENTRY_MOVED);
	EXPECT_EQ(messages[3].GetInt32("device", -1), kBoot);
	EXPECT_EQ(messages[3].GetInt64("from directory", 0), int64(folder.node));
	EXPECT_EQ(messages[3].GetInt64("to directory", 0), int64(other.node));
	EXPECT_EQ(messages[3].GetInt64("node", 0), int64(file.node));
	EXPECT_STREQ(messages[3].FindString("name"), "moved");

	ASSERT_EQ(unlink(fBoot.Host("b/moved").c_str()), 0);
	messages = WaitMessages(5);
	EXPECT_EQ(messages[4].GetInt32("opcode", 0), B_ENTRY_REMOVED);
	EXPECT_EQ(messages[4].GetInt32("device", -1), kBoot);
	EXPECT_EQ(messages[4].GetInt64("directory", 0), int64(other.node));
	EXPECT_EQ(messages[4].GetInt64("node", 0), int64(file.node));

	ASSERT_EQ(unlink(fBoot.Host("a/new").c_str()), 0);
	messages = WaitMessages(6);
	EXPECT_EQ(messages[5].GetInt32("opcode", 0), B_ENTRY_REMOVED);
	EXPECT_EQ(messages[5].GetInt64("directory", 0), int64(folder.node));
	EXPECT_EQ(messages[5].GetInt64("node", 0), int64(created.node));
	EXPECT_EQ(fRecorder->Count(), 6u);
}


TEST_F(NodeMonitorTest, WatchFollowsTheNodeAcrossRenamesAndMovesInOrder)
{
	const node_ref file = Node("a/file");
	ASSERT_EQ(watch_node(&file, B_WATCH_NAME | B_WATCH_ATTR, BMessenger(fRecorder.Get())), B_OK);
	ASSERT_EQ(rename(fBoot.Host("a/file").c_str(), fBoot.Host("a/second").c_str()), 0);
	ASSERT_EQ(rename(fBoot.Host("a/second").c_str(), fBoot.Host("b/third").c_str()), 0);
	// The folder it is in moves too: the file's own name stays, no message.
	ASSERT_EQ(rename(fBoot.Host("b").c_str(), fBoot.Host("a/b2").c_str()), 0);
	SetString(fBoot.Host("a/b2/third"), "one", "1");
	SetString(fBoot.Host("a/b2/third"), "two", "2");
	ASSERT_EQ(rename(fBoot.Host("a/b2/third").c_str(), fBoot.Host("fourth").c_str()), 0);

	const auto messages = WaitMessages(5);
	ASSERT_EQ(messages.size(), 5u);
	const int64 a = int64(Node("a").node);
	const int64 b = int64(Node("a/b2").node);
	const int64 root = int64(InodeOf(fBoot.Host()));
	EXPECT_EQ(messages[0].GetInt32("opcode", 0), B_ENTRY_MOVED);
	EXPECT_STREQ(messages[0].FindString("name"), "second");
	EXPECT_EQ(messages[0].GetInt64("from directory", 0), a);
	EXPECT_EQ(messages[0].GetInt64("to directory", 0), a);
	EXPECT_STREQ(messages[1].FindString("name"), "third");
	EXPECT_EQ(messages[1].GetInt64("to directory", 0), b);
	EXPECT_EQ(messages[2].GetInt32("opcode", 0), B_ATTR_CHANGED);
	EXPECT_STREQ(messages[2].FindString("attr"), "one");
	EXPECT_STREQ(messages[3].FindString("attr"), "two");
	EXPECT_EQ(messages[4].GetInt32("opcode", 0), B_ENTRY_MOVED);
	EXPECT_STREQ(messages[4].FindString("name"), "fourth");
	EXPECT_EQ(messages[4].GetInt64("from directory", 0), b);
	EXPECT_EQ(messages[4].GetInt64("to directory", 0), root);
	for (const BMessage& message : messages)
		EXPECT_EQ(message.GetInt64("node", 0), int64(file.node));
}


TEST_F(NodeMonitorTest, FlagsChooseWhatIsReported)
{
	const node_ref file = Node("a/file");
	ASSERT_EQ(watch_node(&file, B_WATCH_STAT, BMessenger(fRecorder.Get())), B_OK);
	SetString(fBoot.Host("a/file"), "ignored", "x");	// attribute: not asked for
	rename(fBoot.Host("a/file").c_str(), fBoot.Host("a/renamed").c_str());	// name: not asked
	WriteFile(fBoot.Host("a/renamed"), "grows");
	const auto messages = WaitMessages(1);
	ASSERT_GE(messages.size(), 1u);
	for (const BMessage& message : messages)
		EXPECT_EQ(message.GetInt32("opcode", 0), B_STAT_CHANGED);
}


TEST_F(NodeMonitorTest, StopWatchingEndsOneWatchAndRefusesAWatchThatIsNot)
{
	ScopedRecorder witness;
	const node_ref folder = Node("a");
	const BMessenger target(fRecorder.Get());
	EXPECT_EQ(watch_node(&folder, B_STOP_WATCHING, target), B_BAD_VALUE);
	ASSERT_EQ(watch_node(&folder, B_WATCH_DIRECTORY, target), B_OK);
	ASSERT_EQ(watch_node(&folder, B_WATCH_DIRECTORY, BMessenger(witness.Get())), B_OK);
	WriteFile(fBoot.Host("a/one"));
	ASSERT_EVENTUALLY(fRecorder->Count() == 1 && witness->Count() == 1);

	ASSERT_EQ(watch_node(&folder, B_STOP_WATCHING, target), B_OK);
	EXPECT_EQ(watch_node(&folder, B_STOP_WATCHING, target), B_BAD_VALUE);
	WriteFile(fBoot.Host("a/two"));
	ASSERT_EVENTUALLY(witness->Count() == 2);
	ASSERT_EVENTUALLY(!fRecorder->IsMessageWaiting());
	EXPECT_EQ(fRecorder->Count(), 1u);
}


TEST_F(NodeMonitorTest, StopWatchingAllEndsEveryWatchOfTheTarget)
{
	ScopedRecorder witness;
	const BMessenger target(fRecorder.Get());
	const node_ref a = Node("a"), b = Node("b"), file = Node("a/file");
	ASSERT_EQ(watch_node(&a, B_WATCH_DIRECTORY, target), B_OK);
	ASSERT_EQ(watch_node(&b, B_WATCH_DIRECTORY, target), B_OK);
	ASSERT_EQ(watch_node(&file, B_WATCH_ALL, target), B_OK);
	ASSERT_EQ(watch_node(&b, B_WATCH_DIRECTORY, BMessenger(witness.Get())), B_OK);
	ASSERT_EQ(stop_watching(target), B_OK);

	SetString(fBoot.Host("a/file"), "x", "1");
	WriteFile(fBoot.Host("a/new"));
	rename(fBoot.Host("a/file").c_str(), fBoot.Host("b/file").c_str());
	ASSERT_EVENTUALLY(witness->Count() == 1);
	ASSERT_EVENTUALLY(!fRecorder->IsMessageWaiting());
	EXPECT_EQ(fRecorder->Count(), 0u);
	EXPECT_EQ(watch_node(&file, B_STOP_WATCHING, target), B_BAD_VALUE);
}


// A target that watched and stopped watching a folder thousands of times
// while it kept another watch: stopping all its watches still ends each it
// has, and only those.
TEST_F(NodeMonitorTest, StopWatchingAllAfterThousandsOfWatchesAndStopsEndsExactlyItsOwn)
{
	ScopedRecorder witness;
	const BMessenger target(fRecorder.Get());
	const node_ref a = Node("a"), b = Node("b");
	ASSERT_EQ(watch_node(&b, B_WATCH_DIRECTORY, target), B_OK);
	for (int i = 0; i < 3000; i++) {
		ASSERT_EQ(watch_node(&a, B_WATCH_DIRECTORY, target), B_OK);
		ASSERT_EQ(watch_node(&a, B_STOP_WATCHING, target), B_OK);
	}
	ASSERT_EQ(watch_node(&a, B_WATCH_DIRECTORY, target), B_OK);
	ASSERT_EQ(watch_node(&b, B_WATCH_DIRECTORY, BMessenger(witness.Get())), B_OK);
	WriteFile(fBoot.Host("a/one"));
	WriteFile(fBoot.Host("b/one"));
	ASSERT_EVENTUALLY(fRecorder->Count() == 2 && witness->Count() == 1);

	ASSERT_EQ(stop_watching(target), B_OK);
	WriteFile(fBoot.Host("a/two"));
	WriteFile(fBoot.Host("b/two"));
	ASSERT_EVENTUALLY(witness->Count() == 2);
	ASSERT_EVENTUALLY(!fRecorder->IsMessageWaiting());
	EXPECT_EQ(fRecorder->Count(), 2u);
	EXPECT_EQ(watch_node(&a, B_STOP_WATCHING, target), B_BAD_VALUE);
	EXPECT_EQ(watch_node(&b, B_STOP_WATCHING, target), B_BAD_VALUE);
}


// Watched from the fetch on, before anyone read it: a rename no live query
// would tell of is told, and so is an attribute change; what did not match
// is not watched.
TEST_F(NodeMonitorTest, AFetchThatWatchesItsMatchesTellsOfEachFromTheFetchOn)
{
	SetString(fBoot.Host("a/file"), "tag", "hit");
	WriteFile(fBoot.Host("a/second"));
	SetString(fBoot.Host("a/second"), "tag", "hit");
	WriteFile(fBoot.Host("b/other"));
	SetString(fBoot.Host("b/other"), "tag", "miss");
	const BMessenger target(fRecorder.Get());
	BVolume boot(platform::kBootDevice);
	BQuery query;
	ASSERT_EQ(query.SetVolume(&boot), B_OK);
	ASSERT_EQ(query.SetPredicate("tag == \"hit\""), B_OK);
	EXPECT_EQ(query.WatchMatches(B_WATCH_NAME, BMessenger()), B_BAD_VALUE);
	ASSERT_EQ(query.WatchMatches(B_WATCH_NAME | B_WATCH_ATTR, target), B_OK);
	ASSERT_EQ(query.Fetch(), B_OK);
	EXPECT_EQ(query.WatchMatches(B_WATCH_NAME, target), B_NOT_ALLOWED);
	EXPECT_EQ(query.CountEntries(), 2);

	SetString(fBoot.Host("b/other"), "tag", "still a miss");
	ASSERT_EQ(rename(fBoot.Host("a/file").c_str(), fBoot.Host("a/renamed").c_str()), 0);
	SetString(fBoot.Host("a/second"), "note", "changed");
	const auto messages = WaitMessages(2);
	ASSERT_EQ(messages.size(), 2u);
	EXPECT_EQ(messages[0].GetInt32("opcode", 0), B_ENTRY_MOVED);
	EXPECT_EQ(messages[0].GetInt64("node", 0), int64(Node("a/renamed").node));
	EXPECT_STREQ(messages[0].FindString("name"), "renamed");
	EXPECT_EQ(messages[1].GetInt32("opcode", 0), B_ATTR_CHANGED);
	EXPECT_EQ(messages[1].GetInt64("node", 0), int64(Node("a/second").node));
	EXPECT_STREQ(messages[1].FindString("attr"), "note");
	ASSERT_EVENTUALLY(!fRecorder->IsMessageWaiting());
	EXPECT_EQ(fRecorder->Count(), 2u);
}


TEST_F(NodeMonitorTest, StoppingAfterTheNodeWasDeletedStillSucceeds)
{
	const node_ref file = Node("a/file");
	const BMessenger target(fRecorder.Get());
	ASSERT_EQ(watch_node(&file, B_WATCH_ALL, target), B_OK);
	unlink(fBoot.Host("a/file").c_str());
	const auto messages = WaitMessages(1);
	EXPECT_EQ(messages[0].GetInt32("opcode", 0), B_ENTRY_REMOVED);
	EXPECT_EQ(watch_node(&file, B_STOP_WATCHING, target), B_OK);
}


TEST_F(NodeMonitorTest, FoldersCreatedWhileRunningAreWatchedToo)
{
	const node_ref a = Node("a");
	ASSERT_EQ(watch_node(&a, B_WATCH_DIRECTORY, BMessenger(fRecorder.Get())), B_OK);
	ASSERT_EQ(mkdir(fBoot.Host("a/sub").c_str(), 0755), 0);
	ASSERT_EQ(mkdir(fBoot.Host("a/sub/deeper").c_str(), 0755), 0);
	auto messages = WaitMessages(1);
	EXPECT_STREQ(messages[0].FindString("name"), "sub");
	// The new folder joined the index: watching it reports its entries.
	const node_ref sub = Node("a/sub");
	ScopedRecorder second;
	ASSERT_EQ(watch_node(&sub, B_WATCH_DIRECTORY, BMessenger(second.Get())), B_OK);
	WriteFile(fBoot.Host("a/sub/deeper/x"));
	WriteFile(fBoot.Host("a/sub/y"));
	ASSERT_EVENTUALLY(second->Count() == 1);
	EXPECT_STREQ(second->Messages()[0].FindString("name"), "y");
}



// A folder watched while its volume is still being walked is listed at once
// instead of waiting for the walk; what changes in it meanwhile is told once
// the walk is done, and the folder is followed as usual from then on.
TEST_F(NodeMonitorTest, AFolderWatchedBeforeItsVolumeIsWalkedHearsOfWhatChangedMeanwhile)
{
	// Enough entries that the walk takes a while.
	ASSERT_EQ(mkdir(fBoot.Host("crowd").c_str(), 0755), 0);
	for (int i = 0; i < 20000; i++)
		WriteFile(fBoot.Host("crowd/f" + std::to_string(i)));
	const BMessenger target(fRecorder.Get());
	// Named the way the application names its folders: opened by path.
	BDirectory opened("/boot/a");
	node_ref folder;
	ASSERT_EQ(opened.GetNodeRef(&folder), B_OK);
	ASSERT_EQ(folder, Node("a"));
	const ino_t gone = Node("a/file").node;
	ASSERT_EQ(watch_node(&folder, B_WATCH_DIRECTORY, target), B_OK);
	size_t indexed = 0;
	(void)platform::IndexService::Default().IndexBytes(platform::kBootDevice, &indexed);
	EXPECT_EQ(indexed, 0u) << "the watch waited for the walk";
	WriteFile(fBoot.Host("a/new"));
	ASSERT_EQ(unlink(fBoot.Host("a/file").c_str()), 0);

	auto messages = WaitMessages(2);
	std::map<int32, std::pair<int64, std::string>> told;
	for (const BMessage& message : messages) {
		EXPECT_EQ(message.GetInt64("directory", 0), int64(folder.node));
		told[message.GetInt32("opcode", 0)]
			= {message.GetInt64("node", 0), message.GetString("name", "")};
	}
	EXPECT_EQ(told[B_ENTRY_CREATED], std::make_pair(int64(Node("a/new").node), std::string("new")));
	EXPECT_EQ(told[B_ENTRY_REMOVED].first, int64(gone));

	WriteFile(fBoot.Host("a/later"));
	messages = WaitMessages(3);
	EXPECT_EQ(messages.back().GetInt32("opcode", 0), B_ENTRY_CREATED);
	EXPECT_STREQ(messages.back().FindString("name"), "later");
	EXPECT_EQ(fRecorder->Count(), 3u);
}

}	// namespace
