// The browser window's construction, its alerts and its destruction, which
// stores the groups' collapsed state.

#include "QueryWindow.h"

#include "IconCountItem.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Application.h>
#include <Directory.h>
#include <Entry.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Node.h>
#include <NodeUtilities.h>
#include <OutlineListView.h>
#include <QueryColumnListView.h>
#include <ScrollView.h>
#include <TypeConstants.h>
#include <View.h>

#include <memory>
#include <mutex>
#include <vector>


namespace {

constexpr float kTreeWidthFactor = 0.4f;

std::mutex sAlertRunnerLock;
QueryWindow::AlertRunner sAlertRunner;

}	// namespace


QueryWindow::QueryWindow(BRect frame)
	:
	BWindow(frame, "Hollisk", B_TITLED_WINDOW, B_ASYNCHRONOUS_CONTROLS, 0)
{
	fMainView = new BView(Bounds(), "MainView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	AddChild(fMainView);
	fMainView->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	fMainView->SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	fMainView->SetHighColor(ui_color(B_PANEL_TEXT_COLOR));

	BRect treeFrame = Bounds().InsetByCopy(kEdgeSpacer, kEdgeSpacer);
	treeFrame.right *= kTreeWidthFactor;

	fQueryList = new BOutlineListView(treeFrame, "Queries", B_SINGLE_SELECTION_LIST,
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	fQueryList->SetSelectionMessage(new BMessage(kSelectMessage));
	fQueryList->SetInvocationMessage(new BMessage(kOpenMessage));

	// The scroll view keeps the tree's width and stretches with the window's
	// height only; the result views take the rest.
	fMainView->AddChild(new BScrollView("Scroller", fQueryList,
		B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, 0, false, true, B_FANCY_BORDER));

	fViewFrame = Bounds().InsetByCopy(kEdgeSpacer, kEdgeSpacer);
	fViewFrame.left = treeFrame.right + kEdgeSpacer + B_V_SCROLL_BAR_WIDTH + kEdgeSpacer;

	BEntry rootEntry(kQueryDir, false);
	if (!rootEntry.Exists() && create_directory(kQueryDir, 0777) != B_OK) {
		BString text;
		text << "Could not create the root query directory (" << kQueryDir
			<< "). Please ensure this exists and try again.";
		ShowStopAlert(text.String(), "Fish merchant!");
		PostQuitToApplication();
	}

	entry_ref rootRef;
	if (get_ref_for_path(kQueryDir, &rootRef) != B_OK) {
		BString text;
		text << "Could not get the query directory (" << kQueryDir
			<< "). Please ensure this exists and try again.";
		ShowStopAlert(text.String(), "Trawlmoor!");
		PostQuitToApplication();
	}

	fRootItem = new IconCountItem("Queries", "", ReadNodeIcon(kQueryDir, kSmallIcon, true),
		false);
	fQueryList->AddItem(fRootItem);
	fItemMap[rootRef] = fRootItem;

	CreateGroups(BDirectory(kQueryDir), fRootItem, fViewFrame);

	Show();

	if (Lock()) {
		fQueryList->Select(0, false);
		Unlock();
	}
	BMessage select(kSelectMessage);
	select.AddInt32("index", 0);
	(void)PostMessage(&select);
}


QueryWindow::~QueryWindow()
{
	StoreCollapseFlags();
	PostQuitToApplication();
	fItemMap.clear();
	fViewMap.clear();
	fCurrentView = nullptr;

	// A list never deletes its items: the tree's go with the window, taken
	// out of the list first so that it never holds a dangling one.
	if (fQueryList != nullptr) {
		std::vector<BListItem*> items;
		for (int32 i = 0; i < fQueryList->FullListCountItems(); i++)
			items.push_back(fQueryList->FullListItemAt(i));
		fQueryList->MakeEmpty();
		for (BListItem* item : items)
			delete item;
		fRootItem = nullptr;
	}
}


void
QueryWindow::SetAlertRunnerForTesting(AlertRunner runner)
{
	std::lock_guard<std::mutex> lock(sAlertRunnerLock);
	sAlertRunner = std::move(runner);
}


void
QueryWindow::ShowStopAlert(const char* text, const char* button)
{
	auto* alert = new BAlert("Error", text, button, nullptr, nullptr, B_WIDTH_AS_USUAL,
		B_OFFSET_SPACING, B_STOP_ALERT);
	AlertRunner runner;
	{
		std::lock_guard<std::mutex> lock(sAlertRunnerLock);
		runner = sAlertRunner;
	}
	if (runner) {
		runner(alert);
		return;
	}
	// The alert deletes itself once its button is pressed; which one does
	// not matter, there is only one.
	(void)alert->Go();
}


void
QueryWindow::StoreCollapseFlags()
{
	if (fQueryList == nullptr)
		return;
	for (int32 i = 0; i < fQueryList->FullListCountItems(); i++) {
		auto* item = dynamic_cast<IconCountItem*>(fQueryList->FullListItemAt(i));
		if (item == nullptr || fQueryList->CountItemsUnder(item, false) == 0)
			continue;
		// The root has no path: its state is never kept.
		if (item->Path()[0] == '\0')
			continue;
		const char flag = item->IsExpanded() ? 0 : 1;
		// A flag that cannot be written only costs the group its state.
		(void)WriteAttribute(BNode(item->Path()), kCollapseAttr, &flag, 1, B_STRING_TYPE);
	}
}


void
QueryWindow::PostQuitToApplication()
{
	(void)be_app_messenger.SendMessage(B_QUIT_REQUESTED);
}
