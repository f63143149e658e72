// The saved query file: its predicate, the volumes it runs on (with the
// volume match score against real mounted volumes) and the result view's
// reading of it at construction.
#include "BrowserTestSupport.h"

#include <testsupport/ScopedVariables.h>
#include <testsupport/TemporaryBoot.h>
#include <testsupport/TemporaryFolder.h>

#include <Directory.h>
#include <Entry.h>
#include <Message.h>
#include <MimeType.h>
#include <QueryColumnListView.h>
#include <Volume.h>
#include <VolumeMatch.h>
#include <VolumeRoster.h>
#include <fs_info.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace browser_test;

namespace {

constexpr const char* kQuery = "/boot/home/query";

entry_ref
RefFor(const char* path)
{
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path(path, &ref), B_OK) << path;
	return ref;
}


// What a mounted volume says about itself, as a stored entry would hold it.
StoredVolume
FactsOf(const BVolume& volume)
{
	StoredVolume facts;
	BDirectory root;
	time_t created = 0;
	EXPECT_EQ(volume.GetRootDirectory(&root), B_OK);
	EXPECT_EQ(root.GetCreationTime(&created), B_OK);
	facts.creationDate = int32(created);
	facts.capacity = volume.Capacity();
	fs_info info;
	EXPECT_EQ(fs_stat_dev(volume.Device(), &info), B_OK);
	facts.deviceName = info.device_name;
	facts.volumeName = info.volume_name;
	facts.fshName = info.fsh_name;
	return facts;
}


void
AddEntry(BMessage* message, const StoredVolume& entry, bool withNames = true)
{
	message->AddInt32("creationDate", entry.creationDate);
	message->AddInt64("capacity", entry.capacity);
	if (withNames) {
		message->AddString("deviceName", entry.deviceName);
		message->AddString("volumeName", entry.volumeName);
		message->AddString("fshName", entry.fshName);
	}
}


std::vector<dev_t>
Devices(const std::vector<BVolume>& volumes)
{
	std::vector<dev_t> devices;
	for (const BVolume& each : volumes)
		devices.push_back(each.Device());
	return devices;
}


// A boot volume on the disk and a second query volume on a RAM disk, which
// is not persistent.
class SavedQuery : public ::testing::Test {
protected:
	SavedQuery()
		:
		fRamDisk("/dev/shm"),
		fBoot({fRamDisk.Path()})
	{
	}

	void SetUp() override
	{
		BVolumeRoster roster;
		BVolume volume;
		while (roster.GetNextVolume(&volume) == B_OK) {
			if (volume.IsPersistent())
				fDisk = volume;
			else
				fRam = volume;
		}
		ASSERT_EQ(fDisk.InitCheck(), B_OK);
		ASSERT_EQ(fRam.InitCheck(), B_OK) << "the RAM disk volume is missing";
		ASSERT_TRUE(fRam.KnowsQuery());
	}

	std::vector<dev_t> VolumesFor(const BMessage* stored, status_t* status = nullptr)
	{
		MakeSavedQuery(fBoot, kQuery, "name == \"*\"", stored);
		entry_ref ref = RefFor(kQuery);
		std::vector<BVolume> volumes;
		status_t result = QueryColumnListView::ExtractVolumes(&ref, &volumes);
		if (status != nullptr)
			*status = result;
		return Devices(volumes);
	}

	testsupport::TemporaryFolder fRamDisk;
	testsupport::TemporaryBoot fBoot;
	BVolume fDisk;
	BVolume fRam;
};


TEST(VolumeMatchScore, EachAgreementAddsItsOwnWeight)
{
	fs_info info = {};
	strcpy(info.device_name, "/dev/sda1");
	strcpy(info.volume_name, "Data");
	strcpy(info.fsh_name, "bfs");
	StoredVolume stored;
	stored.creationDate = 1000;
	stored.capacity = 5000;
	stored.deviceName = "/dev/sda1";
	stored.volumeName = "Data";
	stored.fshName = "bfs";

	EXPECT_EQ(VolumeMatchScore(stored, 1000, 5000, info), 15);
	EXPECT_EQ(VolumeMatchScore(stored, 1001, 5000, info), 10);
	EXPECT_EQ(VolumeMatchScore(stored, 1000, 5001, info), 11);
	stored.deviceName = "/dev/sda2";
	EXPECT_EQ(VolumeMatchScore(stored, 1000, 5000, info), 12);
	stored.volumeName = "data";		// case counts
	EXPECT_EQ(VolumeMatchScore(stored, 1000, 5000, info), 10);
	stored.fshName = "bfs ";
	EXPECT_EQ(VolumeMatchScore(stored, 1000, 5000, info), 9);
	EXPECT_EQ(VolumeMatchScore(stored, 1001, 5001, info), 0);
}


