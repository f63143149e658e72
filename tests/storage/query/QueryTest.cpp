// BQuery against real files: its API contract, a correctness oracle over a
// generated tree, and live updates that keep every live set exact.
#include "../HostFiles.h"
#include "QueryOracle.h"

#include "index/IndexService.h"

#include <testsupport/Eventually.h>
#include <testsupport/LoweredInotifyQueue.h>
#include <testsupport/MessageRecorder.h>
#include <testsupport/TemporaryBoot.h>

#include <AppDefs.h>
#include <Entry.h>
#include <Messenger.h>
#include <NodeMonitor.h>
#include <Path.h>
#include <Query.h>
#include <StorageTesting.h>
#include <Volume.h>
#include <VolumeTable.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include <sys/time.h>

namespace {

using namespace storagetest;
using testsupport::ScopedRecorder;
using testsupport::TemporaryBoot;

constexpr uint32 kString = FourCC("CSTR");
constexpr uint32 kInt32 = FourCC("LONG");
constexpr uint32 kInt64 = FourCC("LLNG");
constexpr uint32 kDouble = FourCC("DBLE");
// After an overflow the index walks the whole volume again: many seconds
// under the sanitizers, more on a loaded machine, past the suite's patience.
constexpr testsupport::Patience kOverflowPatience = std::chrono::seconds(60);


std::set<EntryKey>
FetchKeys(const char* predicate, status_t* status = nullptr)
{
	BVolume volume(platform::kBootDevice);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(predicate);
	const status_t result = query.Fetch();
	if (status != nullptr)
		*status = result;
	std::set<EntryKey> keys;
	entry_ref ref;
	while (query.GetNextRef(&ref) == B_OK)
		keys.emplace(uint64(ref.directory), ref.name);
	return keys;
}


class QueryTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!fBoot.HasAttributes())
			GTEST_SKIP() << "no user attributes on " << fBoot.Host();
	}

	TemporaryBoot fBoot;
};


TEST_F(QueryTest, FetchRefusesMissingVolumeOrPredicateBadTextAndSecondFetch)
{
	BVolume volume(platform::kBootDevice);
	{
		BQuery query;
		ASSERT_EQ(query.SetPredicate("name==\"*\""), B_OK);
		EXPECT_EQ(query.Fetch(), B_NO_INIT);
	}
	{
		BQuery query;
		ASSERT_EQ(query.SetVolume(&volume), B_OK);
		EXPECT_EQ(query.Fetch(), B_NO_INIT);
		EXPECT_EQ(query.SetPredicate("   "), B_OK);
		EXPECT_EQ(query.Fetch(), B_NO_INIT);	// an empty predicate yields nothing
		entry_ref ref;
		EXPECT_NE(query.GetNextRef(&ref), B_OK);
	}
	{
		BQuery query;
		query.SetVolume(&volume);
		EXPECT_EQ(query.SetPredicate("(name==\"a\""), B_BAD_VALUE);
		EXPECT_NE(std::string(query.PredicateError()).find("position 1"), std::string::npos);
		EXPECT_EQ(query.Fetch(), B_BAD_VALUE);
	}
	{
		BQuery query;
		query.SetVolume(&volume);
		query.SetPredicate("name==\"*\"");
		ASSERT_EQ(query.Fetch(), B_OK);
		EXPECT_EQ(query.Fetch(), B_NOT_ALLOWED);
		EXPECT_EQ(query.SetPredicate("name==\"a\""), B_NOT_ALLOWED);
	}
}


TEST_F(QueryTest, PredicateIsKeptAsGivenWithItsLength)
{
	BQuery query;
	char buffer[64];
	EXPECT_EQ(query.GetPredicate(buffer, sizeof(buffer)), B_NO_INIT);
	EXPECT_EQ(query.PredicateLength(), 0u);
	const char* text = "name == \"a*\"";
	ASSERT_EQ(query.SetPredicate(text), B_OK);
	EXPECT_EQ(query.PredicateLength(), strlen(text) + 1);
	EXPECT_EQ(query.GetPredicate(buffer, strlen(text)), B_BAD_VALUE);
	ASSERT_EQ(query.GetPredicate(buffer, sizeof(buffer)), B_OK);
	EXPECT_STREQ(buffer, text);
	BString string;
	ASSERT_EQ(query.GetPredicate(&string), B_OK);
	EXPECT_STREQ(string.String(), text);
	EXPECT_EQ(query.Clear(), B_OK);
	EXPECT_EQ(query.PredicateLength(), 0u);
}


