// The result view's life: what is read when it is made, the attach that
// starts its queries, columns and background adder, and the release of what
// it owns.

#include "QueryColumnListView.h"

#include "BackgroundAdder.h"
#include "ColumnInfo.h"
#include "EntryWatch.h"
#include "SavedQueryNames.h"

#include <DataIO.h>
#include <Message.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeMonitor.h>
#include <NodeUtilities.h>
#include <Query.h>
#include <Row.h>
#include <ThreadExit.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>


namespace {

constexpr const char* kQueryTemplateDir = "/boot/home/config/settings/Tracker/DefaultQueryTemplates/";

// A view of at least this many rows frees them on a thread of its own.
constexpr size_t kRowsFreedAside = 1024;

// What a view leaves to be freed: its rows, its records and its table of
// rows by entry.
struct Leftovers {
	std::vector<std::unique_ptr<BRow>> rows;
	ResultTable results;
	std::unordered_map<entry_ref, BRow*> rowsByEntry;
};


int32
FreeLeftovers(void* data)
{
	delete static_cast<Leftovers*>(data);
	return 0;
}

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

	FollowFolders();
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
		if (fAdderThread >= 0) {
			fAdderLink->wake.wait(working, [this] { return fAdderLink->started; });
			// Nobody waits for the adder: waiting here could hold up the
			// window while the adder waits for it to answer.
			platform::JoinAtExit(fAdderThread);
		}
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

	// A window of a hundred views closing would otherwise free a million
	// rows one view after another before its process could end; the
	// process waits for the thread at exit.
	auto leftovers = std::make_unique<Leftovers>();
	leftovers->rows = TakeAllRows();
	leftovers->results = std::move(fResults);
	leftovers->rowsByEntry = std::move(fRows);
	fRows.clear();
	if (leftovers->rows.size() < kRowsFreedAside)
		return;
	const thread_id freer = spawn_thread(FreeLeftovers, "result rows freer", B_LOW_PRIORITY,
		leftovers.get());
	if (freer < 0)
		return;
	(void)leftovers.release();	// the thread's from now on
	if (resume_thread(freer) == B_OK)
		platform::JoinAtExit(freer);
	else {
		status_t ignored;
		(void)wait_for_thread(freer, &ignored);	// runs it here and now
	}
}


void
QueryColumnListView::AttachedToWindow()
{
	const char* mimeType = MIMEType();
	fMimeType = mimeType != nullptr ? mimeType : "";

	FindVolumeRoots();
	for (const BVolume& volume : fVolumes) {
		auto query = std::make_unique<BQuery>();
		(void)query->SetPredicate(fPredicate.String());
		(void)query->SetTarget(BMessenger(this));
		(void)query->SetVolume(&volume);
		// Each match is watched from its fetch on: nothing done to it before
		// the adder reads the fetch goes untold.
		(void)query->WatchMatches(kEntryWatchFlags, BMessenger(this));
		// A query that cannot run simply finds nothing.
		(void)query->Fetch();
		fQueries.push_back(std::move(query));
	}

	AddStatColumns();
	BMessage info;
	(void)BMimeType(fMimeType.String()).GetAttrInfo(&info);
	AddMIMEColumns(&info);

	// Stored column and view state, each the query's own, else the one of
	// its type's template: a query may carry one and not the other. Column
	// state goes first, since the view state finds its sort columns by the
	// identities the column state gives them.
	BString templatePath(kQueryTemplateDir);
	BString typeName(fMimeType);
	typeName.ReplaceAll("/", "_");
	templatePath << typeName;
	const struct {
		const char* attribute;
		void (QueryColumnListView::*apply)(BMallocIO*);
	} kStoredStates[] = {
		{kFolderState, &QueryColumnListView::ExtractColumnState},
		{kViewState, &QueryColumnListView::ExtractViewState},
	};
	for (const auto& state : kStoredStates) {
		int32 length = -1;
		std::unique_ptr<char, decltype(&free)> bytes(
			ReadAttribute(BNode(&fQueryRef), state.attribute, &length), &free);
		// Only a state the query does not have at all comes from the
		// template; one it has but cannot give whole counts as none.
		if (length < 0) {
			length = -1;
			bytes.reset(ReadAttribute(BNode(templatePath.String()), state.attribute, &length));
		}
		// A single byte holds no state.
		if (bytes == nullptr || length <= 1)
			continue;
		BMallocIO stream;
		if (stream.Write(bytes.get(), size_t(length)) != ssize_t(length))
			continue;
		(void)stream.Seek(0, SEEK_SET);
		(this->*state.apply)(&stream);
	}

	fSelfMessenger = std::make_unique<BMessenger>(this);

	fAdderLink = std::make_shared<results_private::AdderLink>();
	fAdderLink->view = *fSelfMessenger;
	fAdderLink->shown = !IsHidden();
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


void
QueryColumnListView::Show()
{
	BColumnListView::Show();
	if (fAdderLink != nullptr)
		fAdderLink->shown = !IsHidden();
}


void
QueryColumnListView::Hide()
{
	BColumnListView::Hide();
	if (fAdderLink != nullptr)
		fAdderLink->shown = !IsHidden();
}
