// Alerts: Go blocking its caller (a plain thread, a window's, a looper's)
// until a button is pressed, keys, the asynchronous form, layout, the text's
// wrapping and the stop icon.
#include "ListsTestSupport.h"

#include <testsupport/Eventually.h>
#include <testsupport/MessageRecorder.h>
#include <testsupport/WindowCloser.h>

#include <Alert.h>
#include <AlertButton.h>
#include <AlertView.h>
#include <Font.h>
#include <Invoker.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

using namespace liststest;

namespace {

const char* kText = "Could not create the root query directory "
	"(/boot/home/config/settings/Morvane/Hollisk/Queries). Please ensure this exists "
	"and try again.";

// Alerts the tests only look at, never run: gone when the test ends.
using AlertPtr = std::unique_ptr<BAlert, testsupport::WindowCloser>;


BAlert*
MakeAlert(alert_type type = B_STOP_ALERT, const char* b1 = "Later", const char* b2 = "Retry")
{
	return new BAlert("Error", kText, "Fish merchant!", b1, b2, B_WIDTH_AS_USUAL,
		B_OFFSET_SPACING, type);
}


// The middle of a button, in the alert's window coordinates.
BPoint
ButtonPoint(BAlert* alert, int32 index)
{
	BView* button = alert->ButtonAt(index);
	BRect frame = button->ConvertToWindow(button->Bounds());
	return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
}


TEST(AlertTest, GoOnAPlainThreadReturnsTheIndexOfTheClickedButton)
{
	BAlert* alert = MakeAlert();
	BMessenger messenger(alert);
	BPoint where = ButtonPoint(alert, 1);
	std::atomic<int32> result = -2;
	std::thread caller([&] { result = alert->Go(); });
	// Posted before or after the alert shows: either way it is handled then.
	Click(messenger, where);
	caller.join();
	EXPECT_EQ(result.load(), 1);
	EXPECT_EVENTUALLY(!messenger.IsValid())
		<< "the alert deleted itself";
}


// A looper that shows an alert from its handler, as ReadyToRun does on the
// application's thread and a window's handler on its own.
template<typename Base>
class AlertCaller : public Base {
public:
	using Base::Base;

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'alrt') {
			BAlert* alert = nullptr;
			message->FindPointer("alert", reinterpret_cast<void**>(&alert));
			result = alert->Go();
			done = true;
			return;
		}
		Base::MessageReceived(message);
	}

	std::atomic<int32> result = -2;
	std::atomic<bool> done = false;
};


TEST(AlertTest, GoInsideALoopersHandlerBlocksOnlyThatLooper)
{
	auto* looper = new AlertCaller<BLooper>("application");
	std::unique_ptr<BLooper, testsupport::WindowCloser> owner(looper);
	looper->Run();
	BAlert* alert = MakeAlert();
	BMessenger messenger(alert);
	BPoint where = ButtonPoint(alert, 0);
	BMessage show('alrt');
	show.AddPointer("alert", alert);
	BMessenger(looper).SendMessage(&show);
	Click(messenger, where);
	ASSERT_EVENTUALLY(looper->done.load());
	EXPECT_EQ(looper->result.load(), 0);
}


TEST(AlertTest, GoInsideAWindowsHandlerReturnsAfterTheClick)
{
	auto* window = new AlertCaller<BWindow>(BRect(0, 0, 99, 99), "caller", B_TITLED_WINDOW,
		uint32(0));
	testsupport::WindowPtr owner(window);
	window->Show();
	BAlert* alert = MakeAlert(B_WARNING_ALERT, nullptr, nullptr);
	BMessenger messenger(alert);
	BPoint where = ButtonPoint(alert, 0);
	BMessage show('alrt');
	show.AddPointer("alert", alert);
	BMessenger(window).SendMessage(&show);
	Click(messenger, where);
	ASSERT_EVENTUALLY(window->done.load());
	EXPECT_EQ(window->result.load(), 0);
	Sync(window);
}


TEST(AlertTest, KeysPressTheDefaultButtonAndTheShortcuts)
{
	struct Case {
		const char* key;
		int32 expected;
	};
	const Case cases[] = {{"\n", 2}, {"\x1b", 0}, {"l", 1}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.expected);
		BAlert* alert = MakeAlert();
		alert->SetShortcut(0, B_ESCAPE);
		alert->SetShortcut(1, 'l');
		EXPECT_EQ(alert->Shortcut(1), 'l');
		BMessenger messenger(alert);
		std::atomic<int32> result = -2;
		std::thread caller([&] { result = alert->Go(); });
		PostKey(messenger, c.key);
		caller.join();
		EXPECT_EQ(result.load(), c.expected);
	}
}


TEST(AlertTest, ClosingTheDialogAnswersLikeEscape)
{
	BAlert* alert = MakeAlert();
	alert->SetShortcut(1, B_ESCAPE);
	BMessenger messenger(alert);
	std::atomic<int32> result = -2;
	std::thread caller([&] { result = alert->Go(); });
	messenger.SendMessage(B_QUIT_REQUESTED);
	caller.join();
	EXPECT_EQ(result.load(), 1);
}