TEST_F(QueryTest, GetNextGivesEachMatchOnceThenEntryNotFoundAndNeverTheRoot)
{
	WriteFile(fBoot.Host("one.txt"));
	WriteFile(fBoot.Host("two.txt"));
	mkdir(fBoot.Host("folder").c_str(), 0755);
	BVolume volume(platform::kBootDevice);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate("name==\"*\"");
	ASSERT_EQ(query.Fetch(), B_OK);
	std::set<EntryKey> keys;
	entry_ref ref;
	while (query.GetNextRef(&ref) == B_OK)
		EXPECT_TRUE(keys.emplace(uint64(ref.directory), ref.name).second) << ref.name;
	// Whatever the volume holds besides (its standard folders, say), and
	// never the root itself.
	std::set<EntryKey> expected;
	for (const ReferenceEntry& entry : ReadReference(fBoot.Host()))
		expected.emplace(entry.folder, entry.leaf);
	EXPECT_EQ(keys, expected);
	EXPECT_EQ(keys.count({uint64(InodeOf(fBoot.Host())), "one.txt"}), 1u);
	EXPECT_EQ(keys.count({uint64(InodeOf(fBoot.Host())), "folder"}), 1u);
	EXPECT_EQ(query.GetNextRef(&ref), B_ENTRY_NOT_FOUND);

	ASSERT_EQ(query.Rewind(), B_OK);
	BEntry entry;
	ASSERT_EQ(query.GetNextEntry(&entry), B_OK);
	BPath path;
	ASSERT_EQ(entry.GetPath(&path), B_OK);
	EXPECT_EQ(std::string(path.Path()).rfind("/boot/", 0), 0u) << path.Path();
}


// The generated tree of the oracle: folders with files of many names,
// attributes of every kind, links (one looping), old and new times.
void
MakeTree(const TemporaryBoot& boot, int files, uint32 seed)
{
	std::mt19937 random(seed);
	std::vector<std::string> folders = {""};
	for (int i = 0; i < 40; i++) {
		// The first few stay at the top, where the live test writes.
		const std::string parent = i < 5 ? std::string() : folders[random() % folders.size()];
		const std::string folder = (parent.empty() ? "" : parent + "/") + "dir" + std::to_string(i);
		ASSERT_EQ(mkdir(boot.Host(folder).c_str(), 0755), 0);
		folders.push_back(folder);
	}
	const char* const kStems[] = {"alpha", "beta", "Gamma", "delta", "\xc3\xa9" "chelle",
		"x*y", "q?", "[br]", "zeta", "\xff\xfe"};
	const char* const kExtensions[] = {".txt", ".md", "", ".TXT"};
	const char* const kTags[] = {"red", "green", "blue", "dark red", "", "re*d"};
	for (int i = 0; i < files; i++) {
		const std::string folder = folders[random() % folders.size()];
		const std::string leaf = std::string(kStems[random() % std::size(kStems)])
			+ std::to_string(i) + kExtensions[random() % std::size(kExtensions)];
		const std::string path = boot.Host((folder.empty() ? "" : folder + "/") + leaf);
		WriteFile(path, std::string(random() % 200, 'x'));
		if (random() % 3 != 0)
			SetString(path, "Test:tag", kTags[random() % std::size(kTags)]);
		if (random() % 2 == 0)
			SetInt32(path, "Test:rating", int32(random() % 16) - 5);
		if (random() % 4 == 0) {
			const int64 big = int64(random() % 3) * 1000000000000LL;
			SetAttribute(path, "Test:big", kInt64, &big, sizeof(big));
		}
		if (random() % 4 == 0) {
			const double score = double(random() % 100) / 100.0;
			SetAttribute(path, "Test:score", kDouble, &score, sizeof(score));
		}
		if (random() % 3 == 0)
			SetString(path, "Test:num", std::to_string(random() % 12));
		if (random() % 10 == 0)
			SetAttribute(path, "Test:nul", kString, "ab\0cd", 5);
		if (random() % 8 == 0) {
			struct timeval old[2] = {{1546300800, 0}, {1546300800, 0}};	// 2019-01-01
			utimes(path.c_str(), old);
		}
	}
	ASSERT_EQ(symlink("loop", boot.Host("loop").c_str()), 0);
	ASSERT_EQ(symlink("dir0", boot.Host("link-to-folder").c_str()), 0);
	ASSERT_EQ(symlink("/nowhere", boot.Host("dir1/dangling.txt").c_str()), 0);
	SetString(boot.Host("dir2"), "Test:tag", "red");
}


