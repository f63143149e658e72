// The background adder: one low-priority thread per result view that, every
// half second, asks its view for the entries the live queries reported, does
// the initial fetch once, and turns them into rows, then refreshes the view
// and reports the count.
//
// Rows are built without the window's lock (stat data, attributes, icons are
// the slow part) and put in the list under it a slice at a time, with one
// refresh and one count report after the last slice, so a large fetch never
// stops the window from answering. Entries are watched from their fetch on
// and recorded before their rows are built, so that a change after the
// fetch is not lost: it reaches the view as a message, and the view
// rebuilds the row. The count goes to the tree as soon as the initial fetch
// is recorded.

#include "QueryColumnListView.h"

#include "AdderTurns.h"
#include "BackgroundAdder.h"
#include "EntryWatch.h"

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Node.h>
#include <NodeMonitor.h>
#include <Query.h>
#include <Row.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <unordered_set>
#include <thread>


struct QueryColumnListView::FetchedEntry {
	entry_ref ref;
	node_ref node;
	bool haveNode = false;
};


using results_private::AdderTurn;
using results_private::AdderTurns;


namespace {

// Fetches have turns of their own, so that counts are not held up behind
// the rows of other views: a view not on screen builds rows only while no
// fetch waits or runs (every count is in the tree first), the view on
// screen at once.
AdderTurns&
Fetchers()
{
	static AdderTurns fetchers(AdderTurns::Default());
	return fetchers;
}


AdderTurns&
RowBuilders()
{
	static AdderTurns builders(AdderTurns::Default(), &Fetchers());
	return builders;
}


// The window takes its own lock for every message it handles, in turn with
// whoever else waits for it: one adder at a time waits with it, so the
// window's wait stays one slice long however many views fill.
AdderTurns&
Inserters()
{
	static AdderTurns inserters(1);
	return inserters;
}

// One hold of the window's lock for a slice of the adder's work, in the
// inserters' turn; not held when the view has gone meanwhile.
class WindowSlice {
public:
	explicit WindowSlice(const results_private::AdderLink& link)
		:
		fTurn(Inserters(), link.shown),
		fLink(link),
		fLocked(link.view.LockTarget())
	{
	}
	~WindowSlice()
	{
		if (!fLocked)
			return;
		BLooper* window = nullptr;
		(void)fLink.view.Target(&window);
		if (window != nullptr)
			window->Unlock();
	}
	WindowSlice(const WindowSlice&) = delete;
	WindowSlice& operator=(const WindowSlice&) = delete;

	// The view may be touched: the lock is held and the view is there.
	bool Held() const { return fLocked && !fLink.viewGone; }

private:
	AdderTurn fTurn;
	const results_private::AdderLink& fLink;
	const bool fLocked;
};

// Rows put in the list per hold of the window's lock: a few milliseconds'
// work, so a click waits for little even with many views filling at once.
constexpr size_t kRowsPerLock = 256;
// Threads building the rows of the view on screen at most.
constexpr size_t kMostRowBuilders = 4;
constexpr size_t kRecordsPerLock = 1024;

}	// namespace


// The rows the user waits for are built by several threads at once: a view
// of 20,000 rows is listed in a quarter of the time one thread takes. Those
// of views not on screen are built a slice at a time, each slice a turn of
// its own, so that the view on screen is served first even while others
// fill. A batch is built in a moment: types are described once in it.
bool
QueryColumnListView::BuildAll(results_private::AdderLink& link, size_t count,
	const std::function<void(size_t, KindCache&)>& build)
{
	if (link.shown && count >= kRowsPerLock) {
		AdderTurn turn(RowBuilders(), link.shown);
		std::lock_guard working(link.working);
		const size_t helpers = std::clamp<size_t>(std::thread::hardware_concurrency() / 2, 1,
			kMostRowBuilders);
		std::atomic<size_t> next{0};
		const auto run = [&] {
			KindCache kinds;
			for (size_t i = next++; i < count && !link.viewGone; i = next++)
				build(i, kinds);
		};
		std::vector<std::thread> threads;
		for (size_t i = 1; i < helpers; i++)
			threads.emplace_back(run);
		run();
		for (std::thread& thread : threads)
			thread.join();
		return !link.viewGone;
	}
	KindCache kinds;
	for (size_t first = 0; first < count; first += kRowsPerLock) {
		AdderTurn turn(RowBuilders(), link.shown);
		std::lock_guard working(link.working);
		const size_t end = std::min(count, first + kRowsPerLock);
		for (size_t i = first; i < end; i++) {
			if (link.viewGone)
				return false;
			build(i, kinds);
		}
	}
	return !link.viewGone;
}


