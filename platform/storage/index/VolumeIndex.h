// VolumeIndex: every entry of one query volume (folder, leaf, inode, stat
// facts, attributes) in memory, with the watch of each of its folders, and
// the operations that bring it up to date with the host, each reporting what
// changed. Built by IndexWalk, kept current by the index service's thread.
//
// Not thread-safe: guarded by the index service's lock (the walk that builds
// one runs before it is published).
#pragma once

#include "EntryTable.h"
#include "FolderWatcher.h"
#include "IndexChange.h"

#include <Descriptors.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class VolumeIndex {
public:
	VolumeIndex(dev_t device, std::string hostRoot, FolderWatcher& watcher);
	~VolumeIndex();

	// Reads the root; B_ENTRY_NOT_FOUND when the volume's folder is gone.
	[[nodiscard]] status_t InitRoot();
	// The same before the volume is read again (IndexRescan): a change of
	// the root is told, and a folder that took the volume's path has none
	// of the old one's entries.
	[[nodiscard]] status_t ReadRootAgain(IndexChanges& changes);

	dev_t Device() const { return fDevice; }
	const std::string& HostRoot() const { return fHostRoot; }
	uint64 HostDevice() const { return fHostDevice; }
	// Whether an entry read on the host is one of this volume's: not on
	// another mount, nor the folder of another volume inside this one (left
	// out with its tree, as a file system leaves out what is mounted on it).
	bool Holds(const EntryRecord& record) const;
	FolderWatcher& Watcher() { return fWatcher; }
	EntryTable& Entries() { return fEntries; }
	const EntryTable& Entries() const { return fEntries; }

	std::string HostPath(uint32 slot) const;
	uint64 FolderInode(uint32 slot) const;
	bool IsFolder(uint32 slot) const;

	// Watches: the folder slot of a watch id, or kNone. A watch id below 0
	// (the host refused it) leaves the folder unwatched.
	uint32 FolderOfWatch(int watch) const;
	void SetWatch(uint32 folder, int watch);
	// Folders the host refused to watch (out of watches): changes in them
	// are missed until RetryWatches watches them and reads them again.
	size_t CountUnwatched() const { return fUnwatched.size(); }
	// Whether some folder waits for its watch, for want of room or because
	// its path led nowhere when it was asked for (it had moved on).
	bool WaitsForWatches() const { return !fUnwatched.empty() || !fLost.empty(); }
	void RetryWatches(IndexChanges& changes);

	// Whether the volume's folder is still where it was. When it is not,
	// EmptyOut forgets every entry: the volume is empty until its folder is
	// back and walked again.
	bool RootIsWhereKnown() const { return FolderIsWhereKnown(EntryTable::kRoot); }
	void EmptyOut(IndexChanges& changes);
	bool IsEmptiedOut() const { return fEmptiedOut; }
	void WatchGone(int watch);
	const std::unordered_map<int, uint32>& Watches() const { return fFolderByWatch; }

	// Re-reads folder/leaf from the host and records what differs. An entry
	// missing on the host is left as it is: it was renamed or deleted, and
	// the event that says so comes later (Forget and Move apply them).
	// False when the folder itself is no longer at the path the index knows
	// (its move is still to be applied): the caller asks again later.
	bool Refresh(uint32 folder, std::string_view leaf, bool readAttributes,
		IndexChanges& changes);
	bool FolderIsWhereKnown(uint32 folder) const;
	// Re-reads the facts of an entry in place (a folder whose content changed).
	void RefreshFacts(uint32 slot, IndexChanges& changes);
	// A rename or move inside this volume; false when the entry must be
	// read at its new place later, as with Refresh.
	bool Move(uint32 fromFolder, std::string_view fromLeaf, uint32 toFolder,
		std::string_view toLeaf, IndexChanges& changes);
	// Forgets the entry at folder/leaf with everything below it.
	void Forget(uint32 folder, std::string_view leaf, IndexChanges& changes);

	// After a walk made while the volume changed: a node the walk met under
	// more names than it has links (any folder met twice) moved while the
	// walk went on, and was met before and after. Each of its entries is
	// looked at again, and those no longer holding it are forgotten (their
	// moves' events follow), so that no entry shows under a name it left.
	void ForgetNamesLeftDuringTheWalk(IndexChanges& changes);

	// Adds a new entry with, for a folder, its whole tree (walked here, on
	// the calling thread).
	void AddTree(uint32 folder, std::string_view leaf, EntryRecord&& record,
		IndexChanges& changes);

	// Reads again every file whose node has other links: a change made
	// through a link the index never learned of, in a folder that has left
	// the volume since, shows only there.
	void RefreshLinkedNodes(IndexChanges& changes);
	// Reads again every file whose status changed since the index read it
	// (a stat of each, its attributes where it changed): what was done
	// through a link made and gone unseen shows only so. Sweeps the folders
	// from slot `from` on until about `files` files are looked at, and
	// gives back the slot to go on from, or EntryTable::kNone once done.
	uint32 SweepStatus(uint32 from, size_t files, IndexChanges& changes);
	// The files a sweep looks at in one step while the service holds its
	// lock, a few milliseconds' work: batches and fetches go between.
	static constexpr size_t kSweepStep = 4096;

	// A change of the entry at slot, about its node.
	IndexChange ChangeOf(uint32 slot, IndexChange::Kind kind) const;
	// The change in place that the entry at slot would see if it took these
	// facts and attributes: nothing to tell when neither flag nor list says
	// anything changed.
	IndexChange ChangeTo(uint32 slot, const EntryFacts& facts, std::string_view attributes) const;

	// While the index keeps folders, a folder it opens (its path checked
	// once to lead to it) stays open, and is read through, until it stops
	// keeping them: a batch of events comes to few folders, each many times.
	// The descriptor is the folder wherever it moves meanwhile. Kept for a
	// batch only, so that a volume is never held busy.
	void KeepFolders(bool keep);