std::vector<OraclePredicate>
OraclePredicates()
{
	using E = ReferenceEntry;
	const auto endsWith = [](const std::string& text, const std::string& suffix) {
		return text.size() >= suffix.size()
			&& text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
	};
	const auto tag = [](const E& e) { return e.Text("Test:tag"); };
	const auto rating = [](const E& e) { return e.Number<int32>("Test:rating", kInt32); };
	const int64 year2020 = LocalDate(2020, 1, 1);
	const int64 yearAgo = LocalMidnightOffset(0, -1);
	constexpr bool kLive = true;
	return {
		{"name==\"*.txt\"", [=](const E& e) { return endsWith(e.leaf, ".txt"); }, kLive},
		{"name==\"alpha*\"", [](const E& e) { return e.leaf.rfind("alpha", 0) == 0; }, kLive},
		{"name==\"[a-c]*\"", [](const E& e) { return !e.leaf.empty() && e.leaf[0] >= 'a'
			&& e.leaf[0] <= 'c'; }},
		{"name==\"[^a-z]*\"", [](const E& e) {
			size_t length;
			const uint32 c = FirstCharacter(e.leaf, &length);
			return length > 0 && !(c >= 'a' && c <= 'z'); }},
		{"name==\"x\\*y*\"", [](const E& e) { return e.leaf.rfind("x*y", 0) == 0; }},
		{"name==\"*\\?*\"", [](const E& e) { return e.leaf.find('?') != std::string::npos; }},
		{"name==\"?chelle*\"", [](const E& e) {
			size_t length;
			FirstCharacter(e.leaf, &length);
			return length > 0 && e.leaf.compare(length, 6, "chelle") == 0; }},
		{"name==\"\\[br\\]*\"", [](const E& e) { return e.leaf.rfind("[br]", 0) == 0; }},
		{"name==\"[[]*\"", [](const E& e) { return e.leaf.rfind("[", 0) == 0; }},
		{"name==\"\xff*\"", [](const E& e) { return e.leaf.rfind("\xff", 0) == 0; }},
		{"name<\"b\"", [](const E& e) { return e.leaf < "b"; }},
		{"name==\"*\"", [](const E&) { return true; }},
		{"Test:tag==\"red\"", [=](const E& e) { return tag(e) == "red"; }, kLive},
		{"Test:tag==\"*red\"", [=](const E& e) { return tag(e) && endsWith(*tag(e), "red"); }},
		{"Test:tag!=\"red\"", [=](const E& e) { return tag(e) && *tag(e) != "red"; }, kLive},
		{"Test:tag==\"re\\*d\"", [=](const E& e) { return tag(e) == "re*d"; }},
		{"Test:tag==\"\"", [=](const E& e) { return tag(e) == ""; }},
		{"Test:tag>\"green\"", [=](const E& e) { return tag(e) && *tag(e) > "green"; }},
		{"Test:rating>3", [=](const E& e) { return rating(e) && *rating(e) > 3; }, kLive},
		{"Test:rating<=0 && Test:rating!=-5", [=](const E& e) {
			return rating(e) && *rating(e) <= 0 && *rating(e) != -5; }},
		{"Test:rating==\"7\"", [=](const E& e) { return rating(e) == 7; }},
		{"Test:rating>2.5", [=](const E& e) { return rating(e) && *rating(e) > 2.5; }},
		{"Test:num>\"5\"", [](const E& e) { return e.Text("Test:num") && *e.Text("Test:num") > "5"; }},
		{"Test:num==5", [](const E& e) { return e.Text("Test:num") == "5"; }},
		{"Test:num==\"1?\"", [](const E& e) {
			auto num = e.Text("Test:num");
			return num && num->size() == 2 && (*num)[0] == '1'; }},
		{"Test:big>=1000000000000", [](const E& e) {
			auto big = e.Number<int64>("Test:big", kInt64);
			return big && *big >= 1000000000000LL; }},
		{"Test:score<0.5", [](const E& e) {
			auto score = e.Number<double>("Test:score", kDouble);
			return score && *score < 0.5; }},
		{"Test:nul==\"ab\"", [](const E& e) { return e.Text("Test:nul") == "ab"; }},
		{"Test:none!=\"x\"", [](const E&) { return false; }},
		{"size>100", [](const E& e) { return e.regular && e.size > 100; }, kLive},
		{"size==0 || name==\"*.md\"", [=](const E& e) {
			return (e.regular && e.size == 0) || endsWith(e.leaf, ".md"); }},
		{"!(Test:tag==\"red\")", [=](const E& e) { return tag(e) && *tag(e) != "red"; }},
		{"!(Test:rating<3 || Test:tag==\"blue\")", [=](const E& e) {
			return rating(e) && *rating(e) >= 3 && tag(e) && *tag(e) != "blue"; }, kLive},
		{"(Test:tag==\"red\" || Test:tag==\"green\") && Test:rating>=0", [=](const E& e) {
			return (tag(e) == "red" || tag(e) == "green") && rating(e) && *rating(e) >= 0; }},
		{"!(!(name==\"*.txt\") && !(Test:rating==1))", [=](const E& e) {
			return endsWith(e.leaf, ".txt") || rating(e) == 1; }},
		{"last_modified>%2020-01-01%", [=](const E& e) { return e.modified > year2020; }},
		{"last_modified<%2020-01-01% && name!=\"beta*\"", [=](const E& e) {
			return e.modified < year2020 && e.leaf.rfind("beta", 0) != 0; }, kLive},
		{"created>%1 years ago%", [=](const E& e) { return e.created > yearAgo; }},
		{"last_modified<=%now% && created>=%2000-01-01%", [](const E&) { return true; }},
	};
}


TEST_F(QueryTest, FetchAgreesWithAnIndependentEvaluatorOnAGeneratedTree)
{
	MakeTree(fBoot, 3000, 7);
	const std::vector<ReferenceEntry> reference = ReadReference(fBoot.Host());
	for (const OraclePredicate& predicate : OraclePredicates()) {
		status_t status;
		const std::set<EntryKey> found = FetchKeys(predicate.text, &status);
		ASSERT_EQ(status, B_OK) << predicate.text;
		const std::set<EntryKey> expected = ReferenceMatches(reference, predicate);
		EXPECT_EQ(found, expected) << predicate.text << ": " << found.size() << " found, "
			<< expected.size() << " expected";
	}
}


