#include "TemporaryBoot.h"

#include <StorageTesting.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr const char* kNowhere = "/proc/self/hollisk-no-boot";


std::optional<std::string>
Variable(const char* name)
{
	const char* value = getenv(name);
	return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}


void
Restore(const char* name, const std::optional<std::string>& value)
{
	if (value.has_value())
		setenv(name, value->c_str(), 1);
	else
		unsetenv(name);
}


bool
TakesUserAttributes(const std::string& folder)
{
	const std::string probe = folder + "/.attribute-probe";
	const int fd = open(probe.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
	if (fd < 0)
		return false;
	const bool taken = fsetxattr(fd, "user.probe", "1", 1, 0) == 0;
	close(fd);
	unlink(probe.c_str());
	return taken;
}

}	// namespace


TemporaryBoot::TemporaryBoot(const std::vector<std::string>& extraVolumes)
	:
	fHost(fRoot.Path() + "/boot"),
	fFormerBoot(Variable("HOLLISK_BOOT")),
	fFormerVolumes(Variable("HOLLISK_VOLUMES"))
{
	if (mkdir(fHost.c_str(), 0755) != 0) {
		ADD_FAILURE() << "cannot make the boot folder " << fHost;
		// Somewhere nothing can be made: what the test does then fails
		// rather than reaching the user's own boot folder.
		fHost = kNowhere;
	}
	fAttributes = TakesUserAttributes(fHost);
	setenv("HOLLISK_BOOT", fHost.c_str(), 1);
	std::string volumes;
	for (const std::string& each : extraVolumes)
		volumes += (volumes.empty() ? "" : ":") + each;
	if (volumes.empty())
		unsetenv("HOLLISK_VOLUMES");
	else
		setenv("HOLLISK_VOLUMES", volumes.c_str(), 1);
	platform::ResetStorageForTesting();
}


// The storage state is left pointing at the folder that is gone: the next
// boot volume starts afresh anyway, and rebuilding it now would make the
// user's own boot folder.
TemporaryBoot::~TemporaryBoot()
{
	Restore("HOLLISK_BOOT", fFormerBoot);
	Restore("HOLLISK_VOLUMES", fFormerVolumes);
}


std::string
TemporaryBoot::Host(const std::string& path) const
{
	if (path.empty())
		return fHost;
	if (path[0] != '/')
		return fHost + "/" + path;
	if (path == "/boot" || path.rfind("/boot/", 0) == 0)
		return fHost + path.substr(5);
	ADD_FAILURE() << path << " is not on the boot volume";
	return path;
}

}	// namespace testsupport
