// QueryColumnListView: the live result list of one saved query. It reads the
// query's predicate and volumes when it is made; once attached it runs the
// query live on each volume, builds its columns from the query's file type,
// and keeps one row per matching entry, built by its background adder and
// kept current through query updates and node monitoring. Every change of
// the matches is reported to the browser window as a count.
//
// Threads: everything but the background adder runs on the window's thread
// with the window locked. The adder builds rows without the lock and takes
// it only to put them in (BackgroundAdder.cpp). A view is destroyed under its
// window's lock (as the window does when it goes) or after leaving the window.
#pragma once

#include "FolderWatches.h"
#include "ResultTable.h"

#include <ColumnListView.h>
#include <EntryRef.h>
#include <Field.h>
#include <Messenger.h>
#include <OS.h>
#include <String.h>
#include <Volume.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class BNode;
class BMallocIO;
class BMessage;
class BQuery;
class BRow;
class ci_internal;

// The pause between two passes of a view's background adder, in microseconds.
constexpr double kSnoozePeriod = 500000;

// Message codes of the result views.
constexpr uint32 kAddRequestMessage = FourCC("qc01");
constexpr uint32 kFetchRequestMessage = FourCC("qc03");
constexpr uint32 kOpenSelectionMessage = FourCC("qc04");
constexpr uint32 kLaunchActionMessage = FourCC("ms01");

namespace results_private {
struct AdderLink;
struct EarlyNodeEvent;
}

class QueryColumnListView : public BColumnListView {
public:
	// Takes notifyMessage and notifyMessenger: the count report's template
	// and where the reports go.
	QueryColumnListView(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
		entry_ref ref, BMessage* notifyMessage, BMessenger* notifyMessenger,
		border_style border = B_NO_BORDER, bool showHorizontalScrollbar = true);
	~QueryColumnListView() override;

	void MessageReceived(BMessage* message) override;
	void AttachedToWindow() override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void Show() override;
	void Hide() override;

	// B_ERROR when the entry has a row already, B_OK once it has one.
	virtual status_t AddRowByRef(entry_ref* ref);
	// Removes the entry's row when it has one; always B_OK.
	virtual status_t RemoveRowByRef(entry_ref* ref);
	// The entry a row shows, from its folder path and name cells.
	virtual status_t RefForRow(BRow* row, entry_ref* ref);

	// The saved query file's leaf name.
	const char* Name() const;
	// The installed MIME type whose short description is the query's
	// "_trk/qryinitmime" text, or null; the string stays the view's.
	const char* MIMEType();
	// A new NUL-terminated copy (freed by the caller) of the entry's
	// "BEOS:TYPE", or null when it has none or an empty one.
	static char* MIMETypeFor(entry_ref* ref);

	// The bytes of "_trk/qrystr" in a new buffer (freed by the caller) in
	// *predicate, any earlier buffer there freed first; *length is the
	// attribute's size whenever it exists. B_OK when a buffer was obtained
	// and a length pointer given, else B_ERROR.
	static status_t ExtractPredicate(entry_ref* ref, char** predicate, int32* length);
	// Appends the mounted volumes the query is to run on. B_ERROR when a
	// stored volume has a creation date but no capacity (what was appended
	// before stays).
	static status_t ExtractVolumes(entry_ref* ref, std::vector<BVolume>* volumes);

	// The entry to launch for a file of this view: the query's, the type's
	// or the generic default action, else the file manager.
	entry_ref ActionFor(entry_ref* ref);

	// The column identity of a title and a type code (first character most
	// significant): the stat columns' starting identities.
	static uint32 CalculateHash(const char* name, uint32 type);

