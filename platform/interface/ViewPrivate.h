// View internals: the drawing state that PushState saves, and the window's
// access to a view's private parts.
#pragma once

#include <Font.h>
#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>
#include <View.h>

namespace platform {

// Copied whole by PushState and PopState, so a field added here is saved and restored without
// further code. The defaults draw in black on white with a one-pixel pen and no clip.
struct ViewState {
	rgb_color high = {0, 0, 0, 255};
	rgb_color low = {255, 255, 255, 255};
	drawing_mode mode = B_OP_COPY;
	source_alpha sourceAlpha = B_PIXEL_ALPHA;
	alpha_function alphaFunction = B_ALPHA_OVERLAY;
	BPoint pen;
	float penSize = 1.0f;
	BFont font;
	bool hasClip = false;
	BRect clip;				// view coordinates; invalid with hasClip: nothing shows
};

}	// namespace platform


// Plain forwarders that check neither the view pointer nor the window's lock; both are up to the
// caller.
struct BViewAccess {
	static void SetPainter(BView* view, platform::ViewPainter* painter)
	{
		// BView::Paint uses this pointer whenever it is not null, so it must be set back to null
		// before the painter goes away.
		view->fPainter = painter;
	}
	static const platform::ViewState& State(const BView* view) { return *view->fState; }
	static const std::vector<BView*>& Children(const BView* view) { return view->fChildren; }
	static int32 HideCount(const BView* view) { return view->fHideCount; }
	static void AttachTo(BView* view, BWindow* window) { view->AttachTo(window); }
	static void DetachFrom(BView* view, BWindow* window) { view->DetachFrom(window); }
	static void CallAllAttached(BView* view) { view->CallAllAttached(); }
	static void CallAllDetached(BView* view) { view->CallAllDetached(); }
	static void SetFrame(BView* view, BRect frame, bool notify) { view->SetFrame(frame, notify); }
	static BView* ViewAt(BView* view, BPoint pointInParent)
	{
		return view->ViewAtRecursive(pointInParent);
	}
};
