// The user's commands on a result view's rows: keys, opening the selection,
// launching an action with the selected files.

#include "QueryColumnListView.h"


void
QueryColumnListView::KeyDown(const char* bytes, int32 numBytes)
{
	BColumnListView::KeyDown(bytes, numBytes);
}
