// Small shared internals of the interface kit.
#pragma once

#include <Point.h>
#include <SupportDefs.h>

namespace platform {

// Two presses of the same button this close (microseconds) count as a
// double click.
constexpr bigtime_t kDoubleClickInterval = 500000;

// What modifiers() reports; the display server updates it with every input
// event.
void SetCurrentModifiers(uint32 modifiers);

// Where the pointer is over a native window (window coordinates) and which
// buttons are down, as the display server saw it last: GetMouse answers from
// this, so a view that polls it in a loop inside MouseDown sees the button
// go up even though its window's queue is not being read.
void SetPointerState(int64 windowId, BPoint where, uint32 buttons);
bool GetPointerState(int64 windowId, BPoint* where, uint32* buttons);
void ForgetPointerState(int64 windowId);

}	// namespace platform