// A browser starting up fetches every saved query at once, before the index
// is built; they are filled in groups spread over threads. An index dropped
// and built again meanwhile (as when its volume goes and comes back) leaves
// the fetches waiting for it to the walk that builds it again.
// The volume table made again with another folder under the boot volume's
// id while that volume's index is walked: what waits for the volume then
// gets the new folder's entries, not the walk's.
TEST_F(QueryTest, AFetchForAVolumeWhoseFolderChangedDuringItsWalkListsTheNewFolder)
{
	MakeTree(fBoot, 3000, 7);
	BVolume volume(platform::kBootDevice);
	BQuery walking;
	ASSERT_EQ(walking.SetVolume(&volume), B_OK);
	ASSERT_EQ(walking.SetPredicate("name==\"*\""), B_OK);
	ASSERT_EQ(walking.Fetch(), B_OK);

	TemporaryBoot other;
	WriteFile(other.Host("only-here"));
	BVolume now(platform::kBootDevice);
	BQuery query;
	ASSERT_EQ(query.SetVolume(&now), B_OK);
	ASSERT_EQ(query.SetPredicate("name==\"only-here\""), B_OK);
	ASSERT_EQ(query.Fetch(), B_OK);
	EXPECT_EQ(query.CountEntries(), 1);
}


TEST_F(QueryTest, FetchesMadeAllAtOnceWhileTheIndexIsBuiltEachGetTheirMatches)
{
	MakeTree(fBoot, 3000, 7);
	// Changes that no predicate reads keep the index's thread asking for
	// the lock.
	const std::string busy = fBoot.Host("busy");
	WriteFile(busy, "");
	SetString(busy, "Busy:n", "0");
	std::atomic<bool> stop{false};
	std::thread writer([&] {
		for (int n = 0; !stop; n++)
			SetString(busy, "Busy:n", std::to_string(n % 10));
	});
	struct Stop {
		std::atomic<bool>& stop;
		std::thread& writer;
		~Stop() { stop = true; writer.join(); }
	} stopping{stop, writer};
	const std::vector<ReferenceEntry> reference = ReadReference(fBoot.Host());
	const std::vector<OraclePredicate>& predicates = OraclePredicates();
	std::vector<std::set<EntryKey>> expected;
	for (const OraclePredicate& predicate : predicates)
		expected.push_back(ReferenceMatches(reference, predicate));
	BVolume volume(platform::kBootDevice);
	for (int round = 0; round < 8; round++) {
		// An index built for one fetch, then dropped while the walk that
		// built it still fills requests.
		platform::IndexService::Default().ForgetIndexesForTesting();
		FetchKeys(predicates[0].text);
		platform::IndexService::Default().ForgetIndexesForTesting();
		std::vector<std::unique_ptr<BQuery>> queries;
		for (int copy = 0; copy < 4; copy++) {
			for (const OraclePredicate& predicate : predicates) {
				queries.push_back(std::make_unique<BQuery>());
				queries.back()->SetVolume(&volume);
				queries.back()->SetPredicate(predicate.text);
				ASSERT_EQ(queries.back()->Fetch(), B_OK) << predicate.text;
			}
		}
		for (size_t i = 0; i < queries.size(); i++) {
			std::set<EntryKey> found;
			entry_ref ref;
			while (queries[i]->GetNextRef(&ref) == B_OK)
				found.emplace(uint64(ref.directory), ref.name);
			ASSERT_EQ(found, expected[i % predicates.size()])
				<< predicates[i % predicates.size()].text << " in round " << round;
		}
	}
}


// The updates of a node up to the one at last, for a failure to show.
std::string
UpdatesOf(const std::vector<BMessage>& messages, size_t last, int64 node)
{
	std::string told;
	for (size_t i = 0; i <= last && i < messages.size(); i++) {
		const BMessage& message = messages[i];
		if (message.GetInt64("node", 0) != node)
			continue;
		told += std::string(message.GetInt32("opcode", 0) == B_ENTRY_CREATED ? " created " : " removed ")
			+ std::to_string(message.GetInt64("directory", 0)) + "/" + message.GetString("name", "");
	}
	return told;
}


// One live query and the set of nodes its fetch and updates make.
struct LiveSet {
	const OraclePredicate* predicate;
	ScopedRecorder recorder;
	std::unique_ptr<BQuery> query;
	size_t applied = 0;
	std::set<uint64> nodes;
	std::string error;

	// Applies the updates received since last time; false on a malformed one.
	bool Apply()
	{
		const std::vector<BMessage> messages = recorder->Messages();
		for (; applied < messages.size(); applied++) {
			const BMessage& message = messages[applied];
			int32 opcode, device;
			int64 node, folder;
			if (message.what != B_QUERY_UPDATE || message.FindInt32("opcode", &opcode) != B_OK
				|| message.FindInt32("device", &device) != B_OK
				|| message.FindInt64("node", &node) != B_OK
				|| message.FindInt64("directory", &folder) != B_OK
				|| device != int32(platform::kBootDevice)) {
				error = "malformed update";
				return false;
			}
			if (opcode == B_ENTRY_CREATED) {
				const char* name;
				if (message.FindString("name", &name) != B_OK
					|| !nodes.insert(uint64(node)).second) {
					error = "created twice or without a name: node " + std::to_string(node)
						+ ", told" + UpdatesOf(messages, applied, node);
					return false;
				}
			} else if (opcode == B_ENTRY_REMOVED) {
				if (nodes.erase(uint64(node)) != 1) {
					error = "removed what was not there";
					return false;
				}
			} else {
				error = "unknown opcode";
				return false;
			}
		}
		return true;
	}
};


