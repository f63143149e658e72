// The default action of a file shown in a result view: the saved query's
// own default beats the file type's, which beats the generic one; without
// any, the file manager opens the file.

#include "QueryColumnListView.h"

#include <TypeFolder.h>

#include <Entry.h>
#include <Path.h>

#include <cstdlib>


namespace {

constexpr const char* kActionsFolder = "/boot/home/config/settings/Morvane/Hollisk/Actions";
constexpr const char* kDefaultAction = "_DEFAULT_";
constexpr const char* kGenericFolder = "Generic";
// Unlike the other two defaults, without the trailing underscore.
constexpr const char* kGenericDefaultAction = "_DEFAULT";
constexpr const char* kFileManager = "/boot/beos/system/Tracker";


// The entry at Actions/folder/leaf, links not followed: a link counts even
// when its target is gone (the launcher then says so). An empty folder adds
// nothing, so a file without a type looks in the Actions folder itself.
bool
FindAction(const char* folder, const char* leaf, entry_ref* ref)
{
	BPath path(kActionsFolder);
	if (path.Append(folder) != B_OK || path.Append(leaf) != B_OK || path.Path() == nullptr)
		return false;
	BEntry entry(path.Path(), false);
	return entry.Exists() && entry.GetRef(ref) == B_OK;
}

}	// namespace


entry_ref
QueryColumnListView::ActionFor(entry_ref* ref)
{
	entry_ref action;
	const char* query = Name();
	if (FindAction(query != nullptr ? query : "", kDefaultAction, &action))
		return action;

	// A type is outside input naming a folder: one that is not a well-formed
	// MIME type (".." would lead out of the Actions folder) counts as none.
	char* type = MIMETypeFor(ref);
	const BString typeFolder = TypeFolderName(type);
	free(type);
	if (FindAction(typeFolder.String(), kDefaultAction, &action))
		return action;

	if (FindAction(kGenericFolder, kGenericDefaultAction, &action))
		return action;

	// Taken whether it exists or not: the launcher knows it by its path.
	(void)get_ref_for_path(kFileManager, &action);
	return action;
}
