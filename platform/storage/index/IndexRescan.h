// IndexRescan: brings a volume's index up to date in place once events were
// lost (the host's queue overflowed, or the volume's folder came back). It
// walks the volume as the first reading did (see VolumeWalk), with the index
// as it stands for reference, and keeps of each folder only what differs: a
// node at its place with the status time and size the index has is taken as
// it is, after a stat; only the others are read whole. Applied under the
// service's lock, what it found becomes changes told as they are: a node
// found under another name moved there, an entry not met again is removed
// with its tree, the rest changed or created. The index is only read while
// the walk runs (by its threads, and by whoever holds the service's lock),
// so a rescan holds the differences beside the index, not a second index.
#pragma once

#include "IndexChange.h"
#include "VolumeWalk.h"

#include <atomic>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace platform {

class IndexRescan : private VolumeWalk {
public:
	// The index must have its root read again (VolumeIndex::ReadRootAgain).
	IndexRescan(VolumeIndex& index, const std::atomic<bool>* cancel);
	~IndexRescan() override;

	// Outside the service's lock, the index left as it is meanwhile; false
	// when cancelled, and then nothing is to be applied.
	[[nodiscard]] bool Walk();
	// Under the service's lock, once walked: brings the index to what the
	// walk found, each change told in changes.
	void Apply(IndexChanges& changes);

private:
	// An entry met at its place whose status changed: read whole.
	struct Changed {
		uint32 slot;
		EntryRecord record;
	};
	// An entry the index does not have at its place: new there, or moved
	// there from where the index has its node.
	struct Placed {
		std::string leaf;
		EntryRecord record;
		// A folder: the index's entry of its node, wherever it is.
		uint32 known = kNone;
		// A folder entered here: its finding.
		uint32 finding = kNone;
		// Set by Apply: the index's entry of the node that moved here, and
		// where it was.
		uint32 mover = kNone;
		uint64 fromFolder = 0;
		std::string fromName;
		bool moved = false;
	};
	// What the walk found of one folder. Found before the folders in it, so
	// that applying them in order finds each folder's parent placed.
	struct Finding {
		// The index's entry for it; kNone for one the index does not have
		// (placed by its parent's finding, see slot).
		uint32 known = kNone;
		uint32 parent = kNone;	// its parent's finding
		std::string leaf;
		// Entered as an entry met at its place.
		bool metHere = false;
		bool listed = false;
		int watch = -1;
		// Another folder had taken its name when it was opened: that one
		// replaces it there.
		bool replaced = false;
		EntryRecord now;
		std::vector<Changed> changed;
		std::vector<Placed> placed;
		// Its entry as the findings are applied.
		uint32 slot = kNone;
	};

	static constexpr uint32 kNone = UINT32_MAX;
	// fMet: an entry found at its place, or one that moved.
	static constexpr uint8 kMet = 1;
	static constexpr uint8 kMoving = 2;

	bool ReadChild(const Folder& folder, const Listing& listing, int fd, const char* leaf,
		Child* child) override;
	void Take(const Folder& folder, Listing& listing) override;
	// A folder to walk, with a finding of its own.
	uint32 EnterFinding(const Folder& parent, const Listing& listing, const Child& child,
		uint32 known);
	// Whether the walk listed the folder of that finding (not another that
	// had taken its name).
	bool Walked(uint32 finding) const;
	// The index's attributes of the node, when its status time and size say
	// they are current.
	bool TakeKnownAttributes(EntryRecord& record) const;
	// The index's folder of that node, or kNone.
	uint32 KnownFolder(const EntryFacts& facts) const;

	void ClaimMovers(std::vector<Placed*>& movers);
	void ApplyFinding(Finding& finding, IndexChanges& changes);
	// A folder found at folder/leaf that the walk did not enter there.
	void PlaceUnwalked(uint32 folder, const std::string& leaf, EntryRecord&& record,
		IndexChanges& changes);
	void ApplyChange(uint32 slot, EntryRecord&& record, IndexChanges& changes);
	void Place(Finding& finding, Placed& placed, IndexChanges& changes);

	std::vector<std::unique_ptr<Finding>> fFindings;
	std::unique_ptr<std::atomic<uint8>[]> fMet;
	uint32 fSlotLimit;
	// A node, told apart from one made later with its number.
	struct NodeKey {
		uint64 inode;
		int64 created;
		uint32 createdNanoseconds;
		explicit NodeKey(const EntryFacts& facts);
		bool operator==(const NodeKey&) const = default;
	};
	struct NodeHash {
		size_t operator()(const NodeKey& key) const;
	};
	// The folders entered, by node: none is walked twice.
	std::unordered_set<NodeKey, NodeHash> fEntered;
	// The folders listed, by node.
	std::unordered_set<NodeKey, NodeHash> fListed;
};

}	// namespace platform
