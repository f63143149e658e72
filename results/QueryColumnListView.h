// QueryColumnListView: the live result list of one saved query. It reads the
// query's predicate and volumes when it is made, and (once attached) runs the
// query on each volume and shows one row per matching entry.
#pragma once

#include <ColumnListView.h>
#include <EntryRef.h>
#include <Messenger.h>
#include <OS.h>
#include <String.h>
#include <Volume.h>

#include <map>
#include <memory>
#include <vector>

class BMessage;
class BQuery;
class BRow;
class ci_internal;

// One entry known to match: its name and its node, by which node-monitor
// messages about it are recognised.
struct result {
	entry_ref ref;
	node_ref node;
};

class QueryColumnListView : public BColumnListView {
public:
	// Takes notifyMessage and notifyMessenger: the count report's template
	// and where the reports go.
	QueryColumnListView(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
		entry_ref ref, BMessage* notifyMessage, BMessenger* notifyMessenger,
		border_style border = B_NO_BORDER, bool showHorizontalScrollbar = true);
	~QueryColumnListView() override;

	void AttachedToWindow() override;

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

	// What the construction read, for the window's and the tests' eyes.
	const BString& Predicate() const { return fPredicate; }
	const std::vector<BVolume>& Volumes() const { return fVolumes; }
	const entry_ref& QueryRef() const { return fQueryRef; }

private:
	std::unique_ptr<BMessage> fNotifyMessage;
	std::unique_ptr<BMessenger> fNotifyMessenger;
	entry_ref fQueryRef;
	BString fMimeType;
	std::map<BString, uint32> fTypeMap;
	std::map<BString, int32> fFieldIndexByAttr;
	std::map<int32, BString> fAttrByFieldIndex;
	std::map<uint32, ci_internal*> fColumnsByHash;
	// The column records are owned through this map.
	std::map<BString, ci_internal*> fColumnsByPublicName;
	int32 fNextFieldIndex = 0;
	std::map<entry_ref, BRow*> fRows;
	thread_id fAdderThread = -1;
	std::unique_ptr<BMessenger> fSelfMessenger;
	std::vector<entry_ref> fPendingRefs;
	bool fInitialFetchPending = false;
	BString fPredicate;
	std::vector<BVolume> fVolumes;
	std::vector<std::unique_ptr<BQuery>> fQueries;
	std::map<entry_ref, result> fResults;

	// Short description to MIME type, filled once for the whole process.
	static std::map<BString, BString> fMimeTypes;
};
