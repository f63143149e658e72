#include <Query.h>

#include "index/IndexService.h"
#include "query/LiveQuery.h"
#include "query/Predicate.h"

#include <Entry.h>
#include <Volume.h>

#include <cstring>
#include <string>
#include <vector>

namespace platform {

struct QueryState {
	dev_t device = 0;
	bool hasVolume = false;
	bool hasPredicate = false;
	std::string text;
	status_t parseStatus = B_OK;
	std::string error;
	BMessenger target;
	bool hasTarget = false;
	uint32 watchFlags = 0;
	BMessenger watchTarget;
	bool fetched = false;
	// The matches, with the node of each as the index knows it, once the
	// volume's index has them; until EndFetch, the service fills it in.
	std::unique_ptr<IndexService::FetchRequest> request;
	size_t next = 0;
	// The predicate the request reads and, with a target, the live query
	// registered with the index service until EndFetch.
	std::unique_ptr<LiveQuery> live;

	// The request, filled: the first use waits for the volume's index.
	IndexService::FetchRequest& Fetched()
	{
		if (!request->done)
			IndexService::Default().WaitFetched(request.get());
		return *request;
	}

	void Stop()
	{
		if (request != nullptr)
			IndexService::Default().EndFetch(request.get());
		request.reset();
		live.reset();
	}
};

}	// namespace platform

using platform::IndexService;
using platform::LiveQuery;
using platform::QueryState;


BQuery::BQuery()
	:
	fState(std::make_unique<QueryState>())
{
}


BQuery::~BQuery()
{
	fState->Stop();
}


status_t
BQuery::Clear()
{
	fState->Stop();
	fState = std::make_unique<QueryState>();
	return B_OK;
}


status_t
BQuery::SetVolume(const BVolume* volume)
{
	if (fState->fetched)
		return B_NOT_ALLOWED;
	if (volume == nullptr || volume->InitCheck() != B_OK)
		return B_BAD_VALUE;
	fState->device = volume->Device();
	fState->hasVolume = true;
	return B_OK;
}


status_t
BQuery::SetPredicate(const char* expression)
{
	if (fState->fetched)
		return B_NOT_ALLOWED;
	if (expression == nullptr)
		return B_BAD_VALUE;
	fState->text = expression;
	fState->hasPredicate = true;
	platform::Predicate predicate;
	fState->parseStatus = predicate.Parse(fState->text);
	fState->error = predicate.Error();
	return fState->parseStatus;
}


status_t
BQuery::GetPredicate(char* buffer, size_t length)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (!fState->hasPredicate)
		return B_NO_INIT;
	if (length < fState->text.size() + 1)
		return B_BAD_VALUE;
	memcpy(buffer, fState->text.c_str(), fState->text.size() + 1);
	return B_OK;
}


status_t
BQuery::GetPredicate(BString* predicate)
{
	if (predicate == nullptr)
		return B_BAD_VALUE;
	if (!fState->hasPredicate)
		return B_NO_INIT;
	predicate->SetTo(fState->text.c_str());
	return B_OK;
}


size_t
BQuery::PredicateLength()
{
	return fState->hasPredicate ? fState->text.size() + 1 : 0;
}


status_t
BQuery::SetTarget(BMessenger messenger)
{
	if (fState->fetched)
		return B_NOT_ALLOWED;
	if (!messenger.IsValid())
		return B_BAD_VALUE;
	fState->target = messenger;
	fState->hasTarget = true;
	return B_OK;
}


bool
BQuery::IsLive() const
{
	return fState->hasTarget;
}


dev_t
BQuery::TargetDevice() const
{
	return fState->hasVolume ? fState->device : dev_t(-1);
}


const char*
BQuery::PredicateError() const
{
	return fState->error.c_str();
}


status_t
BQuery::WatchMatches(uint32 flags, const BMessenger& target)
{
	if (fState->fetched)
		return B_NOT_ALLOWED;
	if (!target.IsValid())
		return B_BAD_VALUE;
	fState->watchFlags = flags;
	fState->watchTarget = target;
	return B_OK;
}


status_t
BQuery::Fetch()
{
	QueryState& state = *fState;
	if (state.fetched)
		return B_NOT_ALLOWED;
	if (state.hasPredicate && state.parseStatus != B_OK)
		return B_BAD_VALUE;
	if (!state.hasVolume || !state.hasPredicate)
		return B_NO_INIT;

	auto live = std::make_unique<LiveQuery>();
	live->device = state.device;
	live->target = state.target;
	if (live->predicate.Parse(state.text) != B_OK)
		return B_BAD_VALUE;
	if (live->predicate.IsEmpty())
		return B_NO_INIT;
	IndexService::Prepare(live->predicate);

	auto request = std::make_unique<IndexService::FetchRequest>();
	request->device = state.device;
	request->predicate = &live->predicate;
	if (state.hasTarget)
		request->live = live.get();
	request->watchFlags = state.watchFlags;
	request->watchTarget = state.watchTarget;
	// The request and the predicate it reads must outlive its filling.
	state.live = std::move(live);
	state.request = std::move(request);
	const status_t status = IndexService::Default().Fetch(state.request.get());
	if (status != B_OK) {
		state.request.reset();
		state.live.reset();
		return status;
	}
	state.fetched = true;
	return B_OK;
}


status_t
BQuery::GetNextRef(entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	if (!fState->fetched)
		return B_FILE_ERROR;
	const auto& results = fState->Fetched().refs;
	if (fState->next >= results.size())
		return B_ENTRY_NOT_FOUND;
	*ref = results[fState->next++];
	return B_OK;
}


status_t
BQuery::GetNextRef(entry_ref* ref, node_ref* node)
{
	if (node == nullptr)
		return B_BAD_VALUE;
	const size_t index = fState->next;
	const status_t status = GetNextRef(ref);
	if (status == B_OK)
		*node = node_ref(fState->device, fState->Fetched().nodes[index]);
	return status;
}


status_t
BQuery::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	entry_ref ref;
	const status_t status = GetNextRef(&ref);
	if (status != B_OK)
		return status;
	return entry->SetTo(&ref, traverse);
}


status_t
BQuery::Rewind()
{
	if (!fState->fetched)
		return B_FILE_ERROR;
	fState->next = 0;
	return B_OK;
}


int32
BQuery::CountEntries()
{
	if (!fState->fetched)
		return B_FILE_ERROR;
	return int32(fState->Fetched().refs.size() - fState->next);
}
