// The file manager's stored column and view state of a result view.

#include "QueryColumnListView.h"

#include <DataIO.h>


void
QueryColumnListView::ExtractColumnState(BMallocIO* data)
{
	(void)data;
}


void
QueryColumnListView::ExtractViewState(BMallocIO* data)
{
	(void)data;
}
