// The user's commands on a result view's rows: Home and End move the focus
// (and with Shift widen the selection), Delete deletes the selected files,
// invoking rows opens each with its own default action, and an action
// chosen from a row's menu gets every selected file of that row's type.

#include "QueryColumnListView.h"

#include "ResultColumns.h"
#include "SavedQueryNames.h"

#include <AppDefs.h>
#include <Entry.h>
#include <Errors.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Node.h>
#include <NodeUtilities.h>
#include <Path.h>
#include <Roster.h>
#include <Row.h>
#include <StorageDefs.h>
#include <StringField.h>
#include <Window.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>


namespace {

// The modifiers of the key being handled; when KeyDown is called outside
// a key message, the keys held now.
uint32
KeyModifiers(const BView* view)
{
	BWindow* window = view->Window();
	BMessage* message = window != nullptr ? window->CurrentMessage() : nullptr;
	int32 held;
	if (message != nullptr && message->FindInt32("modifiers", &held) == B_OK)
		return uint32(held);
	return modifiers();
}


void
FocusFirstRow(BColumnListView& list, uint32 held)
{
	if ((held & B_SHIFT_KEY) != 0) {
		// The focus row itself keeps its state: only the rows above it join.
		const int32 focus = list.IndexOf(list.FocusRow());
		for (int32 index = 0; index < focus; index++)
			list.AddToSelection(list.RowAt(index));
	}
	list.SetFocusRow(int32(0), (held & B_CONTROL_KEY) == 0);
	if (BRow* focus = list.FocusRow())
		list.ScrollTo(focus);
}


void
FocusLastRow(BColumnListView& list, uint32 held)
{
	const int32 count = list.CountRows();
	if ((held & B_SHIFT_KEY) != 0) {
		// Without a focus row this takes every row.
		const int32 focus = list.IndexOf(list.FocusRow());
		for (int32 index = std::max(focus, int32(0)); index < count; index++)
			list.AddToSelection(list.RowAt(index));
	}
	list.SetFocusRow(count - 1, (held & B_CONTROL_KEY) == 0);
	if (BRow* focus = list.FocusRow())
		list.ScrollTo(focus);
}


// The file a row shows, as its folder and name cells give it (not
// normalised); false when a cell is missing.
bool
RowPath(const BRow* row, BPath* path)
{
	auto* folder = dynamic_cast<const BStringField*>(row->GetField(kPathIndex));
	auto* name = dynamic_cast<const BStringField*>(row->GetField(kNameIndex));
	if (folder == nullptr || name == nullptr)
		return false;
	if (path->SetTo(folder->String()) != B_OK || path->Append(name->String()) != B_OK)
		return false;
	return path->Path() != nullptr;
}


struct DoomedEntry {
	BString path;
	entry_ref ref;
};


// Deletes the files of the selected rows. Everything is looked up before
// the first row leaves the list: a removed row drops out of the selection
// (which would end a walk through it), and the entry a stale row names may
// be another row's, which then goes with it.
void
DeleteSelection(QueryColumnListView& view)
{
	std::vector<DoomedEntry> doomed;
	std::set<entry_ref> seen;
	for (BRow* row = view.CurrentSelection(); row != nullptr; row = view.CurrentSelection(row)) {
		BPath path;
		entry_ref ref;
		if (!RowPath(row, &path) || get_ref_for_path(path.Path(), &ref) != B_OK)
			continue;
		if (seen.insert(ref).second)
			doomed.push_back({BString(path.Path()), std::move(ref)});
	}

	for (DoomedEntry& entry : doomed) {
		// A file that stays on disk keeps its row: its vanishing would tell
		// the user it was deleted.
		if (unlink(entry.path.String()) != 0) {
			const int error = errno;
			printf("Error deleting \"%s\": %s\n", entry.path.String(), strerror(error));
			continue;
		}
		// The record goes when the update about the removal arrives.
		(void)view.RemoveRowByRef(&entry.ref);
	}
}


// An entry's "BEOS:TYPE" as text: up to its first NUL, "" when missing.
BString
TypeText(const entry_ref& ref)
{
	int32 length = -1;
	char* type = ReadAttribute(BNode(&ref), kAttrMIMEType, &length);
	BString text;
	if (type != nullptr && length > 0)
		text.SetTo(type, int32(strnlen(type, size_t(length))));
	free(type);
	return text;
}

}	// namespace


void
QueryColumnListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (bytes == nullptr || numBytes < 1) {
		BColumnListView::KeyDown(bytes, numBytes);
		return;
	}
	switch (bytes[0]) {
		case B_HOME:
			FocusFirstRow(*this, KeyModifiers(this));
			break;
		case B_END:
			FocusLastRow(*this, KeyModifiers(this));
			break;
		case B_DELETE:
			DeleteSelection(*this);
			break;
		default:
			BColumnListView::KeyDown(bytes, numBytes);
			break;
	}
}


void
QueryColumnListView::OpenSelection()
{
	for (BRow* row = CurrentSelection(); row != nullptr; row = CurrentSelection(row)) {
		entry_ref ref;
		if (RefForRow(row, &ref) != B_OK)
			continue;
		entry_ref action = ActionFor(&ref);
		BMessage open(B_REFS_RECEIVED);
		open.AddRef("refs", &ref);
		// A launch that fails has nobody to tell; the user sees nothing open.
		(void)be_roster->Launch(&action, &open);
	}
}


void
QueryColumnListView::LaunchAction(BMessage* message)
{
	entry_ref action;
	entry_ref target;
	if (message->FindRef("actionRef", &action) != B_OK
		|| message->FindRef("targetRef", &target) != B_OK)
		return;

	const BString type = TypeText(target);
	BMessage open(B_REFS_RECEIVED);
	for (BRow* row = CurrentSelection(); row != nullptr; row = CurrentSelection(row)) {
		entry_ref ref;
		if (RefForRow(row, &ref) == B_OK && TypeText(ref) == type)
			open.AddRef("refs", &ref);
	}
	(void)be_roster->Launch(&action, &open);
}
