#include "ShownMenu.h"

#include "ActingBrowser.h"
#include "XWindows.h"

#include <testsupport/Eventually.h>

#include <Menu.h>
#include <MenuItem.h>
#include <Messenger.h>
#include <PopUpMenu.h>
#include <SeparatorItem.h>
#include <Window.h>
#include <WindowTesting.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace browser_e2e {

namespace {

// A menu's window locked for a while, found through the menu; Window() is
// null when the menu is not shown.
class LockedMenuWindow {
public:
	explicit LockedMenuWindow(const BPopUpMenu* menu)
	{
		BMessenger messenger = platform::PopUpWindowOf(menu);
		if (!messenger.LockTarget())
			return;
		BLooper* looper = nullptr;
		messenger.Target(&looper);
		fWindow = dynamic_cast<BWindow*>(looper);
		if (fWindow == nullptr)
			looper->Unlock();
	}
	~LockedMenuWindow()
	{
		if (fWindow != nullptr)
			fWindow->Unlock();
	}
	LockedMenuWindow(const LockedMenuWindow&) = delete;
	LockedMenuWindow& operator=(const LockedMenuWindow&) = delete;

	BWindow* Window() const { return fWindow; }

private:
	BWindow* fWindow = nullptr;
};


int
Distance(QRgb a, QRgb b)
{
	return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
		+ std::abs(qBlue(a) - qBlue(b));
}


// The pixels of area that stand out from its commonest colour: a label and
// an icon on a plain ground, highlighted or not.
int
Inked(const QImage& image, const QRect& area)
{
	const QRect inside = area.intersected(image.rect());
	std::map<QRgb, int> colours;
	for (int y = inside.top(); y <= inside.bottom(); y++) {
		for (int x = inside.left(); x <= inside.right(); x++)
			colours[image.pixel(x, y) | 0xff000000]++;
	}
	if (colours.empty())
		return 0;
	const QRgb ground = std::max_element(colours.begin(), colours.end(),
		[](const auto& a, const auto& b) { return a.second < b.second; })->first;
	int inked = 0;
	for (const auto& [colour, count] : colours) {
		if (Distance(colour, ground) > 96)
			inked += count;
	}
	return inked;
}


// The pixels of image that the screen shows alike with image's left top at
// at; the server may round a colour a little.
int
Alike(const QImage& screen, const QImage& image, QPoint at)
{
	int alike = 0;
	for (int y = 0; y < image.height(); y++) {
		for (int x = 0; x < image.width(); x++) {
			const QPoint there = at + QPoint(x, y);
			if (screen.rect().contains(there)
				&& Distance(screen.pixel(there), image.pixel(x, y)) <= 12)
				alike++;
		}
	}
	return alike;
}

}	// namespace


bool
ReadMenu(const BPopUpMenu* menu, ShownMenu* shown)
{
	LockedMenuWindow locked(menu);
	BWindow* window = locked.Window();
	if (window == nullptr)
		return false;
	auto* view = window->CountChildren() == 1 ? dynamic_cast<BMenu*>(window->ChildAt(0))
		: nullptr;
	shown->popUpWindow = platform::GetWindowKind(window) == platform::WindowKind::kPopUp
		&& view == menu;
	shown->frame = window->Frame();
	if (view == nullptr)
		return true;
	// Where the group being read starts in items.
	size_t group = 0;
	auto sortGroup = [&] { std::sort(shown->items.begin() + long(group), shown->items.end()); };
	for (int32 i = 0; i < view->CountItems(); i++) {
		BMenuItem* item = view->ItemAt(i);
		if (dynamic_cast<BSeparatorItem*>(item) != nullptr) {
			sortGroup();
			shown->items.push_back("-");
			group = shown->items.size();
			continue;
		}
		shown->items.push_back(item->Label());
		shown->itemFrames[item->Label()] = view->ConvertToScreen(item->Frame());
	}
	sortGroup();
	return true;
}


std::string
MenuOnScreen(const BPopUpMenu* menu, const ShownMenu& shown)
{
	std::string why;
	(void)testsupport::WaitUntil([&] {
		QImage drawn;
		BRect frame;
		{
			LockedMenuWindow locked(menu);
			if (locked.Window() == nullptr) {
				why = "the menu's window is gone";
				return true;
			}
			drawn = platform::WindowBuffer(locked.Window());
			frame = locked.Window()->Frame();
		}
		const QImage screen = GrabScreen();
		const QPoint corner(int(frame.left), int(frame.top));
		if (drawn.isNull() || screen.isNull()) {
			why = "no picture of the menu or of the screen";
		} else {
			const int all = drawn.width() * drawn.height();
			const int alike = Alike(screen, drawn, corner);
			why = alike >= all * 95 / 100 ? "" : std::to_string(alike) + " of the menu's "
				+ std::to_string(all) + " pixels are on the screen";
			for (const auto& [label, itemFrame] : shown.itemFrames) {
				const QRect item(int(itemFrame.left) - corner.x(),
					int(itemFrame.top) - corner.y(), itemFrame.IntegerWidth() + 1,
					itemFrame.IntegerHeight() + 1);
				if (Inked(drawn, item) < 20)
					why += "; nothing drawn in " + label;
			}
		}
		return why.empty();
	});
	return why;
}

}	// namespace browser_e2e
