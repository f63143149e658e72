#include "LiveSet.h"

#include <AppDefs.h>
#include <Message.h>
#include <NodeMonitor.h>
#include <Volume.h>
#include <VolumeTable.h>

#include <thread>

namespace exacttest {

namespace {

constexpr size_t kErrorsKept = 20;
constexpr size_t kHistoryKept = 8;

}	// namespace


LiveSetKeeper::LiveSetKeeper()
	:
	BLooper("live set keeper")
{
}


void
LiveSetKeeper::MessageReceived(BMessage* message)
{
	if (message->what != B_QUERY_UPDATE) {
		BLooper::MessageReceived(message);
		return;
	}
	std::lock_guard lock(fLock);
	fUpdates++;
	Apply(*message);
}


void
LiveSetKeeper::Seed(EntryMap entries)
{
	std::lock_guard lock(fLock);
	fEntries = std::move(entries);
}


EntryMap
LiveSetKeeper::Entries()
{
	std::lock_guard lock(fLock);
	return fEntries;
}


std::vector<std::string>
LiveSetKeeper::Errors()
{
	std::lock_guard lock(fLock);
	return fErrors;
}


uint64
LiveSetKeeper::Updates()
{
	std::lock_guard lock(fLock);
	return fUpdates;
}


void
LiveSetKeeper::Fail(std::string error)
{
	if (fErrors.size() < kErrorsKept)
		fErrors.push_back(std::move(error));
}


void
LiveSetKeeper::Note(std::string note)
{
	if (fNotes.size() < kErrorsKept)
		fNotes.push_back(std::move(note));
}


std::vector<std::string>
LiveSetKeeper::Notes()
{
	std::lock_guard lock(fLock);
	return fNotes;
}


void
LiveSetKeeper::Apply(const BMessage& message)
{
	int32 opcode, device;
	int64 node;
	if (message.FindInt32("opcode", &opcode) != B_OK
		|| message.FindInt32("device", &device) != B_OK
		|| message.FindInt64("node", &node) != B_OK) {
		Fail("update without opcode, device or node");
		return;
	}
	if (device != int32(platform::kBootDevice)) {
		Fail("update of device " + std::to_string(device));
		return;
	}
	int64 folder = 0;
	const bool hasFolder = message.FindInt64("directory", &folder) == B_OK;
	const char* name = nullptr;
	const bool hasName = message.FindString("name", &name) == B_OK && name != nullptr;
	const std::string what = std::to_string(folder) + "/" + (hasName ? name : "")
		+ " (node " + std::to_string(node) + ")";
	// A node's earlier updates go with an error or a note about it: they
	// tell a repeat from a removal that never came.
	std::vector<std::string>& history = fHistory[uint64(node)];
	if (history.size() == kHistoryKept)
		history.erase(history.begin());
	history.push_back((opcode == B_ENTRY_CREATED ? "+" : "-") + std::to_string(folder) + "/"
		+ (hasName ? name : ""));
	const auto context = [&history] {
		std::string past;
		for (size_t i = 0; i + 1 < history.size(); i++)
			past += " " + history[i];
		return past.empty() ? past : " (after" + past + ")";
	};

	if (opcode == B_ENTRY_CREATED) {
		if (!hasFolder || !hasName) {
			Fail("created without a folder or a name: " + what);
			return;
		}
		const EntryKey key(uint64(folder), name);
		auto found = fEntries.find(key);
		if (found != fEntries.end()) {
			// A name this set still holds: the entry held was renamed
			// without an update (a move that keeps the match is silent),
			// and a new entry took its name; even the same node, as a new
			// hard link. The one held stays under a name no host entry has,
			// so a true repeat shows as an entry too many.
			if (found->second == uint64(node))
				Note("created again: " + what + context());
			const uint64 stale = found->second;
			fEntries.erase(found);
			fEntries[{uint64(folder), std::string(name) + " (earlier name "
				+ std::to_string(++fEarlierNames) + ")"}] = stale;
		}
		fEntries[key] = uint64(node);
		return;
	}
	if (opcode != B_ENTRY_REMOVED) {
		Fail("unknown opcode " + std::to_string(opcode));
		return;
	}
	// The most precise name the update gives: the entry itself, the node in
	// that folder, the node anywhere (an entry renamed silently since).
	if (hasFolder && hasName) {
		auto found = fEntries.find({uint64(folder), name});
		if (found != fEntries.end() && found->second == uint64(node)) {
			fEntries.erase(found);
			return;
		}
	}
	auto anywhere = fEntries.end();
	for (auto entry = fEntries.begin(); entry != fEntries.end(); ++entry) {
		if (entry->second != uint64(node))
			continue;
		if (hasFolder && entry->first.first == uint64(folder)) {
			fEntries.erase(entry);
			return;
		}
		if (anywhere == fEntries.end())
			anywhere = entry;
	}
	if (anywhere == fEntries.end()) {
		Fail("removed what the set did not hold: " + what + context());
		return;
	}
	fEntries.erase(anywhere);
}


LiveSet::LiveSet(const OraclePredicate& predicate)
	:
	fPredicate(predicate),
	fKeeper(new LiveSetKeeper)
{
	fKeeper->Run();
	BVolume volume(platform::kBootDevice);
	fQuery = std::make_unique<BQuery>();
	fQuery->SetVolume(&volume);
	fQuery->SetPredicate(predicate.text);
	fQuery->SetTarget(BMessenger(fKeeper));
	// Updates wait for the keeper's lock until the fetched entries are in.
	if (!fKeeper->Lock())
		return;
	fStatus = fQuery->Fetch();
	EntryMap entries;
	entry_ref ref;
	node_ref node;
	while (fStatus == B_OK && fQuery->GetNextRef(&ref, &node) == B_OK)
		entries[{uint64(ref.directory), ref.name != nullptr ? ref.name : ""}] = uint64(node.node);
	fKeeper->Seed(std::move(entries));
	fKeeper->Unlock();
}


LiveSet::~LiveSet()
{
	fQuery.reset();
	if (fKeeper->Lock())
		fKeeper->Quit();
}


std::string
Inexactness(LiveSet& set, const std::vector<ReferenceEntry>& reference, const EntryNames& names,
	Renames live)
{
	const std::string text = set.Predicate().text;
	if (set.Status() != B_OK)
		return text + ": live fetch failed (" + std::to_string(set.Status()) + ")";
	const std::vector<std::string> errors = set.Errors();
	if (!errors.empty()) {
		std::string joined;
		for (const std::string& error : errors)
			joined += (joined.empty() ? "" : "; ") + error;
		return text + ": updates that do not apply: " + joined;
	}
	const EntryMap expected = OracleEntries(reference, set.Predicate());
	const std::string liveDifference = Difference(expected, set.Entries(), names, live);
	status_t status;
	const EntryMap fresh = FetchEntries(text.c_str(), &status);
	std::string freshDifference = Difference(expected, fresh, names);
	if (status != B_OK && !expected.empty())
		freshDifference = "fetch failed (" + std::to_string(status) + ")";
	if (liveDifference.empty() && freshDifference.empty())
		return "";
	std::string result = text + ":";
	if (!liveDifference.empty()) {
		result += " live set: " + liveDifference + ".";
		for (const std::string& note : set.Notes())
			result += " " + note + ".";
	}
	if (!freshDifference.empty())
		result += " fresh fetch: " + freshDifference + ".";
	return result;
}


bool
WaitUntilExact(const std::string& root, LiveSets& sets, std::chrono::milliseconds deadline,
	Renames live, std::chrono::duration<double>* waited, std::string* difference)
{
	const auto start = std::chrono::steady_clock::now();
	for (;;) {
		const std::vector<ReferenceEntry> reference = storagetest::ReadReference(root);
		const EntryNames names(root, reference);
		std::string text;
		bool broken = false;
		for (auto& set : sets) {
			const std::string inexact = Inexactness(*set, reference, names, live);
			if (!inexact.empty())
				text += (text.empty() ? "" : "\n") + inexact;
			broken = broken || !set->Errors().empty();
		}
		const auto elapsed = std::chrono::steady_clock::now() - start;
		if (waited != nullptr)
			*waited = elapsed;
		if (difference != nullptr)
			*difference = text;
		if (text.empty())
			return true;
		if (broken || elapsed > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
}

}	// namespace exacttest
