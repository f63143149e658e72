// A boot volume of the test's own: a fresh host folder that is /boot for the
// process (HOLLISK_BOOT), on a file system with real extended attributes,
// with any further query volumes (HOLLISK_VOLUMES); removed with everything
// in it, and the variables as they were, when the test ends.
#pragma once

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class TemporaryBoot {
public:
	// extraVolumes: host folders that are query volumes besides the boot one.
	explicit TemporaryBoot(const std::vector<std::string>& extraVolumes = {});
	~TemporaryBoot();
	TemporaryBoot(const TemporaryBoot&) = delete;
	TemporaryBoot& operator=(const TemporaryBoot&) = delete;

	// The host folder that is /boot.
	const std::string& Host() const { return fHost; }
	// The host path of a path on the volume, given as the platform names it
	// ("/boot/home/mail") or relative to the boot folder ("home/mail").
	std::string Host(const std::string& path) const;

	// The host folder holding the boot folder, on the same file system: for
	// what a test keeps beside the volume (a second volume, files to move
	// in); it goes with the volume.
	const std::string& Root() const { return fRoot.Path(); }

	// Whether the boot folder's file system keeps user attributes.
	bool HasAttributes() const { return fAttributes; }

private:
	TemporaryFolder fRoot;
	std::string fHost;
	bool fAttributes = false;
	std::optional<std::string> fFormerBoot;
	std::optional<std::string> fFormerVolumes;
};


// A test with a boot volume of its own and nothing more.
class BootTest : public ::testing::Test {
protected:
	TemporaryBoot fBoot;
};

}	// namespace testsupport
