// Benchmark main for anything that draws or measures text: Qt's application
// comes first, on the main thread, on the offscreen platform.
#include <GuiApplication.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

int
main(int argc, char** argv)
{
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	if (platform::EnsureGuiApplication() != B_OK)
		return 1;
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
