// Small shared internals of the interface kit.
#pragma once

#include <SupportDefs.h>

namespace platform {

// Two presses of the same button this close (microseconds) count as a
// double click.
constexpr bigtime_t kDoubleClickInterval = 500000;

// What modifiers() reports; the display server updates it with every input
// event.
void SetCurrentModifiers(uint32 modifiers);

}	// namespace platform
