// QueryWindow: the browser, the program's only window. On the left the tree
// of the saved-query folder (groups and saved queries, each with its match
// count), on the right a stack of result views, one per saved query, of
// which the selected one shows. It keeps the groups' collapsed state on disk.
#pragma once

#include <EntryRef.h>
#include <Rect.h>
#include <String.h>
#include <Window.h>

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

class BAlert;
class BDirectory;
class BEntry;
class BListItem;
class BMessage;
class BOutlineListView;
class BPath;
class BView;
class IconCountItem;
class QueryColumnListView;

constexpr const char* kQueryDir = "/boot/home/config/settings/Morvane/Hollisk/Queries";
constexpr const char* kCollapseAttr = "hollisk:collapse";
constexpr float kEdgeSpacer = 5;

// Message codes between the tree, the result views and the window.
constexpr uint32 kSelectMessage = FourCC("qw01");
constexpr uint32 kCountReportMessage = FourCC("qw02");
constexpr uint32 kOpenMessage = FourCC("qw03");

class QueryWindow : public BWindow {
public:
	explicit QueryWindow(BRect frame);
	~QueryWindow() override;

	void MessageReceived(BMessage* message) override;

	// Adds the entries of dir under parent: folders as groups (scanned in
	// turn), saved queries as items with a hidden result view of the given
	// frame. Takes dir.
	void CreateGroups(BDirectory dir, BListItem* parent, BRect frame);
	// Sums the counts below item into it (and its groups); its count. One
	// walk of the list.
	int32 CountItemEntries(IconCountItem* item);

	// Shows a stop alert and waits for its button. Tests replace it to look
	// at the alert instead; the function then owns the alert.
	using AlertRunner = std::function<void(BAlert* alert)>;
	static void SetAlertRunnerForTesting(AlertRunner runner);

	// The result view that shows, or null; read with the window locked.
	QueryColumnListView* CurrentViewForTesting() const { return fCurrentView; }

private:
	// The item the tree shows at the message's "index", or null.
	IconCountItem* ShownItemAt(const BMessage* message) const;
	void SelectItem(BMessage* message);
	void ReportCount(BMessage* message);
	// Marks item and every group above it up to the root, adding change to
	// each group's sum.
	void MarkNewUpward(IconCountItem* item, int64 change);
	void OpenItem(BMessage* message);
	// A folder made in a watched group becomes a group itself.
	void AddCreatedFolder(BMessage* message);
	void ShowStopAlert(const char* text, const char* button);
	void StoreCollapseFlags();
	void PostQuitToApplication();
	// Folders on the way from the root down to item, for a scan that starts
	// below the root.
	void SeedScanPath(BListItem* item);
	// listed is the entry as the folder lists it, entry where it leads.
	void AddFolderEntry(const BEntry& listed, const BEntry& entry, const BPath& path,
		BListItem* parent, BRect frame);
	void AddQueryEntry(const BEntry& entry, const BPath& path, BListItem* parent,
		BRect frame);

	BView* fMainView = nullptr;
	BOutlineListView* fQueryList = nullptr;
	IconCountItem* fRootItem = nullptr;
	BRect fViewFrame;
	std::map<entry_ref, IconCountItem*> fItemMap;
	std::map<BString, QueryColumnListView*> fViewMap;
	// The exact sum of every group with items under it, from the last walk
	// of the whole tree and the reports since; unknown once the tree grows
	// (CreateGroups), until the next walk.
	std::unordered_map<const IconCountItem*, int64> fGroupSums;
	bool fGroupSumsKnown = false;
	QueryColumnListView* fCurrentView = nullptr;
	// The folders of the scan now running, outermost first: a link that
	// leads back to one of them would make the scan recurse without end.
	std::vector<node_ref> fScanPath;
};