bool
QueryColumnListView::ApplyQuietInitialFetch(ResultTable& prepared)
{
	if (!fResults.Empty() || !fEarlyNodeEvents.empty())
		return false;
	// Its folders are held once they are looked up (FollowPreparedFolders).
	fResults = std::move(prepared);
	fInitialFetchApplied = true;
	return true;
}


void
QueryColumnListView::FollowPreparedFolders(const FolderWatches::Prepared& folders,
	uint64 movesBefore)
{
	// A folder that became a match meanwhile may have had its watch taken
	// by the folder's.
	for (const auto& [folder, parent] : folders) {
		if (fResults.HasNode(folder))
			(void)watch_node(&folder, kEntryWatchFlags, BMessenger(this));
	}
	// A folder that moved since it was looked up is looked up again.
	const bool moved = fUnknownMoves != movesBefore;
	if (!moved)
		fFolderWatches.Adopt(folders);
	FollowFolders();
	fFolderWatches.Unprepare();
	if (moved)
		fFolderWatches.Drop(folders);
}


int32
QueryColumnListView::BackgroundAdder(void* data)
{
	auto* view = static_cast<QueryColumnListView*>(data);
	// The view waits for this hand-over before it goes, so reading its link
	// here is safe; from now on the link says when the view may be read.
	const std::shared_ptr<results_private::AdderLink> link = view->fAdderLink;
	{
		std::lock_guard working(link->working);
		link->started = true;
	}
	link->wake.notify_all();

	const auto pause = std::chrono::microseconds(int64(kSnoozePeriod));
	while (!link->viewGone && link->view.IsValid()) {
		BMessage request(kFetchRequestMessage);
		BMessage reply;
		// Never with the window's lock: the window must answer.
		if (link->view.SendMessage(&request, &reply) == B_OK
			&& reply.CountNames(B_ANY_TYPE) > 0)
			RunPass(view, *link, reply);

		std::unique_lock working(link->working);
		link->wake.wait_for(working, pause,
			[&] { return link->viewGone.load() || link->rowsStale.load(); });
		link->rowsStale = false;
	}
	return 0;
}