TEST(AlertTest, GoWithAnInvokerReturnsAtOnceAndSendsWhich)
{
	testsupport::ScopedRecorder recorder;
	BAlert* alert = MakeAlert();
	BMessenger messenger(alert);
	BPoint where = ButtonPoint(alert, 2);
	ASSERT_EQ(alert->Go(new BInvoker(new BMessage('answ'), recorder.Get())), B_OK);
	Click(messenger, where);
	std::optional<BMessage> answer = recorder->Take('answ');
	ASSERT_TRUE(answer.has_value());
	EXPECT_EQ(answer->GetInt32("which", -1), 2);
	EXPECT_EVENTUALLY(!messenger.IsValid());
}


TEST(AlertTest, ButtonsSitRightAlignedWithTheLastAsDefault)
{
	const AlertPtr alert(MakeAlert());
	ASSERT_EQ(alert->CountButtons(), 3);
	BRect bounds = alert->Bounds();
	BRect frames[3];
	for (int32 i = 0; i < 3; i++)
		frames[i] = alert->ButtonAt(i)->ConvertToWindow(alert->ButtonAt(i)->Bounds());
	EXPECT_EQ(frames[2].right, bounds.right - platform::AlertView::kMargin);
	EXPECT_LT(frames[1].right, frames[2].left);
	EXPECT_LT(frames[0].right, frames[1].left);
	EXPECT_GT(frames[1].left - frames[0].right, frames[2].left - frames[1].right)
		<< "offset spacing sets the first button apart";
	EXPECT_GE(frames[0].Width() + 1, 75) << "the usual width at least";
	EXPECT_EQ(frames[0].top, frames[2].top);
	EXPECT_LT(frames[0].bottom, bounds.bottom);
	auto* last = dynamic_cast<platform::AlertButton*>(alert->ButtonAt(2));
	ASSERT_NE(last, nullptr);
	EXPECT_TRUE(last->IsDefault());
	EXPECT_FALSE(static_cast<platform::AlertButton*>(alert->ButtonAt(0))->IsDefault());
	EXPECT_STREQ(last->Label(), "Retry");
	EXPECT_EQ(alert->ButtonAt(3), nullptr);
	EXPECT_STREQ(alert->Text(), kText);
	EXPECT_EQ(alert->Type(), B_STOP_ALERT);
}


TEST(AlertTest, TheStopAlertShowsARedOctagonBesideItsText)
{
	const AlertPtr alert(MakeAlert(B_STOP_ALERT, nullptr, nullptr));
	QImage image = platform::WindowBuffer(alert.get());
	ASSERT_FALSE(image.isNull());
	float left = 18, top = platform::AlertView::kMargin;
	// Inside the octagon, above its white bar; its cut corner; its bar.
	rgb_color red = PixelAt(image, left + 16, top + 6);
	EXPECT_GT(red.red, 150) << red;
	EXPECT_LT(red.green, 80) << red;
	EXPECT_EQ(PixelAt(image, left + 16, top + 16), make_color(255, 255, 255));
	rgb_color corner = PixelAt(image, left, top);
	EXPECT_GT(corner.green, 150) << "the corner is cut off: " << corner;
}


TEST(AlertTest, LongerTextMakesTheAlertTaller)
{
	const AlertPtr short_(new BAlert("Error", "Short.", "OK"));
	const AlertPtr long_(new BAlert("Error", kText, "OK"));
	EXPECT_GT(long_->Bounds().Height(), short_->Bounds().Height());
	EXPECT_EQ(long_->Bounds().Width(), short_->Bounds().Width());
}


TEST(AlertWrapTest, LinesFitTheWidthAndKeepEveryWord)
{
	struct Case {
		const char* text;
		float width;
		size_t lines;		// 0: more than one, however many
	};
	const Case cases[] = {
		{"Short.", 200, 1},
		{"", 200, 1},
		{"one\ntwo", 200, 2},
		{"one\n\ntwo", 200, 3},
		{kText, 230, 0},
		{"averyveryverylongwordwithoutanyblankinit", 60, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		std::vector<BString> lines = platform::AlertView::Wrap(c.text, c.width);
		if (c.lines != 0)
			EXPECT_EQ(lines.size(), c.lines);
		else
			EXPECT_GT(lines.size(), 1u);
		std::string joined;
		for (const BString& line : lines) {
			EXPECT_LE(be_plain_font->StringWidth(line.String()), c.width) << line.String();
			joined += line.String();
		}
		std::string letters;
		for (const char* p = c.text; *p != '\0'; p++) {
			if (*p != ' ' && *p != '\n')
				letters += *p;
		}
		std::string joinedLetters;
		for (char ch : joined) {
			if (ch != ' ')
				joinedLetters += ch;
		}
		EXPECT_EQ(joinedLetters, letters) << "nothing is lost or doubled";
	}
}

}	// namespace
