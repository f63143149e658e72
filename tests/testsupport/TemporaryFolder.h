// A fresh folder for one test, removed with everything in it when the test
// ends: folders the test made unreadable and trees deeper than any path the
// host takes included.
#pragma once

#include <string>

namespace testsupport {

class TemporaryFolder {
public:
	// base: where to make it; by default the host's temporary folder, or
	// /var/tmp when that is in memory (tmpfs may lack user attributes or
	// take other sizes of them than a disk).
	explicit TemporaryFolder(const std::string& base = DefaultBase());
	~TemporaryFolder();
	TemporaryFolder(const TemporaryFolder&) = delete;
	TemporaryFolder& operator=(const TemporaryFolder&) = delete;

	// Canonical, so that it compares equal to paths the platform reports.
	const std::string& Path() const { return fPath; }

	static std::string DefaultBase();

private:
	std::string fPath;
	bool fMade = false;
};

}	// namespace testsupport
