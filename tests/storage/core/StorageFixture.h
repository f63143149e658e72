// A private boot volume per test: a fresh folder on a file system with real
// extended attributes, HOLLISK_BOOT pointing at it, the storage state reset.
#pragma once

#include <StorageTesting.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

class StorageFixture : public testing::Test {
protected:
	void SetUp() override
	{
		std::string base = TemporaryBase();
		std::string pattern = base + "/hollisk-storage-XXXXXX";
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		char* real = realpath(pattern.c_str(), nullptr);
		ASSERT_NE(real, nullptr);
		fRoot = real;
		free(real);
		fBoot = fRoot + "/boot";
		std::filesystem::create_directory(fBoot);
		setenv("HOLLISK_BOOT", fBoot.c_str(), 1);
		unsetenv("HOLLISK_VOLUMES");
		platform::ResetStorageForTesting();
	}

	void TearDown() override
	{
		std::error_code ignored;
		std::filesystem::remove_all(fRoot, ignored);
		unsetenv("HOLLISK_BOOT");
		unsetenv("HOLLISK_VOLUMES");
		platform::ResetStorageForTesting();
	}

	// Host path of a platform path below /boot.
	std::string Host(const std::string& platformPath) const
	{
		return fBoot + platformPath.substr(5);
	}

	static void WriteFile(const std::string& hostPath, const std::string& text = "")
	{
		FILE* file = fopen(hostPath.c_str(), "w");
		ASSERT_NE(file, nullptr) << hostPath;
		fputs(text.c_str(), file);
		fclose(file);
	}

	// tmpfs may lack user attributes or hold other sizes: prefer a disk.
	static std::string TemporaryBase()
	{
		const char* tmp = getenv("TMPDIR");
		std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
		struct statfs info;
		if (statfs(base.c_str(), &info) == 0 && info.f_type == TMPFS_MAGIC)
			base = "/var/tmp";
		return base;
	}

	std::string fRoot;	// host folder holding everything of the test
	std::string fBoot;	// host folder of /boot
};
