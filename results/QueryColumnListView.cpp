// The result view's life: what is read when it is made, the attach, and the
// release of what it owns.

#include "QueryColumnListView.h"

#include "ColumnInfo.h"

#include <Message.h>
#include <NodeMonitor.h>
#include <Query.h>
#include <Row.h>

#include <cstdlib>
#include <cstring>


std::map<BString, BString> QueryColumnListView::fMimeTypes;


QueryColumnListView::QueryColumnListView(BRect frame, const char* name, uint32 resizingMode,
	uint32 flags, entry_ref ref, BMessage* notifyMessage, BMessenger* notifyMessenger,
	border_style border, bool showHorizontalScrollbar)
	:
	BColumnListView(frame, name, resizingMode, flags, border, showHorizontalScrollbar),
	fNotifyMessage(notifyMessage),
	fNotifyMessenger(notifyMessenger),
	fQueryRef(ref)
{
	// Its result does not matter here: an entry that names no volume simply
	// adds none, and the view then stays empty.
	(void)ExtractVolumes(&fQueryRef, &fVolumes);

	char* predicate = nullptr;
	int32 length = -1;
	if (ExtractPredicate(&fQueryRef, &predicate, &length) == B_OK && length > 0) {
		// The text ends at the first NUL, and never beyond the attribute's
		// own bytes: a predicate stored without its NUL is taken whole.
		fPredicate.SetTo(predicate, int32(strnlen(predicate, size_t(length))));
	}
	free(predicate);

	fInitialFetchPending = true;
}


QueryColumnListView::~QueryColumnListView()
{
	fNotifyMessenger.reset();
	fNotifyMessage.reset();

	for (auto& [name, info] : fColumnsByPublicName)
		delete info;
	fColumnsByPublicName.clear();
	fColumnsByHash.clear();

	// Deleting a query ends its live updates.
	fQueries.clear();
	(void)stop_watching(this);
	fSelfMessenger.reset();
}


void
QueryColumnListView::AttachedToWindow()
{
	BColumnListView::AttachedToWindow();
}
