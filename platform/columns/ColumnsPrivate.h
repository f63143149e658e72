// Small helpers the column kit's views share.
#pragma once

#include <Column.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <algorithm>

namespace platform {

// An int32 field of the message the view's window is dispatching (the
// mouse or key message being handled), or fallback.
inline int32
CurrentMessageInt32(const BView* view, const char* name, int32 fallback)
{
	BWindow* window = view->Window();
	BMessage* message = window != nullptr ? window->CurrentMessage() : nullptr;
	int32 value;
	if (message != nullptr && message->FindInt32(name, &value) == B_OK)
		return value;
	return fallback;
}


// The width a column takes when it joins a list or the user resizes it. A
// minimum above the maximum wins, so a column never starts narrower than
// its minimum.
inline float
ClampColumnWidth(const BColumn* column, float width)
{
	return std::max(column->MinWidth(), std::min(width, column->MaxWidth()));
}

}	// namespace platform
