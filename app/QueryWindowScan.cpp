// The scan of the saved-query folder into the tree: groups for folders,
// items with hidden result views for saved queries.

#include "QueryWindow.h"

#include "IconCountItem.h"

#include <Directory.h>
#include <Entry.h>
#include <Errors.h>
#include <Message.h>
#include <Messenger.h>
#include <Node.h>
#include <NodeMonitor.h>
#include <NodeUtilities.h>
#include <OutlineListView.h>
#include <Path.h>
#include <QueryColumnListView.h>
#include <SavedQueryNames.h>
#include <View.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>


namespace {

// Whether the type attribute's bytes say "saved query": the text up to its
// first NUL (or all of it, when it holds none) is exactly the query type.
// A prefix of the type is another type, not a saved query.
bool
IsQueryType(const char* type, int32 size)
{
	if (type == nullptr || size <= 0)
		return false;
	return std::string_view(type, strnlen(type, size_t(size))) == kTrackerQueryType;
}


std::unique_ptr<IconCountItem>
MakeItem(const BPath& path)
{
	return std::make_unique<IconCountItem>(path.Leaf(), path.Path(),
		ReadNodeIcon(path.Path(), kSmallIcon, true), false);
}

}	// namespace


void
QueryWindow::CreateGroups(BDirectory dir, BListItem* parent, BRect frame)
{
	fGroupSumsKnown = false;
	status_t status = dir.InitCheck();
	if (status != B_OK) {
		printf("CreateGroups: could not open the folder: %s\n", strerror(status));
		return;
	}

	node_ref folder;
	if (dir.GetNodeRef(&folder) == B_OK) {
		// A failed watch only means the folder is not followed.
		(void)watch_node(&folder, B_WATCH_ALL, BMessenger(this));
	}

	const bool outermost = fScanPath.empty();
	if (outermost)
		SeedScanPath(parent);
	fScanPath.push_back(folder);

	// Each entry is taken as it is listed and then followed, which is what
	// walking with links followed does, but keeps the link's own name for
	// the diagnostic of a loop.
	BEntry listed;
	while (dir.GetNextEntry(&listed, false) == B_OK) {
		entry_ref listedRef;
		if (listed.GetRef(&listedRef) != B_OK)
			continue;
		BEntry entry(&listedRef, true);
		struct stat st;
		BPath path;
		// A link whose target is gone, or an entry that vanished meanwhile.
		if (entry.GetStat(&st) != B_OK || entry.GetPath(&path) != B_OK
			|| path.Path() == nullptr)
			continue;
		if (S_ISDIR(st.st_mode))
			AddFolderEntry(listed, entry, path, parent, frame);
		else if (S_ISREG(st.st_mode))
			AddQueryEntry(entry, path, parent, frame);
	}

	fScanPath.pop_back();
	if (outermost)
		fScanPath.clear();
}


void
QueryWindow::SeedScanPath(BListItem* item)
{
	std::vector<node_ref> ancestors;
	for (BListItem* each = item; each != nullptr; each = fQueryList->Superitem(each)) {
		auto* countItem = dynamic_cast<IconCountItem*>(each);
		if (countItem == nullptr)
			continue;
		const char* path = countItem->Path()[0] != '\0' ? countItem->Path() : kQueryDir;
		node_ref node;
		if (BNode(path).GetNodeRef(&node) == B_OK)
			ancestors.push_back(node);
	}
	fScanPath.assign(ancestors.rbegin(), ancestors.rend());
}


void
QueryWindow::AddFolderEntry(const BEntry& listed, const BEntry& entry, const BPath& path,
	BListItem* parent, BRect frame)
{
	node_ref node;
	if (entry.GetNodeRef(&node) != B_OK)
		return;
	if (std::find(fScanPath.begin(), fScanPath.end(), node) != fScanPath.end()) {
		BPath linkPath(&listed);
		printf("CreateGroups: skipping %s: it leads back to %s, a folder being scanned\n",
			linkPath.Path() != nullptr ? linkPath.Path() : "?", path.Path());
		return;
	}

	std::unique_ptr<IconCountItem> owned = MakeItem(path);
	IconCountItem* item = owned.get();
	entry_ref ref;
	(void)entry.GetRef(&ref);
	if (!fQueryList->AddUnder(item, parent))
		return;
	owned.release();	// the tree's now

	int32 size = -1;
	char* flag = ReadAttribute(BNode(&entry), kCollapseAttr, &size);
	if (flag != nullptr && size > 0 && flag[0] != 0)
		fQueryList->Collapse(item);
	free(flag);

	fItemMap[ref] = item;
	CreateGroups(BDirectory(&entry), item, frame);
}


void
QueryWindow::AddQueryEntry(const BEntry& entry, const BPath& path, BListItem* parent,
	BRect frame)
{
	int32 size = -1;
	char* type = ReadAttribute(BNode(&entry), kAttrMIMEType, &size);
	const bool isQuery = IsQueryType(type, size);
	free(type);
	if (!isQuery)
		return;

	std::unique_ptr<IconCountItem> owned = MakeItem(path);
	IconCountItem* item = owned.get();
	entry_ref ref;
	(void)entry.GetRef(&ref);

	auto report = std::make_unique<BMessage>(kCountReportMessage);
	report->AddPointer("itemPointer", item);
	auto* view = new QueryColumnListView(frame, path.Path(), B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_PULSE_NEEDED, ref, report.release(), new BMessenger(this),
		B_FANCY_BORDER, true);
	fViewMap[BString(path.Path())] = view;
	fMainView->AddChild(view);
	view->Hide();

	if (fQueryList->AddUnder(item, parent)) {
		owned.release();	// the tree's now
		return;
	}
	// No place in the tree: the view must not outlive the item its count
	// reports point to.
	fViewMap.erase(BString(path.Path()));
	fMainView->RemoveChild(view);
	delete view;
}