std::vector<std::unique_ptr<LiveSet>>
StartLiveQueries(const std::vector<OraclePredicate>& predicates,
	const std::vector<ReferenceEntry>& reference)
{
	std::map<EntryKey, uint64> nodeOf;
	for (const ReferenceEntry& entry : reference)
		nodeOf[{entry.folder, entry.leaf}] = entry.node;
	std::vector<std::unique_ptr<LiveSet>> sets;
	BVolume volume(platform::kBootDevice);
	for (const OraclePredicate& predicate : predicates) {
		auto set = std::make_unique<LiveSet>();
		set->predicate = &predicate;
		set->query = std::make_unique<BQuery>();
		set->query->SetVolume(&volume);
		set->query->SetPredicate(predicate.text);
		set->query->SetTarget(BMessenger(set->recorder.Get()));
		EXPECT_EQ(set->query->Fetch(), B_OK);
		EXPECT_TRUE(set->query->IsLive());
		entry_ref ref;
		while (set->query->GetNextRef(&ref) == B_OK)
			set->nodes.insert(nodeOf[{uint64(ref.directory), ref.name}]);
		sets.push_back(std::move(set));
	}
	return sets;
}


// Every live set equals a fresh fetch, and the fresh fetch equals the
// independent evaluator: the index has caught up and the updates were exact.
::testing::AssertionResult
LiveSetsAreExact(const TemporaryBoot& boot, std::vector<std::unique_ptr<LiveSet>>& sets)
{
	const std::vector<ReferenceEntry> reference = ReadReference(boot.Host());
	std::map<EntryKey, uint64> nodeOf;
	for (const ReferenceEntry& entry : reference)
		nodeOf[{entry.folder, entry.leaf}] = entry.node;
	for (auto& set : sets) {
		if (!set->Apply())
			return ::testing::AssertionFailure() << set->predicate->text << ": " << set->error;
		const std::set<EntryKey> expected = ReferenceMatches(reference, *set->predicate);
		const std::set<EntryKey> fresh = FetchKeys(set->predicate->text);
		if (fresh != expected) {
			auto failure = ::testing::AssertionFailure() << set->predicate->text << ": fetch "
				<< fresh.size() << " != reference " << expected.size() << ";";
			for (const EntryKey& key : expected)
				if (fresh.count(key) == 0)
					failure << " missing " << key.first << "/" << key.second;
			for (const EntryKey& key : fresh)
				if (expected.count(key) == 0)
					failure << " extra " << key.first << "/" << key.second;
			return failure;
		}
		std::set<uint64> nodes;
		for (const EntryKey& key : fresh)
			nodes.insert(nodeOf[key]);
		if (nodes != set->nodes)
			return ::testing::AssertionFailure() << set->predicate->text << ": live "
				<< set->nodes.size() << " != fresh " << nodes.size();
	}
	return ::testing::AssertionSuccess();
}


std::vector<OraclePredicate>
LivePredicates()
{
	std::vector<OraclePredicate> chosen;
	for (const OraclePredicate& predicate : OraclePredicates()) {
		if (predicate.live)
			chosen.push_back(predicate);
	}
	return chosen;
}


TEST_F(QueryTest, LiveSetsStayExactThroughRandomFileOperations)
{
	MakeTree(fBoot, 600, 11);
	for (int i = 0; i < 3; i++) {
		const std::string folder = fBoot.Host("mobile" + std::to_string(i));
		ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
		for (int j = 0; j < 20; j++) {
			WriteFile(folder + "/alpha" + std::to_string(j) + ".txt", std::string(j * 10, 'm'));
			SetString(folder + "/alpha" + std::to_string(j) + ".txt", "Test:tag",
				j % 2 ? "red" : "blue");
		}
	}
	const std::vector<OraclePredicate> predicates = LivePredicates();
	auto sets = StartLiveQueries(predicates, ReadReference(fBoot.Host()));

	std::mt19937 random(99);
	std::vector<std::string> folders = {"", "dir0", "dir1", "dir2", "dir3", "dir4"};
	const char* const kStems[] = {"alpha", "beta", "note", "alpha-old"};
	const char* const kTags[] = {"red", "green", "blue"};
	int counter = 0;

	for (int burst = 0; burst < 12; burst++) {
		// Files as they are now.
		std::vector<std::string> files;
		for (const auto& item : std::filesystem::recursive_directory_iterator(fBoot.Host())) {
			if (item.symlink_status().type() == std::filesystem::file_type::regular)
				files.push_back(item.path().string());
		}
		for (int step = 0; step < 40 && !files.empty(); step++) {
			const size_t pick = random() % files.size();
			const std::string path = files[pick];
			const std::string folder = fBoot.Host(folders[random() % folders.size()]);
			switch (random() % 9) {
				case 0: {
					const std::string created = folder + "/" + kStems[random() % 4]
						+ std::to_string(counter++) + (random() % 2 ? ".txt" : "");
					WriteFile(created, std::string(random() % 200, 'y'));
					if (random() % 2)
						SetString(created, "Test:tag", kTags[random() % 3]);
					files.push_back(created);
					break;
				}
				case 1:
					unlink(path.c_str());
					files.erase(files.begin() + long(pick));
					break;
				case 2: {
					const std::string renamed = std::filesystem::path(path).parent_path().string()
						+ "/" + kStems[random() % 4] + std::to_string(counter++)
						+ (random() % 2 ? ".txt" : ".md");
					rename(path.c_str(), renamed.c_str());
					files[pick] = renamed;
					break;
				}
				case 3: {
					const std::string moved = folder + "/"
						+ std::filesystem::path(path).filename().string();
					if (rename(path.c_str(), moved.c_str()) == 0)
						files[pick] = moved;
					break;
				}
				case 4:
					SetString(path, "Test:tag", kTags[random() % 3]);
					break;
				case 5:
					RemoveAttribute(path, "Test:tag");
					break;
				case 6:
					SetInt32(path, "Test:rating", int32(random() % 10));
					break;
				case 7:
					WriteFile(path, std::string(random() % 300, 'z'));
					break;
				case 8: {
					struct timeval old[2] = {{1546300800, 0}, {1546300800, 0}};
					utimes(path.c_str(), old);
					break;
				}
			}
		}
		if (burst % 4 == 3) {
			// A folder moves with everything in it.
			const std::string from = fBoot.Host("mobile" + std::to_string(burst / 4));
			const std::string to = fBoot.Host("dir0/moved" + std::to_string(burst / 4));
			EXPECT_EQ(rename(from.c_str(), to.c_str()), 0);
		}
		EXPECT_EVENTUALLY(LiveSetsAreExact(fBoot, sets))
			<< "burst " << burst << ": " << LiveSetsAreExact(fBoot, sets).message();
	}
}


