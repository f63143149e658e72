// The default action of a file shown in a result view.

#include "QueryColumnListView.h"

#include <Entry.h>


entry_ref
QueryColumnListView::ActionFor(entry_ref* ref)
{
	(void)ref;
	entry_ref tracker;
	(void)get_ref_for_path("/boot/beos/system/Tracker", &tracker);
	return tracker;
}