	// What the view holds, for the window's and the tests' eyes.
	const BString& Predicate() const { return fPredicate; }
	const std::vector<BVolume>& Volumes() const { return fVolumes; }
	const entry_ref& QueryRef() const { return fQueryRef; }
	const BString& MimeTypeInUse() const { return fMimeType; }
	const ResultTable& Results() const { return fResults; }
	// The row of an entry, or null.
	BRow* RowFor(const entry_ref& ref) const;
	size_t CountShownRows() const { return fRows.size(); }
	thread_id AdderThread() const { return fAdderThread; }
	const std::map<BString, uint32>& TypeMap() const { return fTypeMap; }
	const std::map<BString, int32>& FieldIndexByAttr() const { return fFieldIndexByAttr; }
	const std::map<int32, BString>& AttrByFieldIndex() const { return fAttrByFieldIndex; }
	const std::map<uint32, ci_internal*>& ColumnsByHash() const { return fColumnsByHash; }
	const std::map<BString, ci_internal*>& ColumnsByPublicName() const
		{ return fColumnsByPublicName; }

protected:
	// The column catalogue.
	void AddStatColumns();
	void AddMIMEColumns(BMessage* info);
	ci_internal* MakeColInfo(BColumn* column, uint32 hash, const char* publicName,
		const char* attrName, uint32 type);
	void AddColInfo(ci_internal* info);

	// The file manager's stored column and view state, applied once when
	// the view is attached.
	void ExtractColumnState(BMallocIO* data);
	void ExtractViewState(BMallocIO* data);

private:
	friend struct results_private::AdderLink;

	// The background adder's thread function; view is the view.
	static int32 BackgroundAdder(void* view);

public:
	// A type's short description, by type, for the rows of one batch.
	using KindCache = std::map<BString, BString>;
	// A new row for the entry, not in the list. It reads only what stays
	// fixed once the view is attached, so the adder calls it without the
	// window's lock.
	std::unique_ptr<BRow> BuildRow(const entry_ref& ref, KindCache* kinds = nullptr) const;

	// What of a row a change makes stale: a bit per field index below
	// kStaleStat (attribute columns, and the Path of a folder moved), the
	// stat cells, or all.
	using StaleParts = uint64;
	// Columns of this field index and above are read again with their row.
	static constexpr int32 kStaleFieldLimit = 62;
	static constexpr StaleParts kStaleStat = StaleParts(1) << kStaleFieldLimit;
	static constexpr StaleParts kStaleWhole = StaleParts(1) << 63;
	// The cells to put in a row in place of its own, each with its field
	// index; a null cell leaves the index empty.
	using RowPatch = std::vector<std::pair<int32, std::unique_ptr<BField>>>;
	// The cells of the entry's row that parts names, read again; like
	// BuildRow, without the window's lock.
	RowPatch BuildPatch(const entry_ref& ref, StaleParts parts) const;
	// Puts the cells in the row and moves it to its sorted place.
	void ApplyPatch(BRow* row, RowPatch& patch);

private:
	StaleParts PartsChangedBy(int32 opcode, const BMessage* message) const;
	// Has what parts names of the entries' rows read again: by the adder,
	// where there is one, else whole rows at once.
	void ReadRowsAgain(const std::vector<entry_ref>& refs, StaleParts parts);
	BField* AttributeField(BNode& node, const BString& attribute) const;
	// Puts a row built beforehand in the list, unless the entry has one.
	void InsertRow(const entry_ref& ref, std::unique_ptr<BRow> row);

	// Invoked rows each open with their own default action; an action chosen
	// from a row's menu gets the selected files of that row's type.
	void OpenSelection();
	void LaunchAction(BMessage* message);

	// Live updates.
	void HandleQueryUpdate(BMessage* message);
	void HandleNodeMonitor(BMessage* message);
	void HandleFetchRequest(BMessage* message);
	void SendCountReport();
	void NoteEarlyNodeEvent(const node_ref& node, int32 opcode, BMessage* message);