// What a query update says: "+" or "-", then the folder's leaf, "/" and the
// entry's leaf; the node must be node.
std::string
Told(const BMessage& message, ino_t node, const TemporaryBoot& boot)
{
	std::string told = message.what != B_QUERY_UPDATE ? "not an update"
		: message.GetInt32("opcode", 0) == B_ENTRY_CREATED ? "+"
		: message.GetInt32("opcode", 0) == B_ENTRY_REMOVED ? "-" : "?";
	const ino_t folder = ino_t(message.GetInt64("directory", 0));
	told += folder == InodeOf(boot.Host("a")) ? "a" : folder == InodeOf(boot.Host("b")) ? "b" : "?";
	told += std::string("/") + message.GetString("name", "");
	if (message.GetInt64("node", 0) != int64(node)
		|| message.GetInt32("device", -1) != int32(platform::kBootDevice))
		told += " (another node or device)";
	return told;
}


// A live query of the files tagged red on the boot volume, fetched, its
// updates going to recorder.
void
FetchRed(BQuery& query, const ScopedRecorder& recorder)
{
	BVolume volume(platform::kBootDevice);
	ASSERT_EQ(query.SetVolume(&volume), B_OK);
	ASSERT_EQ(query.SetPredicate("Test:tag==\"red\""), B_OK);
	ASSERT_EQ(query.SetTarget(BMessenger(recorder.Get())), B_OK);
	ASSERT_EQ(query.Fetch(), B_OK);
}


// Updates follow match status flips. A match that moves is told as one too,
// removed under its old name and created under the new, to a target that
// does not watch its node: it would keep a name that leads nowhere.
TEST_F(QueryTest, UpdatesGoToMatchStatusFlipsAndToMovesATargetCannotHear)
{
	mkdir(fBoot.Host("a").c_str(), 0755);
	mkdir(fBoot.Host("b").c_str(), 0755);
	WriteFile(fBoot.Host("a/file"));
	ScopedRecorder recorder;
	BQuery query;
	FetchRed(query, recorder);
	// Reading the matches waits for the index: what changes from then on
	// comes as updates.
	EXPECT_EQ(query.CountEntries(), 0);

	const ino_t node = InodeOf(fBoot.Host("a/file"));
	const auto told = [&](size_t from) {
		std::string list;
		const std::vector<BMessage> messages = recorder->Messages();
		for (size_t i = from; i < messages.size(); i++)
			list += (list.empty() ? "" : " ") + Told(messages[i], node, fBoot);
		return list;
	};
	SetString(fBoot.Host("a/file"), "Test:tag", "red");
	ASSERT_EVENTUALLY(recorder->Count() == 1);
	EXPECT_EQ(told(0), "+a/file");

	// Each step waited for, so that each is a batch of its own.
	rename(fBoot.Host("a/file").c_str(), fBoot.Host("a/renamed").c_str());
	ASSERT_EVENTUALLY(recorder->Count() == 3);
	EXPECT_EQ(told(1), "-a/file +a/renamed");
	rename(fBoot.Host("a/renamed").c_str(), fBoot.Host("b/moved").c_str());
	ASSERT_EVENTUALLY(recorder->Count() == 5);
	EXPECT_EQ(told(3), "-a/renamed +b/moved");

	// Another attribute: silence. Then it stops matching.
	SetString(fBoot.Host("b/moved"), "Other", "x");
	SetString(fBoot.Host("b/moved"), "Test:tag", "blue");
	ASSERT_EVENTUALLY(recorder->Count() >= 6);
	EXPECT_EQ(told(5), "-b/moved");

	// A flip back, then deletion: created and removed, in that order.
	SetString(fBoot.Host("b/moved"), "Test:tag", "red");
	unlink(fBoot.Host("b/moved").c_str());
	ASSERT_EVENTUALLY(recorder->Count() >= 8 || recorder->Count() == 6);
	// The two changes may be read in one batch, where the file is simply gone.
	const std::string end = told(6);
	EXPECT_TRUE(end.empty() || end == "+b/moved -b/moved") << end;
}


