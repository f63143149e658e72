#include <NodeMonitor.h>

#include "index/IndexService.h"

#include <Handler.h>
#include <Looper.h>

using platform::IndexService;


status_t
watch_node(const node_ref* node, uint32 flags, BMessenger target)
{
	if (node == nullptr)
		return B_BAD_VALUE;
	IndexService& service = IndexService::Default();
	std::unique_lock lock(service.Lock());
	if (flags == B_STOP_WATCHING)
		return service.Watchers().Stop(*node, target);
	if (!target.IsValid())
		return B_BAD_VALUE;
	if ((flags & B_WATCH_ALL) == 0)
		return B_OK;	// mounting is not watched here
	// Nodes are followed through their volume's index; the node itself is
	// not looked up, so a node whose creation the index has not seen yet
	// can be watched at once.
	if (service.IndexFor(node->device, lock) == nullptr)
		return B_UNSUPPORTED;
	return service.Watchers().Watch(*node, flags & B_WATCH_ALL, target);
}


status_t
watch_node(const node_ref* node, uint32 flags, const BHandler* handler, const BLooper* looper)
{
	status_t status = B_OK;
	BMessenger target(handler, looper, &status);
	if (status != B_OK)
		return status;
	return watch_node(node, flags, target);
}


status_t
stop_watching(BMessenger target)
{
	IndexService& service = IndexService::Default();
	std::lock_guard lock(service.Lock());
	service.Watchers().StopAll(target);
	return B_OK;
}


status_t
stop_watching(const BHandler* handler, const BLooper* looper)
{
	status_t status = B_OK;
	BMessenger target(handler, looper, &status);
	if (status != B_OK)
		return status;
	return stop_watching(target);
}
