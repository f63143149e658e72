// Test main for everything that draws or measures text: Qt needs its
// application on the main thread before any test thread does either.
#include <GuiApplication.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

// The host's font libraries keep caches they never free (fontconfig always,
// the shaping and glyph caches of threads that drew text at times); they are
// not ours to fix, and LeakSanitizer would fail runs on them.
extern "C" const char*
__lsan_default_suppressions()
{
	return "leak:libfontconfig.so\nleak:libharfbuzz.so\nleak:libfreetype.so\n";
}


int
main(int argc, char** argv)
{
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	char runtime[] = "/tmp/hollisk-test-runtime-XXXXXX";
	bool madeRuntime = mkdtemp(runtime) != nullptr;
	if (madeRuntime)
		setenv("XDG_RUNTIME_DIR", runtime, 1);

	if (platform::EnsureGuiApplication() != B_OK)
		return 1;
	testing::InitGoogleTest(&argc, argv);
	int result = RUN_ALL_TESTS();

	if (madeRuntime) {
		std::error_code ignored;
		std::filesystem::remove_all(runtime, ignored);
	}
	return result;
}
