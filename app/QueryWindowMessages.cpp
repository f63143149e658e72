// The browser window's messages: the tree's selection and invocation, the
// result views' count reports and the node monitor's news of new folders;
// and the summing of counts into the groups.

#include "QueryWindow.h"

#include "IconCountItem.h"

#include <AppDefs.h>
#include <Directory.h>
#include <Entry.h>
#include <Message.h>
#include <NodeMonitor.h>
#include <NodeUtilities.h>
#include <OutlineListView.h>
#include <Path.h>
#include <QueryColumnListView.h>
#include <Roster.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <sys/stat.h>


namespace {

constexpr const char* kFileManagerSignature = "application/x-vnd.Be-TRAK";


int32
ClampedCount(int64 sum)
{
	return int32(std::clamp<int64>(sum, INT32_MIN, INT32_MAX));
}

}	// namespace


void
QueryWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kSelectMessage:
			SelectItem(message);
			break;
		case kCountReportMessage:
			ReportCount(message);
			break;
		case kOpenMessage:
			OpenItem(message);
			break;
		case B_NODE_MONITOR:
			AddCreatedFolder(message);
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}


IconCountItem*
QueryWindow::ShownItemAt(const BMessage* message) const
{
	int32 index = -1;
	if (message->FindInt32("index", &index) != B_OK)
		return nullptr;
	return dynamic_cast<IconCountItem*>(fQueryList->ItemAt(index));
}


void
QueryWindow::SelectItem(BMessage* message)
{
	IconCountItem* item = ShownItemAt(message);
	if (item == nullptr)
		return;
	item->IsNew(false);
	fQueryList->Invalidate();

	// A group's own view would be empty: selecting one leaves the result
	// view that shows as it is.
	if (fQueryList->CountItemsUnder(item, true) > 0)
		return;
	auto found = fViewMap.find(BString(item->Path()));
	if (found == fViewMap.end())
		return;
	if (fCurrentView != nullptr)
		fCurrentView->Hide();
	fCurrentView = found->second;
	fCurrentView->Show();
}


void
QueryWindow::ReportCount(BMessage* message)
{
	int32 count = 0;
	void* pointer = nullptr;
	if (message->FindInt32("qclvCount", &count) != B_OK
		|| message->FindPointer("itemPointer", &pointer) != B_OK) {
		return;
	}
	// The report's template was made with the item's pointer by this
	// window, so it is one of the tree's items.
	auto* item = static_cast<IconCountItem*>(pointer);
	const int64 change = int64(count) - int64(item->Count());
	item->Count(count);
	// A report changes one query's count: the groups above it change by as
	// much, which is what a walk of the whole tree with every report of
	// every view would find.
	if (fGroupSumsKnown && fGroupSums.count(item) == 0) {
		MarkNewUpward(item, change);
	} else {
		MarkNewUpward(item, 0);
		CountItemEntries(fRootItem);
	}
	fQueryList->Invalidate();
}


void
QueryWindow::MarkNewUpward(IconCountItem* item, int64 change)
{
	item->IsNew(true);
	// One walk back through the full list passes every superitem in turn
	// (each is the nearest item above the last one at a lower level), where
	// asking the tree for each superitem would search the list each time.
	// Every item of the tree is the window's own kind.
	uint32 level = item->OutlineLevel();
	for (int32 i = fQueryList->FullListIndexOf(item) - 1; i >= 0 && level > 0; i--) {
		BListItem* above = fQueryList->FullListItemAt(i);
		if (above->OutlineLevel() >= level)
			continue;
		level = above->OutlineLevel();
		auto* group = static_cast<IconCountItem*>(above);
		group->IsNew(true);
		if (change != 0) {
			int64& sum = fGroupSums[group];
			sum += change;
			group->Count(ClampedCount(sum));
		}
	}
}


