// End to end through a real X server: the demo application's window is
// clicked with xdotool and the screen, grabbed with ImageMagick's import,
// shows the view's reaction.
#include "XvfbServer.h"

#include <testsupport/Eventually.h>
#include <testsupport/TemporaryFolder.h>

#include <ChildProcess.h>
#include <OS.h>

#include <chrono>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using browser_e2e::ChildProcess;
using browser_e2e::RunProgram;
using display_test::FindProgram;
using display_test::OnDisplay;
using display_test::XvfbServer;

namespace {

namespace fs = std::filesystem;

constexpr bigtime_t kProgramTimeout = 20000000;


// Runs a command to its end; what it printed, or nothing on failure.
std::optional<std::string>
Capture(const std::vector<std::string>& arguments)
{
	std::string output;
	if (RunProgram(arguments, &output, kProgramTimeout) != 0)
		return std::nullopt;
	return output;
}

}	// namespace

TEST(NoDisplay, ApplicationSaysWhyAndExitsNonZeroInsteadOfAborting)
{
	std::string error;
	EXPECT_EQ(RunProgram({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
		"QT_QPA_PLATFORM", HOLLISK_CLICK_DEMO}, &error, kProgramTimeout), 1);
	EXPECT_NE(error.find("needs a graphical display"), std::string::npos) << error;
	EXPECT_NE(error.find("QT_QPA_PLATFORM=offscreen"), std::string::npos) << error;
}

TEST(XvfbEndToEnd, ClickThroughTheXServerTurnsTheViewRedOnScreen)
{
#if defined(__SANITIZE_THREAD__)
	// The window runs in a child process on Qt's X connection, whose threads
	// are not instrumented; under the load of the sanitized run its clicks
	// were lost now and then. The normal and AddressSanitizer runs cover it.
	GTEST_SKIP() << "runs in the normal and AddressSanitizer builds, not under ThreadSanitizer";
#endif
	std::optional<std::string> xdotool = FindProgram("xdotool");
	std::optional<std::string> import = FindProgram("import");
	if (!xdotool || !import)
		GTEST_SKIP() << "needs xdotool and ImageMagick's import (packages xdotool, "
			"imagemagick)";
	XvfbServer server;
	if (!server.Started())
		GTEST_SKIP() << server.Why();
	const std::string display = server.Display();

	ChildProcess demo(OnDisplay(display, {HOLLISK_CLICK_DEMO}));
	ASSERT_TRUE(demo.Started());

	const testsupport::TemporaryFolder shots;
	const std::string shot = shots.Path() + "/shot.png";
	// The pixel in the middle of the window's view, in screen coordinates.
	const int x = 40 + 100;
	const int y = 40 + 75;
	auto screenPixel = [&]() -> QColor {
		if (!Capture(OnDisplay(display, {*import, "-window", "root", "png:" + shot})))
			return QColor();
		QImage image(QString::fromStdString(shot));
		if (image.isNull() || x >= image.width() || y >= image.height())
			return QColor();
		return image.pixelColor(x, y);
	};
	auto waitForPixel = [&](QColor wanted,
			testsupport::Patience patience = testsupport::kPatience) {
		QColor seen;
		(void)testsupport::WaitUntil([&] {
			seen = screenPixel();
			return seen == wanted;
		}, patience);
		return seen;
	};

	EXPECT_EQ(waitForPixel(QColor(0, 0, 255)), QColor(0, 0, 255)) << "the window never showed";
	std::optional<std::string> found = Capture(OnDisplay(display, {*xdotool, "search",
		"--sync", "--name", "Hollisk click test"}));
	ASSERT_TRUE(found.has_value());
	std::string windowId = found->substr(0, found->find('\n'));
	ASSERT_FALSE(windowId.empty());
	// A press that reaches the server before it has finished mapping the
	// window (slow under the sanitizers) is not the view's to see; a user
	// would click again, and so does the test, a few times at most.
	QColor seen;
	for (int attempt = 0; attempt < 3 && seen != QColor(255, 0, 0); attempt++) {
		ASSERT_TRUE(Capture(OnDisplay(display, {*xdotool, "mousemove", "--window", windowId,
			"100", "75", "click", "1"})).has_value());
		seen = waitForPixel(QColor(255, 0, 0), std::chrono::seconds(5));
	}
	EXPECT_EQ(seen, QColor(255, 0, 0)) << "the clicks did not reach the view";

	demo.Stop();
}