TEST_F(SavedQuery, EveryCombinationOfAgreementsMatchesOnlyAboveEight)
{
	const StoredVolume disk = FactsOf(fDisk);
	const StoredVolume ram = FactsOf(fRam);
	const int32 weights[] = {5, 4, 3, 2, 1};
	for (int mask = 0; mask < 32; mask++) {
		StoredVolume entry = disk;
		// A field that is not to agree gets a value no mounted volume has.
		if ((mask & 1) == 0)
			entry.creationDate = 7;
		if ((mask & 2) == 0)
			entry.capacity = 12345;
		if ((mask & 4) == 0)
			entry.deviceName = "no device";
		if ((mask & 8) == 0)
			entry.volumeName = "no volume";
		if ((mask & 16) == 0)
			entry.fshName = "no fs";
		int32 expected = 0;
		for (int bit = 0; bit < 5; bit++)
			expected += (mask & (1 << bit)) != 0 ? weights[bit] : 0;

		BMessage stored;
		AddEntry(&stored, entry);
		std::vector<dev_t> wanted;
		if (expected > 8)
			wanted.push_back(fDisk.Device());
		EXPECT_EQ(VolumesFor(&stored), wanted) << "agreement mask " << mask
			<< ", score " << expected;
	}
	// A RAM disk changes with every start: even a full agreement never
	// names it.
	ASSERT_NE(ram.creationDate, 7);
	BMessage stored;
	AddEntry(&stored, ram);
	EXPECT_EQ(VolumesFor(&stored), std::vector<dev_t>());
	BMessage simple;
	AddEntry(&simple, ram, false);
	EXPECT_EQ(VolumesFor(&simple), std::vector<dev_t>());
}


TEST_F(SavedQuery, WithoutStoredVolumesEveryQueryVolumeIsSearchedPersistentOrNot)
{
	EXPECT_EQ(VolumesFor(nullptr), (std::vector<dev_t>{fDisk.Device(), fRam.Device()}));
}


TEST_F(SavedQuery, SimpleMatchDecidesWhenAnyNameIsMissing)
{
	StoredVolume disk = FactsOf(fDisk);
	// The device name is there but wrong, the handler name missing: only
	// the creation date and the capacity count, and both agree.
	BMessage stored;
	stored.AddInt32("creationDate", disk.creationDate);
	stored.AddInt64("capacity", disk.capacity);
	stored.AddString("deviceName", "some other device");
	stored.AddString("volumeName", disk.volumeName);
	EXPECT_EQ(VolumesFor(&stored), std::vector<dev_t>{fDisk.Device()});

	// With the capacity off, all the names in the world do not help.
	BMessage resized;
	resized.AddInt32("creationDate", disk.creationDate);
	resized.AddInt64("capacity", disk.capacity + 1);
	resized.AddString("deviceName", disk.deviceName);
	resized.AddString("volumeName", disk.volumeName);
	EXPECT_EQ(VolumesFor(&resized), std::vector<dev_t>());
}


TEST_F(SavedQuery, TwoEntriesMatchingOneVolumeAppendItTwice)
{
	StoredVolume disk = FactsOf(fDisk);
	BMessage stored;
	AddEntry(&stored, disk);
	StoredVolume renamed = disk;
	renamed.volumeName = "renamed";
	AddEntry(&stored, renamed);
	EXPECT_EQ(VolumesFor(&stored), (std::vector<dev_t>{fDisk.Device(), fDisk.Device()}));
}


TEST_F(SavedQuery, CreationDateWithoutCapacityStopsWithAnErrorKeepingEarlierVolumes)
{
	StoredVolume disk = FactsOf(fDisk);
	BMessage stored;
	// Entry 0 whole, entry 1 without a capacity, entry 2 whole again.
	AddEntry(&stored, disk);
	stored.AddInt32("creationDate", disk.creationDate);
	stored.AddInt32("creationDate", disk.creationDate);
	status_t status = B_OK;
	EXPECT_EQ(VolumesFor(&stored, &status), std::vector<dev_t>{fDisk.Device()});
	EXPECT_EQ(status, B_ERROR);
}


