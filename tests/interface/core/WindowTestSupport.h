// Helpers shared by the interface tests: their window, views that paint one
// colour or record their hooks, and pixel reading.
#pragma once

#include "../GeometryPrinting.h"

#include <testsupport/WindowCloser.h>

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <View.h>
#include <Window.h>
#include <WindowTesting.h>

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace test {

inline testsupport::WindowPtr
MakeWindow(BRect frame = BRect(100, 100, 299, 199))
{
	return testsupport::WindowPtr(new BWindow(frame, "test", B_TITLED_WINDOW,
		B_ASYNCHRONOUS_CONTROLS));
}

// Returns once the window has handled everything posted to it before.
inline void
Sync(BWindow* window)
{
	BMessage ping(FourCC("ping"));
	BMessage reply;
	ASSERT_EQ(BMessenger(window).SendMessage(&ping, &reply), B_OK);
}

inline rgb_color
PixelAt(const QImage& image, int x, int y)
{
	QColor color = image.pixelColor(x, y);
	return make_color(uint8(color.red()), uint8(color.green()), uint8(color.blue()),
		uint8(color.alpha()));
}

// A view that runs a function as its Draw.
class PaintView : public BView {
public:
	PaintView(BRect frame, std::function<void(BView*, BRect)> paint,
		uint32 resizingMode = B_FOLLOW_NONE, uint32 flags = B_WILL_DRAW)
		:
		BView(frame, "paint", resizingMode, flags),
		fPaint(std::move(paint))
	{
	}

	void Draw(BRect updateRect) override
	{
		drawCount++;
		lastUpdate = updateRect;
		if (fPaint)
			fPaint(this, updateRect);
	}

	int drawCount = 0;
	BRect lastUpdate;

private:
	std::function<void(BView*, BRect)> fPaint;
};

}	// namespace test