// One pass over what the fetch reply handed over. The initial fetch is
// recorded (and its count reported) before any row is built, so the tree
// shows how many matches there are at once; the rows follow in one batch.
void
QueryColumnListView::RunPass(QueryColumnListView* view, results_private::AdderLink& link,
	const BMessage& reply)
{
	const bool initial = reply.GetBool("initial", false);
	std::vector<entry_ref> refs;
	entry_ref ref;
	for (int32 i = 0; reply.FindRef("ref", i, &ref) == B_OK; i++)
		refs.push_back(ref);
	// Rows to build again, each with what of it to read again: put in where
	// their old rows are.
	std::unordered_map<entry_ref, uint64> stale;
	if (reply.GetBool("stale", false)) {
		std::lock_guard handOver(link.handOver);
		stale.swap(link.staleRows);
	}

	if (initial) {
		std::vector<FetchedEntry> fetched;
		{
			// The index fills the fetches one at a time: waited for without a
			// turn, which another view's filled fetch could use meanwhile.
			std::lock_guard working(link.working);
			if (link.viewGone)
				return;
			for (const std::unique_ptr<BQuery>& query : view->fQueries)
				(void)query->CountEntries();
		}
		{
			AdderTurn turn(Fetchers(), link.shown);
			std::lock_guard working(link.working);
			if (link.viewGone)
				return;
			// Each entry with its node as the index knows it: the one its
			// live query's removal will name, a link's own included. Its
			// watch started with the fetch: what happened to it since comes
			// as messages, the early node events of the records.
			for (const std::unique_ptr<BQuery>& query : view->fQueries) {
				FetchedEntry entry;
				while (query->GetNextRef(&entry.ref, &entry.node) == B_OK) {
					entry.haveNode = true;
					fetched.push_back(entry);
				}
			}
		}
		// Where nothing came meanwhile (the usual case), the records are made
		// off the window's lock and take the empty ones' place under it.
		ResultTable prepared;
		for (const FetchedEntry& entry : fetched)
			prepared.Put(result{entry.ref, entry.node});
		std::vector<node_ref> folders;
		prepared.EachFolder([&](const node_ref& folder) { folders.push_back(folder); });
		bool applied;
		{
			WindowSlice slice(link);
			if (!slice.Held())
				return;
			applied = view->ApplyQuietInitialFetch(prepared);
			if (applied)
				view->SendCountReport();
		}
		if (applied) {
			// The count is out; the folders are looked up and watched off the
			// window's lock, before any row shows a path.
			std::unordered_set<node_ref> matches;
			for (const FetchedEntry& entry : fetched)
				matches.insert(entry.node);
			uint64 movesBefore;
			FolderWatches::Prepared looked;
			{
				std::lock_guard working(link.working);
				if (link.viewGone)
					return;
				movesBefore = view->fUnknownMoves;
				looked = view->PrepareFolders(folders, matches);
			}
			WindowSlice slice(link);
			if (!slice.Held())
				return;
			view->FollowPreparedFolders(looked, movesBefore);
			for (const FetchedEntry& entry : fetched)
				refs.push_back(entry.ref);
		} else {
			// Recorded a slice at a time, against what came meanwhile; the
			// count goes out with the last.
			size_t next = 0;
			do {
				WindowSlice slice(link);
				if (!slice.Held())
					return;
				next = view->ApplyInitialFetch(fetched, next, refs);
				if (next == fetched.size())
					view->SendCountReport();
			} while (next < fetched.size());
		}
	}

	// The new entries get rows; of the rows stale since they were built,
	// what changed is read again, a whole row where that is called for (or
	// where the entry is new as well).
	struct Work {
		entry_ref ref;
		StaleParts parts;
		bool added;
		std::unique_ptr<BRow> row;
		RowPatch patch;
	};
	std::vector<Work> work;
	work.reserve(refs.size() + stale.size());
	std::unordered_set<entry_ref> added;
	for (entry_ref& each : refs) {
		if (added.insert(each).second)
			work.push_back({each, kStaleWhole, true, nullptr, {}});
	}
	// An entry both new and stale is built once, as new, and its row takes
	// the place of any it still has.
	for (const auto& [each, parts] : stale) {
		if (added.count(each) == 0)
			work.push_back({each, parts, false, nullptr, {}});
	}
	const bool built = BuildAll(link, work.size(), [&](size_t i, KindCache& kinds) {
		Work& each = work[i];
		if (each.parts == kStaleWhole)
			each.row = view->BuildRow(each.ref, &kinds);
		else
			each.patch = view->BuildPatch(each.ref, each.parts);
	});
	if (!built)
		return;

	// Put in under the window's lock, a slice at a time, so that the window
	// (and the other views' adders) get the lock in between; the view is
	// refreshed and the count reported once, after the last new entry.
	const size_t newRows = std::count_if(work.begin(), work.end(),
		[](const Work& each) { return each.added; });
	size_t next = 0;
	bool refreshed = false;
	do {
		WindowSlice slice(link);
		if (!slice.Held())
			return;
		const size_t end = std::min(work.size(), next + kRowsPerLock);
		for (; next < end; next++) {
			Work& each = work[next];
			// An entry removed since it was handed over has no record any
			// more, and gets no row.
			if (!view->fResults.Contains(each.ref))
				continue;
			if (each.parts != kStaleWhole) {
				if (BRow* row = view->RowFor(each.ref))
					view->ApplyPatch(row, each.patch);
				else
					(void)view->AddRowByRef(&each.ref);
				continue;
			}
			if (!each.added || stale.count(each.ref) != 0)
				(void)view->RemoveRowByRef(&each.ref);
			if (each.row != nullptr)
				view->InsertRow(each.ref, std::move(each.row));
			else
				(void)view->AddRowByRef(&each.ref);
		}
		if (!refreshed && next >= newRows && (initial || newRows > 0)) {
			view->RefreshAndReport();
			refreshed = true;
		}
	} while (next < work.size());
}


size_t
QueryColumnListView::ApplyInitialFetch(std::vector<FetchedEntry>& fetched, size_t first,
	std::vector<entry_ref>& refs)
{
	const size_t end = std::min(fetched.size(), first + kRecordsPerLock);
	for (size_t i = first; i < end; i++) {
		FetchedEntry& entry = fetched[i];
		auto early = entry.haveNode ? fEarlyNodeEvents.find(entry.node) : fEarlyNodeEvents.end();
		if (early != fEarlyNodeEvents.end()) {
			const results_private::EarlyNodeEvent& event = early->second;
			if (event.queryUpdated || event.removed) {
				// The live query's word, or the node's removal, is newer than
				// the fetch: whatever it left in the records stands.
				if (!fResults.HasNode(entry.node))
					(void)StopWatchingRecord(entry.node);
				continue;
			}
			if (event.moved)
				entry.ref = event.movedTo;
		}
		fResults.Put(result{entry.ref, entry.node});
		refs.push_back(entry.ref);
	}
	if (end == fetched.size()) {
		fEarlyNodeEvents.clear();
		fInitialFetchApplied = true;
	}
	return end;
}


void
QueryColumnListView::RefreshAndReport()
{
	// Hiding nests: a view hidden because another query is shown stays so.
	Hide();
	Sync();
	Show();
	Sync();
	SendCountReport();
}
