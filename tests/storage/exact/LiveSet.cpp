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
			// A name the set holds still: a repeat, or a move the set was
			// never told of, and the entry held keeps a name that leads
			// nowhere.
			Fail("created what the set held: " + what + context());
			return;
		}
		fEntries[key] = uint64(node);
		return;
	}
	if (opcode != B_ENTRY_REMOVED) {
		Fail("unknown opcode " + std::to_string(opcode));
		return;
	}
	// By the entry's name: one moved since was told as a removal and a
	// creation, and a node's other links are entries of their own.
	auto found = hasFolder && hasName ? fEntries.find({uint64(folder), name}) : fEntries.end();
	if (found == fEntries.end() || found->second != uint64(node)) {
		Fail("removed what the set did not hold: " + what + context());
		return;
	}
	fEntries.erase(found);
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
Inexactness(LiveSet& set, const std::vector<ReferenceEntry>& reference, const EntryNames& names)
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
	const std::string liveDifference = Difference(expected, set.Entries(), names);
	status_t status;
	const EntryMap fresh = FetchEntries(text.c_str(), &status);
	std::string freshDifference = Difference(expected, fresh, names);
	if (status != B_OK && !expected.empty())
		freshDifference = "fetch failed (" + std::to_string(status) + ")";
	if (liveDifference.empty() && freshDifference.empty())
		return "";
	std::string result = text + ":";
	if (!liveDifference.empty())
		result += " live set: " + liveDifference + ".";
	if (!freshDifference.empty())
		result += " fresh fetch: " + freshDifference + ".";
	return result;
}


bool
WaitUntilExact(const std::string& root, LiveSets& sets, std::chrono::milliseconds deadline,
	std::chrono::duration<double>* waited, std::string* difference)
{
	const auto start = std::chrono::steady_clock::now();
	for (;;) {
		const std::vector<ReferenceEntry> reference = storagetest::ReadReference(root);
		const EntryNames names(root, reference);
		std::string text;
		bool broken = false;
		for (auto& set : sets) {
			const std::string inexact = Inexactness(*set, reference, names);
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