TEST_F(SavedQuery, UnreadableVolumeMessageSearchesNothing)
{
	MakeSavedQuery(fBoot, kQuery);
	WriteBytes(kQuery, "_trk/qryvol1", "certainly not a flattened message", B_MESSAGE_TYPE);
	entry_ref ref = RefFor(kQuery);
	std::vector<BVolume> volumes;
	EXPECT_EQ(QueryColumnListView::ExtractVolumes(&ref, &volumes), B_OK);
	EXPECT_TRUE(volumes.empty());
}


TEST_F(SavedQuery, PredicateBufferAndLengthContract)
{
	MakeSavedQuery(fBoot, kQuery, "size > 10");
	entry_ref ref = RefFor(kQuery);

	// An earlier buffer is released first (the leak checker sees it if not).
	char* predicate = static_cast<char*>(malloc(8));
	int32 length = -1;
	EXPECT_EQ(QueryColumnListView::ExtractPredicate(&ref, &predicate, &length), B_OK);
	ASSERT_NE(predicate, nullptr);
	EXPECT_EQ(length, 10);
	EXPECT_EQ(std::string(predicate, size_t(length)), WithNul("size > 10"));

	// Without a length pointer the buffer still comes, but the answer is no.
	EXPECT_EQ(QueryColumnListView::ExtractPredicate(&ref, &predicate, nullptr), B_ERROR);
	EXPECT_NE(predicate, nullptr);
	free(predicate);
	predicate = nullptr;

	BNode(kQuery).RemoveAttr("_trk/qrystr");
	length = -3;
	EXPECT_EQ(QueryColumnListView::ExtractPredicate(&ref, &predicate, &length), B_ERROR);
	EXPECT_EQ(predicate, nullptr);
	EXPECT_EQ(length, -3);

	WriteBytes(kQuery, "_trk/qrystr", "");
	EXPECT_EQ(QueryColumnListView::ExtractPredicate(&ref, &predicate, &length), B_OK);
	EXPECT_EQ(length, 0);
	free(predicate);
}


// What the result view takes as its predicate for each stored form.
TEST_F(SavedQuery, ViewTakesThePredicateUpToItsNulAndNeverBeyondItsBytes)
{
	struct Case {
		const char* what;
		bool present;
		std::string bytes;
		const char* expected;
	} cases[] = {
		{"with its NUL", true, WithNul("name == \"a*\""), "name == \"a*\""},
		{"without a NUL", true, "name == \"a*\"", "name == \"a*\""},
		{"with bytes after the NUL", true, std::string("size > 1\0junk", 13), "size > 1"},
		{"empty", true, "", ""},
		{"missing", false, "", ""},
	};
	for (const Case& each : cases) {
		MakeSavedQuery(fBoot, kQuery);
		if (each.present)
			WriteBytes(kQuery, "_trk/qrystr", each.bytes);
		else
			BNode(kQuery).RemoveAttr("_trk/qrystr");
		auto view = std::make_unique<QueryColumnListView>(BRect(0, 0, 99, 99), kQuery,
			B_FOLLOW_ALL_SIDES, B_WILL_DRAW, RefFor(kQuery), new BMessage(FourCC("qw02")),
			new BMessenger(), B_FANCY_BORDER, true);
		EXPECT_STREQ(view->Predicate().String(), each.expected) << each.what;
		EXPECT_STREQ(view->Name(), "query");
		// The volumes are read at once too.
		EXPECT_EQ(Devices(view->Volumes()),
			(std::vector<dev_t>{fDisk.Device(), fRam.Device()})) << each.what;
	}
}


TEST_F(SavedQuery, TypeOfAMatchComesBackNulTerminatedOrNotAtAll)
{
	struct Case {
		const char* what;
		bool present;
		std::string bytes;
		const char* expected;
	} cases[] = {
		{"with its NUL", true, WithNul("text/plain"), "text/plain"},
		{"without a NUL", true, "text/plain", "text/plain"},
		{"empty", true, "", nullptr},
		{"missing", false, "", nullptr},
	};
	for (const Case& each : cases) {
		MakeFile(fBoot.Host("/boot/home/match"));
		BNode("/boot/home/match").RemoveAttr("BEOS:TYPE");
		if (each.present)
			WriteBytes("/boot/home/match", "BEOS:TYPE", each.bytes);
		entry_ref ref = RefFor("/boot/home/match");
		char* type = QueryColumnListView::MIMETypeFor(&ref);
		if (each.expected == nullptr)
			EXPECT_EQ(type, nullptr) << each.what;
		else {
			ASSERT_NE(type, nullptr) << each.what;
			EXPECT_STREQ(type, each.expected) << each.what;
		}
		free(type);
	}
}