void
QueryWindow::OpenItem(BMessage* message)
{
	IconCountItem* item = ShownItemAt(message);
	if (item == nullptr)
		return;
	entry_ref ref;
	if (get_ref_for_path(item->Path(), &ref) != B_OK)
		return;
	BMessage open(B_REFS_RECEIVED);
	open.AddRef("refs", &ref);
	// Nothing to tell the user when the file manager does not come up.
	(void)be_roster->Launch(kFileManagerSignature, &open);
}


void
QueryWindow::AddCreatedFolder(BMessage* message)
{
	message->PrintToStream();
	int32 opcode = 0;
	if (message->FindInt32("opcode", &opcode) != B_OK || opcode != B_ENTRY_CREATED)
		return;
	int32 device = 0;
	int64 directory = 0;
	const char* name = nullptr;
	if (message->FindInt32("device", &device) != B_OK
		|| message->FindInt64("directory", &directory) != B_OK
		|| message->FindString("name", &name) != B_OK) {
		return;
	}
	const entry_ref ref(device, directory, name);

	// The entry itself: a link to a folder is no group.
	BEntry entry(&ref, false);
	struct stat st;
	BPath path;
	if (entry.GetStat(&st) != B_OK || entry.GetPath(&path) != B_OK || path.Path() == nullptr)
		return;

	// The folder it was made in, named as the scan named it.
	const node_ref parentNode(device, directory);
	BDirectory parentFolder(&parentNode);
	BEntry parentEntry;
	entry_ref parentRef;
	if (parentFolder.GetEntry(&parentEntry) != B_OK || parentEntry.GetRef(&parentRef) != B_OK)
		return;
	auto parent = fItemMap.find(parentRef);
	if (parent == fItemMap.end())
		return;

	// A saved query made now gets its view at the next start. A folder made
	// while its parent was being scanned is in the tree already.
	if (!S_ISDIR(st.st_mode) || fItemMap.count(ref) > 0)
		return;
	auto owned = std::make_unique<IconCountItem>(path.Leaf(), path.Path(),
		ReadNodeIcon(path.Path(), kSmallIcon, true), false);
	IconCountItem* item = owned.get();
	if (!fQueryList->AddUnder(item, parent->second))
		return;
	owned.release();	// the tree's now
	fItemMap[ref] = item;
	CreateGroups(BDirectory(&ref), item, fViewFrame);
}


int32
QueryWindow::CountItemEntries(IconCountItem* item)
{
	// One walk through the item's stretch of the full list: asking the tree for
	// each child by its position would walk the list once per child. The
	// stack holds the open groups, each with the sum of its children so far.
	struct Open {
		IconCountItem* item;
		int64 sum;
		bool hasChildren;
	};
	const int32 first = fQueryList->FullListIndexOf(item);
	if (first < 0)
		return item->Count();

	// Kept from call to call: the stack is never deeper than the tree.
	static thread_local std::vector<Open> stack;
	stack.clear();
	auto close = [this]() {
		Open done = stack.back();
		stack.pop_back();
		int64 value = done.item->Count();
		if (done.hasChildren) {
			value = done.sum;
			done.item->Count(ClampedCount(value));
			fGroupSums[done.item] = value;
		} else {
			fGroupSums.erase(done.item);
		}
		if (!stack.empty())
			stack.back().sum += value;
	};

	stack.push_back({item, 0, false});
	const uint32 level = item->OutlineLevel();
	for (int32 i = first + 1; i < fQueryList->FullListCountItems(); i++) {
		BListItem* each = fQueryList->FullListItemAt(i);
		if (each->OutlineLevel() <= level)
			break;
		while (stack.back().item->OutlineLevel() >= each->OutlineLevel())
			close();
		stack.back().hasChildren = true;
		// Every item of the tree is the window's own kind.
		stack.push_back({static_cast<IconCountItem*>(each), 0, false});
	}
	while (!stack.empty())
		close();
	// A part of the tree summed anew leaves the sums above it behind.
	fGroupSumsKnown = item == fRootItem;
	return item->Count();
}
