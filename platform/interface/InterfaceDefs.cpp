#include <InterfaceDefs.h>

#include <InterfacePrivate.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {

std::atomic<uint32> sModifiers{0};

struct PointerState {
	BPoint where;
	uint32 buttons;
};

std::mutex sPointerLock;
std::unordered_map<int64, PointerState> sPointers;

struct SystemColor {
	color_which which;
	rgb_color color;
};

constexpr SystemColor kSystemColors[] = {
	{B_PANEL_BACKGROUND_COLOR, {216, 216, 216, 255}},
	{B_PANEL_TEXT_COLOR, {0, 0, 0, 255}},
	{B_MENU_BACKGROUND_COLOR, {216, 216, 216, 255}},
	{B_MENU_SELECTION_BACKGROUND_COLOR, {115, 120, 184, 255}},
	{B_MENU_ITEM_TEXT_COLOR, {0, 0, 0, 255}},
	{B_MENU_SELECTED_ITEM_TEXT_COLOR, {255, 255, 255, 255}},
	{B_MENU_SELECTED_BORDER_COLOR, {0, 0, 0, 255}},
	{B_KEYBOARD_NAVIGATION_COLOR, {0, 0, 229, 255}},
	{B_NAVIGATION_PULSE_COLOR, {0, 0, 229, 255}},
	{B_DESKTOP_COLOR, {51, 102, 152, 255}},
	{B_DOCUMENT_BACKGROUND_COLOR, {255, 255, 255, 255}},
	{B_DOCUMENT_TEXT_COLOR, {0, 0, 0, 255}},
	{B_LIST_BACKGROUND_COLOR, {255, 255, 255, 255}},
	{B_LIST_SELECTED_BACKGROUND_COLOR, {190, 190, 190, 255}},
	{B_LIST_ITEM_TEXT_COLOR, {0, 0, 0, 255}},
	{B_LIST_SELECTED_ITEM_TEXT_COLOR, {0, 0, 0, 255}},
	{B_CONTROL_BACKGROUND_COLOR, {245, 245, 245, 255}},
	{B_CONTROL_TEXT_COLOR, {0, 0, 0, 255}},
	{B_CONTROL_BORDER_COLOR, {0, 0, 0, 255}},
	{B_CONTROL_HIGHLIGHT_COLOR, {115, 120, 184, 255}},
	{B_TOOL_TIP_BACKGROUND_COLOR, {255, 255, 0, 255}},
	{B_TOOL_TIP_TEXT_COLOR, {0, 0, 0, 255}},
	{B_SHINE_COLOR, {255, 255, 255, 255}},
	{B_SHADOW_COLOR, {0, 0, 0, 255}},
	{B_WINDOW_TAB_COLOR, {255, 203, 0, 255}},
	{B_WINDOW_TEXT_COLOR, {0, 0, 0, 255}},
	{B_WINDOW_INACTIVE_TAB_COLOR, {232, 232, 232, 255}},
	{B_WINDOW_INACTIVE_TEXT_COLOR, {80, 80, 80, 255}},
	{B_SUCCESS_COLOR, {0, 255, 0, 255}},
	{B_FAILURE_COLOR, {255, 0, 0, 255}},
};

uint8
Tinted(uint8 component, float tint)
{
	float value = tint <= 1.0f
		? component + (255.0f - component) * (1.0f - tint)
		: component * (2.0f - tint);
	return uint8(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

}	// namespace


rgb_color
ui_color(color_which which)
{
	for (const SystemColor& entry : kSystemColors) {
		if (entry.which == which)
			return entry.color;
	}
	return make_color(0, 0, 0);
}


rgb_color
tint_color(rgb_color color, float tint)
{
	tint = std::clamp(tint, 0.0f, 2.0f);
	return make_color(Tinted(color.red, tint), Tinted(color.green, tint),
		Tinted(color.blue, tint), color.alpha);
}


uint32
modifiers()
{
	return sModifiers.load(std::memory_order_relaxed);
}


status_t
get_click_speed(bigtime_t* speed)
{
	if (speed == nullptr)
		return B_BAD_VALUE;
	*speed = platform::kDoubleClickInterval;
	return B_OK;
}


namespace platform {

void
SetCurrentModifiers(uint32 modifiers)
{
	sModifiers.store(modifiers, std::memory_order_relaxed);
}


void
SetPointerState(int64 windowId, BPoint where, uint32 buttons)
{
	std::lock_guard<std::mutex> lock(sPointerLock);
	sPointers[windowId] = PointerState{where, buttons};
}


bool
GetPointerState(int64 windowId, BPoint* where, uint32* buttons)
{
	std::lock_guard<std::mutex> lock(sPointerLock);
	auto found = sPointers.find(windowId);
	if (found == sPointers.end())
		return false;
	*where = found->second.where;
	*buttons = found->second.buttons;
	return true;
}


void
ForgetPointerState(int64 windowId)
{
	std::lock_guard<std::mutex> lock(sPointerLock);
	sPointers.erase(windowId);
}

}	// namespace platform
