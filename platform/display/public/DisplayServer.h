// The display server: Qt on the main thread showing one native window per
// BWindow and turning the user's input into the kit's messages.
//
// An application's main calls platform::UseDisplayServer() first thing,
// before it creates its BApplication; BApplication::Run then runs Qt on the
// main thread until the application quits. Without this call windows run
// unseen (tests, tools).
//
// A native window's close button, and its destruction by another client,
// both send B_QUIT_REQUESTED to its BWindow.
#pragma once

#include <GuiApplication.h>
#include <SupportDefs.h>

namespace platform {

// On the main thread. Creates the Qt application (with no reachable display
// and no QT_QPA_PLATFORM, kNeedsDisplay prints why and exits with status 1),
// then plugs the server in as the main-thread loop and the kit's display
// connection. Later calls do nothing.
void UseDisplayServer(GuiMode mode = GuiMode::kNeedsDisplay);

// For tests that drive Qt themselves: runs what the server queued for the
// main thread until condition holds or timeout (microseconds) passes.
bool ProcessDisplayEventsUntil(bool (*condition)(void* data), void* data, bigtime_t timeout);

}	// namespace platform
