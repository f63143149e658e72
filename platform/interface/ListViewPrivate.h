// Helpers the list views' sources share: the room an item takes, and the
// walks both the shown list and the outline's full list need.
#pragma once

#include <ListItem.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

// Rows an item takes: heights may be fractional (font metrics), rows are not.
inline float
ItemRows(const BListItem* item)
{
	return std::max(0.0f, std::ceil(item->Height()));
}


// Where item is in list; -1 for null or an item not in it.
inline int32
IndexIn(const std::vector<BListItem*>& list, const BListItem* item)
{
	if (item == nullptr)
		return -1;
	auto found = std::find(list.begin(), list.end(), item);
	return found == list.end() ? -1 : int32(found - list.begin());
}


// The index of the i-th selected item of list (from 0); -1 when fewer are.
inline int32
NthSelected(const std::vector<BListItem*>& list, int32 i)
{
	if (i < 0)
		return -1;
	for (int32 index = 0; index < int32(list.size()); index++) {
		if (list[index]->IsSelected() && i-- == 0)
			return index;
	}
	return -1;
}


// Calls visit on the items in order until it returns true. The length is
// read again at every step, as the callers' loops always did.
template<typename Visit>
void
VisitUntil(const std::vector<BListItem*>& list, Visit visit)
{
	for (int32 i = 0; i < int32(list.size()); i++) {
		if (visit(list[i]))
			break;
	}
}

}	// namespace platform
