// Runs the real browser application in the test process on the test's boot
// volume: the window is inspected on the application's thread right after
// it was made (locked, while nothing can make it quit), then closed as its
// close button would, and Run returns once the application has quit.
#pragma once

#include <Alert.h>
#include <AlertButton.h>
#include <AppDefs.h>
#include <IconCountItem.h>
#include <Message.h>
#include <Messenger.h>
#include <OutlineListView.h>
#include <QueryApp.h>
#include <QueryWindow.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace browser_test {

struct AlertRecord {
	std::string title;
	std::string text;
	std::vector<std::string> buttons;
	alert_type type = B_EMPTY_ALERT;
	int32 answer = -2;
};


struct BrowserRun {
	std::vector<AlertRecord> alerts;
	std::string output;		// what the program printed
};


using Inspector = std::function<void(QueryWindow* window)>;


class TestApplication : public QueryApplication {
public:
	TestApplication(Inspector inspect, bool closeWindow)
		:
		fInspect(std::move(inspect)),
		fClose(closeWindow)
	{
	}

	void ReadyToRun() override
	{
		QueryApplication::ReadyToRun();
		QueryWindow* window = BrowserWindow();
		ASSERT_NE(window, nullptr);
		if (fInspect) {
			ASSERT_TRUE(window->Lock());
			fInspect(window);
			window->Unlock();
		}
		if (fClose)
			(void)BMessenger(window).SendMessage(B_QUIT_REQUESTED);
	}

private:
	Inspector fInspect;
	bool fClose;
};


// Records each stop alert, then answers it the way a user would, with Enter
// (the alert runs for real).
inline void
RecordAlerts(std::vector<AlertRecord>* records)
{
	QueryWindow::SetAlertRunnerForTesting([records](BAlert* alert) {
		AlertRecord record;
		record.title = alert->Title();
		record.text = alert->Text();
		record.type = alert->Type();
		for (int32 i = 0; i < alert->CountButtons(); i++) {
			auto* button = dynamic_cast<platform::AlertButton*>(alert->ButtonAt(i));
			record.buttons.push_back(button != nullptr ? button->Label() : "?");
		}
		BMessage enter(B_KEY_DOWN);
		enter.AddString("bytes", "\n");
		enter.AddInt32("key", 0x47);
		enter.AddInt32("modifiers", 0);
		enter.AddInt32("raw_char", '\n');
		(void)BMessenger(alert).SendMessage(&enter);
		record.answer = alert->Go();
		records->push_back(record);
	});
}


inline BrowserRun
RunBrowser(Inspector inspect, bool closeWindow = true)
{
	BrowserRun run;
	RecordAlerts(&run.alerts);
	testing::internal::CaptureStdout();
	{
		TestApplication application(std::move(inspect), closeWindow);
		application.Run();
	}
	fflush(stdout);
	run.output = testing::internal::GetCapturedStdout();
	// Failures inside the run were printed into the capture: pass them on.
	if (testing::Test::HasFailure())
		fprintf(stderr, "%s", run.output.c_str());
	QueryWindow::SetAlertRunnerForTesting(nullptr);
	return run;
}


inline BOutlineListView*
TreeOf(QueryWindow* window)
{
	return dynamic_cast<BOutlineListView*>(window->FindView("Queries"));
}


inline IconCountItem*
FullItem(BOutlineListView* tree, int32 index)
{
	return dynamic_cast<IconCountItem*>(tree->FullListItemAt(index));
}


// The whole tree, one item a line: indent by level, the label, and for an
// item with items under it "[+]" expanded or "[-]" collapsed.
inline std::string
Describe(BOutlineListView* tree)
{
	std::string text;
	for (int32 i = 0; i < tree->FullListCountItems(); i++) {
		IconCountItem* item = FullItem(tree, i);
		if (item == nullptr)
			return text + "(not an IconCountItem)\n";
		text += std::string(item->OutlineLevel() * 2, ' ') + item->Text();
		if (tree->CountItemsUnder(item, false) > 0)
			text += item->IsExpanded() ? " [+]" : " [-]";
		text += "\n";
	}
	return text;
}


inline IconCountItem*
FindItem(BOutlineListView* tree, const char* label)
{
	for (int32 i = 0; i < tree->FullListCountItems(); i++) {
		IconCountItem* item = FullItem(tree, i);
		if (item != nullptr && strcmp(item->Text(), label) == 0)
			return item;
	}
	return nullptr;
}

}	// namespace browser_test
