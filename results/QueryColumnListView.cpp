// The result view's life: what is read when it is made, the attach that
// starts its queries, columns and background adder, and the release of what
// it owns.

#include "QueryColumnListView.h"

#include "BackgroundAdder.h"
#include "ColumnInfo.h"
#include "SavedQueryNames.h"

#include <Message.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeMonitor.h>
#include <NodeUtilities.h>
#include <Query.h>
#include <Row.h>

#include <cstdlib>
#include <cstring>
#include <set>


namespace {

constexpr const char* kQueryTemplateDir = "/boot/home/config/settings/Tracker/DefaultQueryTemplates/";

}	// namespace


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
	if (fAdderLink != nullptr) {
		// The adder may be reading the view outside the window's lock, or
		// asleep: let it finish what it reads, wake it, and from now on it
		// leaves the view alone.
		fAdderLink->viewGone = true;
		std::unique_lock working(fAdderLink->working);
		fAdderLink->wake.notify_all();
		if (fAdderThread >= 0)
			fAdderLink->wake.wait(working, [this] { return fAdderLink->started; });
	}

	fNotifyMessenger.reset();
	fNotifyMessage.reset();

	// A stat column's record stays under its hash when an attribute column
	// takes its title over, so a record may be in either map or in both.
	std::set<ci_internal*> records;
	for (auto& [name, info] : fColumnsByPublicName)
		records.insert(info);
	for (auto& [hash, info] : fColumnsByHash)
		records.insert(info);
	for (ci_internal* info : records)
		delete info;
	fColumnsByPublicName.clear();
	fColumnsByHash.clear();

	// Deleting a query ends its live updates.
	fQueries.clear();
	// The watches are the view's by its token: a messenger made now, with the
	// view already out of its window, would name nothing.
	if (fSelfMessenger != nullptr)
		(void)stop_watching(*fSelfMessenger);
	(void)stop_watching(this);
	fSelfMessenger.reset();
}


void
QueryColumnListView::AttachedToWindow()
{
	const char* mimeType = MIMEType();
	fMimeType = mimeType != nullptr ? mimeType : "";

	for (const BVolume& volume : fVolumes) {
		auto query = std::make_unique<BQuery>();
		(void)query->SetPredicate(fPredicate.String());
		(void)query->SetTarget(BMessenger(this));
		(void)query->SetVolume(&volume);
		// A query that cannot run simply finds nothing.
		(void)query->Fetch();
		fQueries.push_back(std::move(query));
	}

	AddStatColumns();
	BMessage info;
	(void)BMimeType(fMimeType.String()).GetAttrInfo(&info);
	AddMIMEColumns(&info);

	// Stored column and view state: the query's own, else the template of
	// its type. Nothing applies them yet; they are read so that a missing
	// state is told apart from one that is there.
	BString templatePath(kQueryTemplateDir);
	BString typeName(fMimeType);
	typeName.ReplaceAll("/", "_");
	templatePath << typeName;
	for (const char* attribute : {kFolderState, kViewState}) {
		int32 length = -1;
		char* state = ReadAttribute(BNode(&fQueryRef), attribute, &length);
		if (length < 0) {
			free(state);
			length = -1;
			state = ReadAttribute(BNode(templatePath.String()), attribute, &length);
		}
		free(state);
	}

	fSelfMessenger = std::make_unique<BMessenger>(this);

	fAdderLink = std::make_shared<results_private::AdderLink>();
	fAdderLink->view = *fSelfMessenger;
	BString threadName(Name());
	threadName << " Background Adder";
	fAdderThread = spawn_thread(BackgroundAdder, threadName.String(), B_LOW_PRIORITY, this);
	if (fAdderThread >= 0 && resume_thread(fAdderThread) != B_OK)
		fAdderThread = -1;

	SetTarget(this);
	SetInvocationMessage(new BMessage(kOpenSelectionMessage));
}


BRow*
QueryColumnListView::RowFor(const entry_ref& ref) const
{
	auto found = fRows.find(ref);
	return found != fRows.end() ? found->second : nullptr;
}
