// The process's QGuiApplication: Qt needs it on the main thread before any
// thread measures or draws text.
#pragma once

#include <SupportDefs.h>

namespace platform {

enum class GuiMode {
	// Use the display when there is one, else Qt's offscreen platform:
	// tests and tools, where nothing needs to be seen.
	kOffscreenIfNoDisplay,
	// The real application: with no display named and no QT_QPA_PLATFORM,
	// or when Qt cannot connect to the display named (it may have gone since),
	// print a clear message and exit with status 1 instead of letting Qt abort.
	kNeedsDisplay,
};

// On the main thread, before other threads start drawing. Creates the
// application once (later calls return at once), turns quit-on-last-window-
// closed off, loads the kit's fonts and measures with them, then registers
// the process's exit handler again (the kernel kit's) so that it waits
// for the platform's threads before Qt's font statics go. B_OK, or B_ERROR
// when called off the main thread with no application yet.
// create makes the application object when there is none yet (the display
// server makes a QApplication); null: a plain QGuiApplication.
typedef void (*GuiApplicationFactory)(int& argc, char** argv);
status_t EnsureGuiApplication(GuiMode mode = GuiMode::kOffscreenIfNoDisplay,
	GuiApplicationFactory create = nullptr);

// True when a QGuiApplication exists.
bool HasGuiApplication();

}	// namespace platform