private:
	// Applies what it found with the operations below.
	friend class IndexRescan;

	void TakeRoot(EntryRecord&& root);
	void RemoveTree(uint32 slot, IndexChanges& changes);
	// Adds an entry at folder/leaf, told as made; its slot.
	uint32 Create(uint32 folder, std::string_view leaf, EntryRecord&& record,
		IndexChanges& changes);
	// Moves the entry at slot to folder/leaf, and gives back its move to
	// tell, from where it was.
	[[nodiscard]] IndexChange Relink(uint32 slot, uint32 folder, std::string_view leaf);
	// The slots of the node's links but `except`: entries of that very
	// node, not of one made later with its number.
	std::vector<uint32> LinksOf(const EntryFacts& facts, uint32 except = EntryTable::kNone) const;
	// The folder slot holding that very node (not merely its number), or
	// kNone; stillThere says whether its path still leads to it.
	uint32 SameFolderElsewhere(const EntryFacts& facts, bool* stillThere) const;
	// Stores what was read of the entry at slot, and of every other link of
	// its node, with the change (when there is one) of each.
	void UpdateNode(uint32 slot, EntryRecord&& record, IndexChange&& change,
		IndexChanges& changes);
	// Gives the other links of the node at slot its facts and attributes.
	void ShareWithLinks(uint32 slot, IndexChanges& changes);
	// Reads the node at slot again through another of its links.
	void RefreshOtherLinks(uint32 slot, IndexChanges& changes);
	// Stores what was read of the entry at slot, with the changes found
	// (UpdateNode), when it is still the node the index has there.
	bool Store(uint32 slot, EntryRecord&& record, IndexChanges& changes);
	// Reads the entry at slot again by its path and stores it so.
	bool ReadAgain(uint32 slot, IndexChanges& changes);
	bool IsBelow(uint32 slot, uint32 ancestor) const;
	// A link of a node with others, unlinked while a program may still have
	// it open: the host reports what is written through it under its old
	// name, which the node's remaining links must then be read for.
	void RememberUnlinked(uint32 folder, uint32 slot);
	void RefreshUnlinked(uint32 folder, std::string_view leaf, IndexChanges& changes);

	// A folder opened through its path, once that path is checked to lead
	// to it; its entries are read relative to the descriptor.
	struct OpenedFolder {
		// Shared with the index while it keeps folders.
		std::shared_ptr<const UniqueFd> fd;
		int Fd() const { return fd != nullptr ? fd->Get() : -1; }
		// The folder's name for calls that take only a path (a watch).
		std::string Name() const { return "/proc/self/fd/" + std::to_string(Fd()) + "/."; }
	};
	// elsewhere (when given) says, on failure, whether the path led nowhere
	// or to another node, which waiting for the folder's move may mend.
	bool Open(uint32 folder, OpenedFolder* opened, bool* elsewhere = nullptr) const;
	static void List(const OpenedFolder& opened, std::vector<std::string>* leaves);
	void Reread(uint32 folder, const OpenedFolder& opened, IndexChanges& changes);

	dev_t fDevice;
	std::string fHostRoot;
	uint64 fHostDevice = 0;
	// (host device, inode) of the roots of the volumes inside this one.
	std::set<std::pair<uint64, uint64>> fInnerRoots;
	FolderWatcher& fWatcher;
	EntryTable fEntries;
	std::unordered_map<int, uint32> fFolderByWatch;
	std::unordered_map<uint32, int> fWatchOfFolder;
	std::set<uint32> fUnwatched;
	std::set<uint32> fLost;
	// (folder serial, leaf) of unlinked links -> their node, oldest first
	// in fUnlinkedOrder, which bounds them.
	std::map<std::pair<uint64, std::string>, EntryFacts> fUnlinked;
	std::deque<std::pair<uint64, std::string>> fUnlinkedOrder;
	bool fEmptiedOut = false;
	struct KeptFolder {
		uint32 slot;
		uint64 serial;
		std::shared_ptr<const UniqueFd> fd;
	};
	// The most recently opened, at most a share of the descriptors the
	// process may have; one let go stays open for whoever still reads
	// through it.
	mutable std::deque<KeptFolder> fKeptFolders;
	bool fKeepingFolders = false;
	// The kept descriptor of folder, or null.
	std::shared_ptr<const UniqueFd> KeptFolderFd(uint32 folder) const;
};

// The differences of two records of the same node.
bool FactsDiffer(const EntryFacts& a, const EntryFacts& b);
void DiffAttributes(std::string_view before, std::string_view after,
	std::vector<uint32>& changed);

}	// namespace platform