// A target that watches a match's node hears of its moves from the node
// monitor alone; its query updates are the match status flips.
TEST_F(QueryTest, MovesAWatcherHearsFromTheNodeMonitorAreNoUpdates)
{
	mkdir(fBoot.Host("a").c_str(), 0755);
	mkdir(fBoot.Host("b").c_str(), 0755);
	WriteFile(fBoot.Host("a/file"));
	SetString(fBoot.Host("a/file"), "Test:tag", "red");
	ScopedRecorder recorder;
	BQuery query;
	FetchRed(query, recorder);
	EXPECT_EQ(query.CountEntries(), 1);
	const node_ref node(platform::kBootDevice, InodeOf(fBoot.Host("a/file")));
	ASSERT_EQ(watch_node(&node, B_WATCH_NAME, BMessenger(recorder.Get())), B_OK);

	rename(fBoot.Host("a/file").c_str(), fBoot.Host("a/renamed").c_str());
	ASSERT_EVENTUALLY(recorder->Count() == 1);
	rename(fBoot.Host("a/renamed").c_str(), fBoot.Host("b/moved").c_str());
	ASSERT_EVENTUALLY(recorder->Count() == 2);
	SetString(fBoot.Host("b/moved"), "Test:tag", "blue");
	ASSERT_EVENTUALLY(recorder->Count() == 3);
	const std::vector<BMessage> messages = recorder->Messages();
	for (size_t i = 0; i < 2; i++) {
		EXPECT_EQ(messages[i].what, B_NODE_MONITOR);
		EXPECT_EQ(messages[i].GetInt32("opcode", 0), B_ENTRY_MOVED);
	}
	EXPECT_STREQ(messages[1].GetString("name", ""), "moved");
	EXPECT_EQ(Told(messages[2], node.node, fBoot), "-b/moved");
	EXPECT_EQ(stop_watching(BMessenger(recorder.Get())), B_OK);
}


TEST_F(QueryTest, TodayQueryChangesAtMidnightWithoutAnyFileChange)
{
	const int64 lateEvening = LocalDate(2030, 6, 15) + 23 * 3600 + 59 * 60;
	const int64 afterMidnight = LocalDate(2030, 6, 16) + 5;
	WriteFile(fBoot.Host("yesterdays"));
	WriteFile(fBoot.Host("todays"));
	struct timeval noon[2] = {{time_t(LocalDate(2030, 6, 15) + 12 * 3600), 0},
		{time_t(LocalDate(2030, 6, 15) + 12 * 3600), 0}};
	struct timeval early[2] = {{time_t(LocalDate(2030, 6, 16) + 1800), 0},
		{time_t(LocalDate(2030, 6, 16) + 1800), 0}};
	utimes(fBoot.Host("yesterdays").c_str(), noon);
	utimes(fBoot.Host("todays").c_str(), early);

	platform::IndexService& service = platform::IndexService::Default();
	service.SetTimeForTesting(lateEvening);
	ScopedRecorder recorder;
	BVolume volume(platform::kBootDevice);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate("last_modified>=%today%");
	query.SetTarget(BMessenger(recorder.Get()));
	ASSERT_EQ(query.Fetch(), B_OK);
	std::set<std::string> names;
	entry_ref ref;
	while (query.GetNextRef(&ref) == B_OK)
		names.insert(ref.name);
	EXPECT_EQ(names, (std::set<std::string>{"yesterdays", "todays"}));

	service.SetTimeForTesting(afterMidnight);
	const bool updated = testsupport::WaitUntil([&] { return recorder->Count() >= 1; });
	service.SetTimeForTesting(0);
	ASSERT_TRUE(updated);
	const BMessage removed = recorder->Messages()[0];
	EXPECT_EQ(removed.GetInt32("opcode", 0), B_ENTRY_REMOVED);
	EXPECT_EQ(removed.GetInt64("node", 0), int64(InodeOf(fBoot.Host("yesterdays"))));
	EXPECT_EQ(recorder->Messages().size(), 1u);
}


TEST_F(QueryTest, MoveBetweenVolumesLeavesOneQueryAndJoinsTheOther)
{
	const std::string second = fBoot.Root() + "/second";
	ASSERT_EQ(mkdir(second.c_str(), 0755), 0);
	setenv("HOLLISK_VOLUMES", second.c_str(), 1);
	platform::ResetStorageForTesting();
	const std::vector<platform::VolumeInfo> volumes = platform::QueryVolumes();
	ASSERT_EQ(volumes.size(), 2u);
	const dev_t otherDevice = volumes[1].device;

	WriteFile(fBoot.Host("travel.txt"));
	ScopedRecorder here, there;
	BVolume boot(platform::kBootDevice), other(otherDevice);
	BQuery onBoot, onOther;
	for (auto [query, volume, target] : {std::tuple(&onBoot, &boot, here.Get()),
			std::tuple(&onOther, &other, there.Get())}) {
		query->SetVolume(volume);
		query->SetPredicate("name==\"*.txt\"");
		query->SetTarget(BMessenger(target));
		ASSERT_EQ(query->Fetch(), B_OK);
		EXPECT_EQ(query->CountEntries(), query == &onBoot ? 1 : 0);
	}
	ASSERT_EQ(rename(fBoot.Host("travel.txt").c_str(), (second + "/arrived.txt").c_str()), 0);
	ASSERT_EVENTUALLY(here->Count() == 1 && there->Count() == 1);
	EXPECT_EQ(here->Messages()[0].GetInt32("opcode", 0), B_ENTRY_REMOVED);
	const BMessage arrived = there->Messages()[0];
	EXPECT_EQ(arrived.GetInt32("opcode", 0), B_ENTRY_CREATED);
	EXPECT_EQ(arrived.GetInt32("device", -1), int32(otherDevice));
	EXPECT_STREQ(arrived.FindString("name"), "arrived.txt");
}


