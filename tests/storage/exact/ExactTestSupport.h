// The fixture of the exactness tests: a temporary boot volume with a folder
// beside it on the same file system (outside the volume), live sets of the
// watched predicates, a crowd of files to move in when the next changes
// must reach the index in one batch, and waiting, with a deadline, for the
// live sets, a fresh fetch and the host to agree.
#pragma once

#include "../HostFiles.h"
#include "EntrySets.h"
#include "LiveSet.h"
#include "WatchedPredicates.h"

#include <testsupport/TemporaryBoot.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace exacttest {

// Long enough for the index to catch up after the crowd, short enough that
// a wrong index fails in seconds rather than hanging.
#ifdef HOLLISK_SANITIZED
constexpr auto kSettle = std::chrono::seconds(20);
#else
constexpr auto kSettle = std::chrono::seconds(5);
#endif

constexpr int kCrowdFiles = 20000;

// WaitUntilExact as a test's assertion.
inline ::testing::AssertionResult
WaitExact(const std::string& root, LiveSets& sets, std::chrono::milliseconds deadline,
	std::chrono::duration<double>* waited = nullptr)
{
	std::chrono::duration<double> took{};
	std::string difference;
	const bool exact = WaitUntilExact(root, sets, deadline, &took, &difference);
	if (waited != nullptr)
		*waited = took;
	if (exact)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "not exact after "
		<< int64(took.count() * 1000) << " ms:\n" << difference;
}


class ExactTest : public ::testing::Test {
protected:
	ExactTest()
		:
		fOutside(fBoot.Root() + "/outside")
	{
	}

	~ExactTest() override
	{
		fSets.clear();
	}

	void SetUp() override
	{
		if (!fBoot.HasAttributes())
			GTEST_SKIP() << "no user attributes on " << fBoot.Host();
		ASSERT_EQ(mkdir(fOutside.c_str(), 0755), 0) << fOutside;
	}

	std::string Host(const std::string& relative) const { return fBoot.Host(relative); }
	std::string Outside(const std::string& relative) const { return fOutside + "/" + relative; }

	// Starts live sets of the predicates on the volume as it is now.
	void Watch(std::vector<OraclePredicate> predicates)
	{
		for (OraclePredicate& predicate : predicates) {
			fSets.push_back(std::make_unique<LiveSet>(predicate));
			ASSERT_EQ(fSets.back()->Status(), B_OK) << predicate.text;
		}
	}

	// A folder of kCrowdFiles empty files outside the volume, made before
	// the changes it is to hurry.
	void MakeCrowd(const std::string& name)
	{
		const std::string folder = Outside(name);
		ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
		const int dir = ::open(folder.c_str(), O_DIRECTORY | O_RDONLY);
		ASSERT_GE(dir, 0);
		for (int i = 0; i < kCrowdFiles; i++) {
			const std::string leaf = "n" + std::to_string(i);
			const int fd = ::openat(dir, leaf.c_str(), O_CREAT | O_WRONLY, 0644);
			if (fd < 0) {
				ADD_FAILURE() << "cannot make " << folder << "/" << leaf;
				break;
			}
			::close(fd);
		}
		::close(dir);
	}

	// Moves the crowd into the volume: the index walks it while the changes
	// made right after queue up, and then reads them as one batch.
	void MoveCrowdIn(const std::string& name)
	{
		ASSERT_EQ(rename(Outside(name).c_str(), Host(name).c_str()), 0);
	}

	::testing::AssertionResult Exact()
	{
		return WaitExact(fBoot.Host(), fSets,
			std::chrono::duration_cast<std::chrono::milliseconds>(kSettle));
	}

	testsupport::TemporaryBoot fBoot;
	std::string fOutside;
	LiveSets fSets;
};


// Raw calls for the sequences that must follow each other at once.
inline bool
Touch(const std::string& path, size_t size = 0)
{
	const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
	if (fd < 0)
		return false;
	const std::string data(size, 'd');
	const bool written = ::write(fd, data.data(), data.size()) == ssize_t(data.size());
	::close(fd);
	return written;
}


inline bool
TagRed(const std::string& path)
{
	return setxattr(path.c_str(), "user.tag", "red", 3, 0) == 0;
}

}	// namespace exacttest