// One case only: the description table is filled once per process.
TEST_F(SavedQuery, QueryTypeIsFoundByItsDescriptionTheLaterTypeWinning)
{
	ASSERT_EQ(BMimeType("text/x-email").SetShortDescription("E-mail"), B_OK);
	ASSERT_EQ(BMimeType("text/x-mail-old").SetShortDescription("E-mail"), B_OK);
	ASSERT_EQ(BMimeType("audio/x-song").SetShortDescription("Song"), B_OK);

	struct Case {
		const char* description;
		const char* expected;
	} cases[] = {
		// Installed types come sorted: text/x-mail-old after text/x-email.
		{"E-mail", "text/x-mail-old"},
		{"Song", "audio/x-song"},
		{"Nothing like it", nullptr},
	};
	for (const Case& each : cases) {
		MakeSavedQuery(fBoot, kQuery);
		WriteBytes(kQuery, "_trk/qryinitmime", WithNul(each.description));
		QueryColumnListView view(BRect(0, 0, 99, 99), kQuery, B_FOLLOW_ALL_SIDES,
			B_WILL_DRAW, RefFor(kQuery), new BMessage(FourCC("qw02")), new BMessenger(),
			B_FANCY_BORDER, true);
		const char* type = view.MIMEType();
		if (each.expected == nullptr)
			EXPECT_EQ(type, nullptr) << each.description;
		else
			EXPECT_STREQ(type, each.expected) << each.description;
	}
}


// A query saved for the home folder as a volume, with the boot folder inside
// it, finds that volume again once the volumes are numbered otherwise (as
// after a reboot, or another order of HOLLISK_VOLUMES), and not the boot
// volume, which shares its file system.
TEST(SavedQueryVolumes, AQueryForTheVolumeHoldingTheBootFolderFindsItAgainRenumbered)
{
	testsupport::TemporaryFolder top;
	const std::string home = top.Path() + "/home";
	ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
	// A home folder is older than the boot folder made in it: their
	// creation times, in seconds, tell them apart. The file system's clock
	// is read at its own ticks, behind time() by up to one: a probe made
	// now shows when its second has come.
	struct stat homeStat = {};
	ASSERT_EQ(stat(home.c_str(), &homeStat), 0);
	const std::string probe = top.Path() + "/probe";
	for (struct stat probeStat = homeStat; probeStat.st_ctime == homeStat.st_ctime;) {
		usleep(20000);
		MakeFile(probe);
		ASSERT_EQ(stat(probe.c_str(), &probeStat), 0);
		unlink(probe.c_str());
	}
	const std::string bootFolder = home + "/.local/share/hollisk/boot";
	const std::string other = top.Path() + "/other";
	MakeFolders(bootFolder + "/home");
	MakeFolders(other);

	testsupport::ScopedVariables variables;
	variables.Set("HOLLISK_BOOT", bootFolder);
	variables.Set("HOLLISK_VOLUMES", home);
	platform::ResetStorageForTesting();
	BVolume homeVolume(2);
	ASSERT_EQ(homeVolume.InitCheck(), B_OK);
	BMessage stored;
	AddEntry(&stored, FactsOf(homeVolume));
	MakeFile(bootFolder + "/home/query");
	ssize_t size = stored.FlattenedSize();
	std::string flat(size_t(size), '\0');
	ASSERT_EQ(stored.Flatten(flat.data(), size), B_OK);
	WriteBytes(kQuery, "_trk/qryvol1", flat, B_MESSAGE_TYPE);

	variables.Set("HOLLISK_VOLUMES", other + ":" + home);
	platform::ResetStorageForTesting();
	entry_ref ref = RefFor(kQuery);
	std::vector<BVolume> volumes;
	ASSERT_EQ(QueryColumnListView::ExtractVolumes(&ref, &volumes), B_OK);
	EXPECT_EQ(Devices(volumes), std::vector<dev_t>{3});
}

}	// namespace
