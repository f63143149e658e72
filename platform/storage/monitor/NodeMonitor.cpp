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
	return IndexService::Default().WatchNode(*node, flags, target);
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
	IndexService::Default().StopWatching(target);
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