TEST_F(QueryTest, DeletedQuerySendsNothingMore)
{
	ScopedRecorder first, second;
	BVolume volume(platform::kBootDevice);
	auto doomed = std::make_unique<BQuery>();
	doomed->SetVolume(&volume);
	doomed->SetPredicate("name==\"*.log\"");
	doomed->SetTarget(BMessenger(first.Get()));
	ASSERT_EQ(doomed->Fetch(), B_OK);
	BQuery witness;
	witness.SetVolume(&volume);
	witness.SetPredicate("name==\"*.log\"");
	witness.SetTarget(BMessenger(second.Get()));
	ASSERT_EQ(witness.Fetch(), B_OK);
	EXPECT_EQ(doomed->CountEntries() + witness.CountEntries(), 0);

	WriteFile(fBoot.Host("one.log"));
	ASSERT_EVENTUALLY(first->Count() == 1 && second->Count() == 1);
	doomed.reset();
	for (int i = 0; i < 50; i++)
		WriteFile(fBoot.Host("more" + std::to_string(i) + ".log"));
	ASSERT_EVENTUALLY(second->Count() == 51);
	// The witness saw every change after the deletion, so would have the
	// deleted query; its target's queue drained before the witness's did.
	ASSERT_EVENTUALLY(!first->IsMessageWaiting());
	EXPECT_EQ(first->Count(), 1u);
}


TEST_F(QueryTest, QueueOverflowEndsWithEveryLiveSetExact)
{
	// A small host queue makes the overflow certain when this case runs in
	// its own process; the limit is read when the service starts. Lowered
	// only for the moment the service makes its instance, since the limit
	// is the whole machine's.
	{
		const testsupport::LoweredInotifyQueue lowered(1024);
		platform::IndexService::Default();
	}

	MakeTree(fBoot, 200, 5);
	const std::vector<OraclePredicate> predicates = LivePredicates();
	auto sets = StartLiveQueries(predicates, ReadReference(fBoot.Host()));

	const uint64 overflowsBefore = platform::IndexService::Default().Overflows();
	// Several writers at once outrun the one reader.
	std::vector<std::thread> writers;
	for (int writer = 0; writer < 8; writer++) {
		writers.emplace_back([&, writer] {
			for (int folder = writer; folder < 20; folder += 8) {
				const std::string path = fBoot.Host("bulk" + std::to_string(folder));
				mkdir(path.c_str(), 0755);
				for (int i = 0; i < 5000; i++) {
					const std::string file = path + "/" + (i % 3 == 0 ? "alpha" : "f")
						+ std::to_string(i) + (i % 2 ? ".txt" : "");
					::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0644));
					if (i % 5 == 0)
						setxattr(file.c_str(), "user.Test:tag", "red", 3, 0);
				}
			}
		});
	}
	for (std::thread& writer : writers)
		writer.join();
	EXPECT_TRUE(testsupport::Eventually([&] { return bool(LiveSetsAreExact(fBoot, sets)); },
		"every live set exact", kOverflowPatience)) << LiveSetsAreExact(fBoot, sets).message();

	// Then a burst of every other kind of change, overflowing again: what
	// the lost events said is found by the walk that follows.
	const uint64 overflowsBetween = platform::IndexService::Default().Overflows();
	writers.clear();
	for (int writer = 0; writer < 8; writer++) {
		writers.emplace_back([&, writer] {
			for (int folder = writer; folder < 20; folder += 8) {
				const std::string path = fBoot.Host("bulk" + std::to_string(folder));
				const std::string next = fBoot.Host("bulk" + std::to_string((folder + 1) % 20));
				for (int i = 0; i < 5000; i++) {
					const std::string leaf = std::string(i % 3 == 0 ? "alpha" : "f")
						+ std::to_string(i) + (i % 2 ? ".txt" : "");
					const std::string file = path + "/" + leaf;
					switch (i % 5) {
						case 0: (void)rename(file.c_str(), (path + "/beta" + leaf).c_str()); break;
						case 1: (void)unlink(file.c_str()); break;
						case 2: (void)setxattr(file.c_str(), "user.Test:tag", "blue", 4, 0); break;
						case 3: (void)rename(file.c_str(), (next + "/moved" + leaf).c_str()); break;
						case 4: (void)removexattr(file.c_str(), "user.Test:tag"); break;
					}
				}
			}
		});
	}
	for (std::thread& writer : writers)
		writer.join();
	EXPECT_TRUE(testsupport::Eventually([&] { return bool(LiveSetsAreExact(fBoot, sets)); },
		"every live set exact after the second burst", kOverflowPatience))
		<< LiveSetsAreExact(fBoot, sets).message();
	RecordProperty("overflows", int(platform::IndexService::Default().Overflows() - overflowsBefore));
	EXPECT_GT(platform::IndexService::Default().Overflows(), overflowsBetween);
}

}	// namespace
