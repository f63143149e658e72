// The real program, Hollisk, in a process of its own on the test's X
// server: its window shows the counts in red, and the close button, pressed
// the way a window manager presses it, ends the program with status -1
// after the window stored its groups' state.
#include "ChildProcess.h"
#include "HostLeaks.h"
#include "MailVolume.h"
#include "TestXServer.h"
#include "XWindows.h"

#include <testsupport/Eventually.h>
#include <testsupport/TemporaryBoot.h>
#include <testsupport/TemporaryFolder.h>

#include <BrowserTestSupport.h>

#include <Node.h>
#include <QueryWindow.h>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

using namespace browser_e2e;
using namespace browser_test;

namespace {

constexpr bigtime_t kTimeout = 60000000;


// Whether any pixel of the frame has the red of a count reported since the
// user last looked: pure red, or smoothed into the grey or white behind the
// text, so that green and blue stay equal. The query icon's oranges are
// far from that.
bool
ShowsRed(const QImage& screen, const QRect& frame)
{
	const QRect inside = frame.intersected(screen.rect());
	for (int y = inside.top(); y <= inside.bottom(); y++) {
		for (int x = inside.left(); x <= inside.right(); x++) {
			const QColor pixel = screen.pixelColor(x, y);
			if (pixel.red() > pixel.green() + 80 && std::abs(pixel.green() - pixel.blue()) <= 8)
				return true;
		}
	}
	return false;
}


class BrowserEndToEndProgram : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string why;
		if (!TestDisplay(&why))
			GTEST_SKIP() << why;
		if (!HaveInputTools())
			GTEST_SKIP() << "needs xdotool and ImageMagick's import (packages xdotool, "
				"imagemagick)";
		setenv("XDG_RUNTIME_DIR", fRuntime.Path().c_str(), 1);
		setenv("HOLLISK_OPENER", "true", 1);
		IgnoreHostLibraryLeaks();
		ASSERT_EQ(MakeMailVolume(fBoot), "");
	}

	// In a sanitized build the program checks for leaks as it exits, and
	// the host libraries' caches alone would change its exit status.
	void IgnoreHostLibraryLeaks()
	{
		const std::string path = fRuntime.Path() + "/leak-suppressions";
		std::ofstream(path) << HostLibraryLeaks();
		const char* options = getenv("LSAN_OPTIONS");
		std::string value = options != nullptr && options[0] != '\0'
			? std::string(options) + ":" : "";
		setenv("LSAN_OPTIONS", (value + "suppressions=" + path).c_str(), 1);
	}

	testsupport::TemporaryBoot fBoot;
	testsupport::TemporaryFolder fRuntime;
};

}	// namespace


TEST_F(BrowserEndToEndProgram, ShowsRedCountsAndItsCloseButtonEndsItWithStatusMinusOne)
{
	const std::string group = QueryPath("Mail");
	attr_info info;
	ASSERT_NE(BNode(group.c_str()).GetAttrInfo(kCollapseAttr, &info), B_OK);

	int output = memfd_create("hollisk-output", MFD_CLOEXEC);
	ASSERT_GE(output, 0);
	ChildProcess browser({Tool("Hollisk")}, output);
	ASSERT_TRUE(browser.Started());
	XWindowId window = WaitForWindow(browser.Pid(), "Hollisk", kTimeout);
	ASSERT_NE(window, 0u) << "no window; the program printed:\n" << Printed(output);

	const QRect frame = WindowFrame(window);
	ASSERT_FALSE(frame.isEmpty());
	bool red = false;
	(void)testsupport::WaitUntil([&] {
		red = ShowsRed(GrabScreen(), frame);
		return red || !browser.Running();
	});
	EXPECT_TRUE(red) << "no count ever showed red in the window at " << frame.x() << ","
		<< frame.y() << " " << frame.width() << "x" << frame.height();

	ASSERT_TRUE(RequestClose(window));
	EXPECT_EQ(browser.Wait(kTimeout), 255) << "the program printed:\n" << Printed(output);
	close(output);
	// The window went through its own ending, which stores each group's
	// collapsed state, rather than being cut short.
	EXPECT_EQ(BNode(group.c_str()).GetAttrInfo(kCollapseAttr, &info), B_OK);
}
