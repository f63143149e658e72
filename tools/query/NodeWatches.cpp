#include "NodeWatches.h"

#include <NodeMonitor.h>

#include <cstdio>
#include <cstring>

namespace querytool {

void
NodeWatches::Hold(const node_ref& node)
{
	if (fHolders[node]++ > 0)
		return;
	const status_t status = watch_node(&node, B_WATCH_NAME, fTarget);
	if (status != B_OK && !fWarned) {
		fWarned = true;
		fprintf(stderr, "query: cannot follow renames on volume %d: %s\n", int(node.device),
			strerror(status));
	}
}


void
NodeWatches::Release(const node_ref& node)
{
	auto found = fHolders.find(node);
	if (found == fHolders.end() || --found->second > 0)
		return;
	fHolders.erase(found);
	// Fails harmlessly when the watch was refused in the first place.
	(void)watch_node(&node, B_STOP_WATCHING, fTarget);
}

}	// namespace querytool
