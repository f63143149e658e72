#include <GuiApplication.h>

#include <FontPrivate.h>
#include <ProcessExitPrivate.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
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


// Whether a display is named at all; connecting to it is left to Qt, once.
bool
DisplayNamed()
{
	const char* wayland = getenv("WAYLAND_DISPLAY");
	const char* display = getenv("DISPLAY");
	return (wayland != nullptr && wayland[0] != '\0')
		|| (display != nullptr && display[0] != '\0');
}


// Where nothing needs to be seen, a display that does not answer means Qt's
// offscreen platform, so look before Qt tries.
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


constexpr char kNoDisplay[] = "Hollisk needs a graphical display, and none is reachable "
	"(DISPLAY / WAYLAND_DISPLAY unset or not answering).\n"
	"Run it inside a desktop session, or set QT_QPA_PLATFORM=offscreen to run it unseen.\n";


[[noreturn]] void
ExitForWantOfDisplay()
{
	fputs(kNoDisplay, stderr);
	exit(1);
}


QtMessageHandler sHandlerBeforeConnecting = nullptr;


// Qt gives up with a fatal message, and aborts, when it cannot connect to
// the display (gone since it was named, or never there). While the
// application is being made that is reported like having no display at all.
// Only the host's _exit is safe here: Qt is half made.
void
ReportFailedConnection(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
	if (type != QtFatalMsg) {
		if (sHandlerBeforeConnecting != nullptr)
			sHandlerBeforeConnecting(type, context, text);
		else
			fprintf(stderr, "%s\n", qPrintable(text));
		return;
	}
	fputs(kNoDisplay, stderr);
	fflush(nullptr);
	_exit(1);
}


void
IgnoreSignal(int)
{
}


// A write to a display connection that broke (the server died, even while
// Qt was still connecting) raises SIGPIPE, which would end the process before
// Qt or we could say a word. With a handler that does nothing the write just
// fails and Qt sees the broken connection. A handler rather than SIG_IGN:
// programs the process starts get the default back as they begin. A
// program's own choice is left alone.
void
SurviveBrokenConnections()
{
	struct sigaction current;
	if (sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
		return;
	struct sigaction action{};
	action.sa_handler = IgnoreSignal;
	sigemptyset(&action.sa_mask);
	action.sa_flags = SA_RESTART;
	sigaction(SIGPIPE, &action, nullptr);
}


void
MakeApplication(GuiApplicationFactory create)
{
	SurviveBrokenConnections();
	sHandlerBeforeConnecting = qInstallMessageHandler(ReportFailedConnection);
	// Deliberately never deleted: threads may measure text until the
	// process ends.
	if (create != nullptr)
		create(sArgc, sArgv);
	else
		new QGuiApplication(sArgc, sArgv);
	qInstallMessageHandler(sHandlerBeforeConnecting);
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
		if (platformName == nullptr || platformName[0] == '\0') {
			if (mode == GuiMode::kNeedsDisplay && !DisplayNamed())
				ExitForWantOfDisplay();
			if (mode == GuiMode::kOffscreenIfNoDisplay && !DisplayReachable())
				setenv("QT_QPA_PLATFORM", "offscreen", 1);
		}
		if (getenv("XDG_RUNTIME_DIR") == nullptr) {
			// Qt warns without one; a private folder of our own will do.
			std::string folder = "/tmp/hollisk-runtime-" + std::to_string(getuid());
			mkdir(folder.c_str(), 0700);
			setenv("XDG_RUNTIME_DIR", folder.c_str(), 0);
		}
		MakeApplication(create);
	} else if (!IsMainThread()) {
		// The main thread's call already did the rest.
		return B_OK;
	}
	QGuiApplication::setQuitOnLastWindowClosed(false);
	LoadBuiltInFonts();
	// Qt's font statics exist now: the exit handler, registered again,
	// waits for the threads before they go.
	static std::once_flag exitHandler;
	std::call_once(exitHandler, [] { ReinstallExitHandler(); });
	return B_OK;
}

}	// namespace platform
