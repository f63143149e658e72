// What a window tells the display server, seen through a recording
// connection: creation by id with the frame and title, buffers at the
// device pixel ratio, and the end of the native window.
#include <testsupport/Eventually.h>

#include <DisplayConnectionPrivate.h>
#include <OS.h>
#include <View.h>
#include <Window.h>
#include <WindowPrivate.h>

#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

class RecordingDisplay : public platform::DisplayConnection {
public:
	explicit RecordingDisplay(float ratio) : fRatio(ratio) {}

	void CreateWindow(int64 id, const platform::NativeWindowParams& params, BMessenger) override
	{
		Log("create " + std::to_string(id) + " " + params.title);
		std::lock_guard<std::mutex> lock(fLock);
		fParams = params;
	}
	void DestroyWindow(int64 id) override { Log("destroy " + std::to_string(id)); }
	void ShowWindow(int64 id) override { Log("show " + std::to_string(id)); }
	void HideWindow(int64 id) override { Log("hide " + std::to_string(id)); }
	void ActivateWindow(int64) override {}
	void MoveWindow(int64, BPoint) override {}
	void ResizeWindow(int64, float, float) override {}
	void SetTitle(int64, const std::string& title) override { Log("title " + title); }
	void SetSizeLimits(int64, float, float, float, float) override {}
	void Present(int64, const QImage& buffer) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		fPresented = buffer;
		fPresents++;
	}
	float DevicePixelRatio(BRect) override { return fRatio; }
	BRect ScreenFrame() override { return BRect(0, 0, 1919, 1079); }

	std::vector<std::string> Events()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fEvents;
	}
	QImage Presented(int* count = nullptr)
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (count != nullptr)
			*count = fPresents;
		return fPresented;
	}
	platform::NativeWindowParams Params()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fParams;
	}

private:
	void Log(const std::string& event)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fEvents.push_back(event);
	}

	float fRatio;
	std::mutex fLock;
	std::vector<std::string> fEvents;
	platform::NativeWindowParams fParams;
	QImage fPresented;
	int fPresents = 0;
};


class Connection : public testing::TestWithParam<float> {
protected:
	void SetUp() override
	{
		fDisplay = std::make_unique<RecordingDisplay>(GetParam());
		platform::SetDisplayConnection(fDisplay.get());
	}
	void TearDown() override
	{
		platform::SetDisplayConnection(nullptr);
	}

	std::unique_ptr<RecordingDisplay> fDisplay;
};

}	// namespace

TEST_P(Connection, ShownWindowIsCreatedByIdPresentedAndDestroyedOnQuit)
{
	const float ratio = GetParam();
	auto* window = new BWindow(BRect(30, 30, 229, 129), "Hollisk", B_TITLED_WINDOW,
		B_NOT_ZOOMABLE);
	int64 id = platform::WindowId(window);
	window->AddChild(new test::PaintView(BRect(0, 0, 199, 99), [](BView* view, BRect) {
		view->SetHighColor(255, 0, 0);
		view->FillRect(BRect(2, 3, 5, 7));
	}));
	EXPECT_TRUE(fDisplay->Events().empty());	// nothing native before Show
	window->Show();

	int presents = 0;
	ASSERT_EVENTUALLY((fDisplay->Presented(&presents), presents) > 0)
		<< "the first batch never presented";
	EXPECT_EQ(fDisplay->Events(), (std::vector<std::string>{
		"create " + std::to_string(id) + " Hollisk", "show " + std::to_string(id)}));
	EXPECT_EQ(fDisplay->Params().frame, BRect(30, 30, 229, 129));
	EXPECT_EQ(fDisplay->Params().flags, uint32(B_NOT_ZOOMABLE));

	// The buffer has device pixels; the kit's units are scaled onto them.
	QImage buffer = fDisplay->Presented();
	EXPECT_EQ(buffer.width(), int(200 * ratio));
	EXPECT_EQ(buffer.height(), int(100 * ratio));
	EXPECT_EQ(buffer.devicePixelRatio(), ratio);
	// Checked at the device pixel under each logical pixel's centre.
	auto inked = [&](int x, int y) {
		return buffer.pixelColor(int((x + 0.5f) * ratio), int((y + 0.5f) * ratio))
			== QColor(255, 0, 0);
	};
	EXPECT_TRUE(inked(2, 3));
	EXPECT_TRUE(inked(5, 7));
	EXPECT_FALSE(inked(6, 7));
	EXPECT_FALSE(inked(5, 8));
	EXPECT_FALSE(inked(1, 3));

	ASSERT_TRUE(window->Lock());
	window->SetTitle("Renamed");
	window->Hide();
	window->Quit();
	EXPECT_EQ(fDisplay->Events(), (std::vector<std::string>{
		"create " + std::to_string(id) + " Hollisk", "show " + std::to_string(id),
		"title Renamed", "hide " + std::to_string(id), "destroy " + std::to_string(id)}));
}

TEST_P(Connection, WindowHidingNestsAndOnlyTheOutermostChangeReachesTheServer)
{
	auto* window = new BWindow(BRect(0, 0, 99, 99), "nest", B_TITLED_WINDOW, 0);
	int64 id = platform::WindowId(window);
	std::string show = "show " + std::to_string(id);
	std::string hide = "hide " + std::to_string(id);
	EXPECT_TRUE(window->IsHidden());	// windows start hidden
	window->Show();
	EXPECT_FALSE(window->IsHidden());
	window->Hide();
	window->Hide();
	window->Show();
	EXPECT_TRUE(window->IsHidden());	// one Show short
	window->Show();
	EXPECT_FALSE(window->IsHidden());
	std::vector<std::string> events = fDisplay->Events();
	ASSERT_FALSE(events.empty());
	events.erase(events.begin());	// the creation
	EXPECT_EQ(events, (std::vector<std::string>{show, hide, show}));
	ASSERT_TRUE(window->Lock());
	window->Quit();
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, Connection, testing::Values(1.0f, 2.0f, 1.5f));