	// Folder watches (QueryColumnListViewFolders.cpp).
	// The folder's parent, false for a volume's root (fVolumeRoots).
	bool ParentFolder(const node_ref& folder, node_ref* parent) const;
	void FindVolumeRoots();
	// Holds the folders of the records from now on, those there already too.
	void FollowFolders();
	// The folders, looked up and watched but for those that are matches:
	// the adder's work, off the window's lock.
	FolderWatches::Prepared PrepareFolders(const std::vector<node_ref>& folders,
		const std::unordered_set<node_ref>& matches) const;
	// Holds the records' folders, as looked up ahead where none of the
	// folders the view did not know moved since movesBefore.
	void FollowPreparedFolders(const FolderWatches::Prepared& folders, uint64 movesBefore);
	void WatchFolder(const node_ref& folder, bool watch);
	// Ends the watch of a match's node, but for its moves where it is a
	// folder above other matches.
	status_t StopWatchingRecord(const node_ref& node);
	// The rows below a watched folder that moved get their Path again.
	void FolderMoved(const node_ref& folder, const node_ref& newParent);

	// The adder's work on the view, under the window's lock.
	struct FetchedEntry;
	static void RunPass(QueryColumnListView* view, results_private::AdderLink& link,
		const BMessage& reply);
	// Runs build(i, kinds) for each i below count off the window's lock:
	// for the view on screen on several threads at once, for the others a
	// slice at a time in turn. False when the view went meanwhile.
	static bool BuildAll(results_private::AdderLink& link, size_t count,
		const std::function<void(size_t, KindCache&)>& build);
	// Takes the records made of the whole fetch, where none came before
	// them (no record, no early node event); false otherwise.
	bool ApplyQuietInitialFetch(ResultTable& prepared);
	// Records the fetched entries from first on, a slice of them, appending
	// their refs; where the next slice starts.
	size_t ApplyInitialFetch(std::vector<FetchedEntry>& fetched, size_t first,
		std::vector<entry_ref>& refs);
	void RefreshAndReport();

	std::unique_ptr<BMessage> fNotifyMessage;
	std::unique_ptr<BMessenger> fNotifyMessenger;
	entry_ref fQueryRef;
	BString fMimeType;
	std::map<BString, uint32> fTypeMap;
	std::map<BString, int32> fFieldIndexByAttr;
	std::map<int32, BString> fAttrByFieldIndex;
	std::map<uint32, ci_internal*> fColumnsByHash;
	// The column records are owned through the two maps together.
	std::map<BString, ci_internal*> fColumnsByPublicName;
	int32 fNextFieldIndex = 0;
	// Hashed: looked up for every update of every match.
	std::unordered_map<entry_ref, BRow*> fRows;
	thread_id fAdderThread = -1;
	std::unique_ptr<BMessenger> fSelfMessenger;
	std::vector<entry_ref> fPendingRefs;
	// Rows whose node changed since they were built, with what changed:
	// the adder reads that again off the window's lock and puts it in.
	std::unordered_map<entry_ref, StaleParts> fStaleRows;
	bool fInitialFetchPending = false;
	BString fPredicate;
	std::vector<BVolume> fVolumes;
	std::vector<std::unique_ptr<BQuery>> fQueries;
	ResultTable fResults;
	FolderWatches fFolderWatches{
		[this](const node_ref& folder, bool watch) { WatchFolder(folder, watch); },
		[this](const node_ref& folder, node_ref* parent) { return ParentFolder(folder, parent); }};
	// Set when attached, before the adder starts, and not changed after.
	std::vector<node_ref> fVolumeRoots;

	// What the adder shares with the view; outlives whichever goes last.
	std::shared_ptr<results_private::AdderLink> fAdderLink;
	// Until the initial fetch is in fResults, what the live queries and the
	// node monitor said about nodes meanwhile, which is newer than the fetch.
	bool fInitialFetchApplied = false;
	std::map<node_ref, results_private::EarlyNodeEvent> fEarlyNodeEvents;
	// Moves heard of nodes neither matches nor folders held: a folder looked
	// up ahead (PrepareFolders) may have moved since.
	std::atomic<uint64> fUnknownMoves = 0;

	// Short description to MIME type, filled once for the whole process.
	static std::map<BString, BString> fMimeTypes;
};
