// Desktop entries' icons: the Icon key, read through DesktopEntry, resolved
// against the theme or read from the file it names.

#include "DesktopIconPrivate.h"

#include "DesktopEntryPrivate.h"
#include "IconRendererPrivate.h"
#include "IconThemePrivate.h"

#include <cerrno>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view kDesktopSuffix = ".desktop";


// The whole content of a picture file, or false. Opened without blocking
// and checked once open, so that what is read is the regular file that was
// checked, never a FIFO or a device put in its place.
bool
ReadPicture(const std::string& hostPath, std::string* data)
{
	int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
	if (fd < 0)
		return false;
	struct stat info;
	bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0
		&& size_t(info.st_size) <= DesktopIconFinder::kMaxPictureSize;
	if (ok) {
		data->resize(size_t(info.st_size));
		size_t done = 0;
		while (done < data->size()) {
			ssize_t got = read(fd, data->data() + done, data->size() - done);
			if (got < 0 && errno == EINTR)
				continue;
			if (got <= 0)
				break;
			done += size_t(got);
		}
		// A file that shrank while read draws what it still held.
		data->resize(done);
		ok = done > 0;
	}
	close(fd);
	return ok;
}

}	// namespace


bool
DesktopIconFinder::IsDesktopEntry(const std::string& hostPath)
{
	return hostPath.size() > kDesktopSuffix.size()
		&& std::string_view(hostPath).substr(hostPath.size() - kDesktopSuffix.size())
			== kDesktopSuffix;
}


bool
DesktopIconFinder::Find(const std::string& hostPath, uint32 size, DesktopIcon* icon)
{
	if (size == 0 || icon == nullptr)
		return false;
	DesktopEntry entry;
	if (entry.SetToFile(hostPath) != B_OK)
		return false;
	std::string value = entry.LocalizedValue("Icon", DesktopEntry::MessageLocale());
	if (value.empty())
		return false;

	if (value[0] == '/') {
		std::string data;
		if (!ReadPicture(value, &data))
			return false;
		icon->image = IconRenderer::RenderPicture(data.data(), data.size(), size);
		return !icon->image.isNull();
	}
	// Anything else is a theme name; one that looks like a path leads nowhere.
	icon->themeFile = IconTheme::Default().FindNamed(value, size);
	return !icon->themeFile.empty();
}

}	// namespace platform
