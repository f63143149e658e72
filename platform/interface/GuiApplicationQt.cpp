#include <GuiApplicationPrivate.h>

#include <FontPrivate.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

int sArgc = 1;
char sArgv0[] = "hollisk";
char* sArgv[] = {sArgv0, nullptr};


bool
IsMainThread()
{
	return gettid() == getpid();
}


bool
CanConnect(const std::string& socketPath)
{
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return false;
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	if (socketPath.size() >= sizeof(address.sun_path)) {
		close(fd);
		return false;
	}
	memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
	bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
	close(fd);
	return connected;
}


// Qt aborts when it cannot reach the display it was told about, so look first.
bool
DisplayReachable()
{
	const char* wayland = getenv("WAYLAND_DISPLAY");
	if (wayland != nullptr && wayland[0] != '\0') {
		std::string path = wayland;
		if (path[0] != '/') {
			const char* runtime = getenv("XDG_RUNTIME_DIR");
			path = std::string(runtime != nullptr ? runtime : "/run/user") + "/" + path;
		}
		if (CanConnect(path))
			return true;
	}
	const char* display = getenv("DISPLAY");
	if (display == nullptr || display[0] == '\0')
		return false;
	if (display[0] != ':')
		return true;	// a remote or named display: let Qt try
	std::string number(display + 1);
	number = number.substr(0, number.find('.'));
	return CanConnect("/tmp/.X11-unix/X" + number);
}

}	// namespace


bool
HasGuiApplication()
{
	return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}


status_t
EnsureGuiApplication(GuiMode mode, GuiApplicationFactory create)
{
	if (!HasGuiApplication()) {
		if (!IsMainThread()) {
			fprintf(stderr, "platform::EnsureGuiApplication: must first be called on "
				"the main thread\n");
			return B_ERROR;
		}
		const char* platformName = getenv("QT_QPA_PLATFORM");
		if ((platformName == nullptr || platformName[0] == '\0') && !DisplayReachable()) {
			if (mode == GuiMode::kNeedsDisplay) {
				fprintf(stderr, "Hollisk needs a graphical display, and none is reachable "
					"(DISPLAY / WAYLAND_DISPLAY unset or not answering).\n"
					"Run it inside a desktop session, or set QT_QPA_PLATFORM=offscreen "
					"to run it unseen.\n");
				exit(1);
			}
			setenv("QT_QPA_PLATFORM", "offscreen", 1);
		}
		if (getenv("XDG_RUNTIME_DIR") == nullptr) {
			// Qt warns without one; a private folder of our own will do.
			std::string folder = "/tmp/hollisk-runtime-" + std::to_string(getuid());
			mkdir(folder.c_str(), 0700);
			setenv("XDG_RUNTIME_DIR", folder.c_str(), 0);
		}
		// Deliberately never deleted: threads may measure text until the
		// process ends.
		if (create != nullptr)
			create(sArgc, sArgv);
		else
			new QGuiApplication(sArgc, sArgv);
	} else if (!IsMainThread()) {
		// The main thread's call already did the rest.
		return B_OK;
	}
	QGuiApplication::setQuitOnLastWindowClosed(false);
	LoadBuiltInFonts();
	return B_OK;
}

}	// namespace platform
