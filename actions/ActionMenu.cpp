// The row's actions are read afresh on every click, so that changes in the
// Actions folder show at once; nothing is cached.

#include <ActionMenu.h>

#include <IconMenuItem.h>
#include <TypeFolder.h>

#include <NodeUtilities.h>
#include <QueryColumnListView.h>
#include <ResultColumns.h>

#include <Bitmap.h>
#include <Directory.h>
#include <Entry.h>
#include <Font.h>
#include <Message.h>
#include <Path.h>
#include <PopUpMenu.h>
#include <Row.h>
#include <StringField.h>

#include <cstdlib>
#include <cstring>
#include <memory>


namespace {

constexpr const char* kActionsFolder = "/boot/home/config/settings/Morvane/Hollisk/Actions";
constexpr const char* kGenericFolder = "/Generic/";
// The defaults of the query and type folders are launched, never offered.
// The generic default ("_DEFAULT") is listed like any other action.
constexpr const char* kHiddenDefault = "_DEFAULT_";
constexpr const char* kMenuName = "QCLVMenu";


const char*
StringCell(BRow* row, int32 index)
{
	auto* field = dynamic_cast<BStringField*>(row->GetField(index));
	return field != nullptr ? field->String() : nullptr;
}


// The entry a row shows, from its folder and name cells.
[[nodiscard]] bool
TargetOf(BRow* row, entry_ref* target)
{
	const char* folder = StringCell(row, kPathIndex);
	const char* name = StringCell(row, kNameIndex);
	if (folder == nullptr || name == nullptr)
		return false;
	BPath path(folder, name);
	return path.InitCheck() == B_OK && get_ref_for_path(path.Path(), target) == B_OK;
}


std::unique_ptr<BMessage>
ActionMessage(const entry_ref& target, const entry_ref& action)
{
	auto message = std::make_unique<BMessage>(kLaunchActionMessage);
	message->AddRef("targetRef", &target);
	message->AddRef("actionRef", &action);
	return message;
}


// Adds one item per entry of the folder, in the order the file system lists
// them, after a separator when earlier folders gave items. The entries stay
// as they are (a link is offered as the link); only the icon is the target's.
void
AddFolderGroup(BPopUpMenu* menu, const BString& folderPath, const entry_ref& target)
{
	BDirectory folder(folderPath.String());
	if (folder.InitCheck() != B_OK)
		return;
	bool groupStarted = false;
	entry_ref action;
	while (folder.GetNextRef(&action) == B_OK) {
		if (action.name == nullptr || strcmp(action.name, kHiddenDefault) == 0)
			continue;
		BPath actionPath(&action);
		if (actionPath.InitCheck() != B_OK)
			continue;
		if (!groupStarted) {
			if (menu->CountItems() > 0)
				menu->AddSeparatorItem();
			groupStarted = true;
		}
		BBitmap* icon = ReadNodeIcon(actionPath.Path(), kSmallIcon, true);
		menu->AddItem(new IconMenuItem(icon, action.name,
			ActionMessage(target, action).release(), true));
	}
}

}	// namespace


BPopUpMenu*
generate_menu(BRow* row, BColumnListView* view)
{
	// The query folder is named by the query's leaf, which only the result
	// view knows: the handler name the view was made with is the full path.
	auto* results = dynamic_cast<QueryColumnListView*>(view);
	if (row == nullptr || results == nullptr)
		return nullptr;
	entry_ref target;
	if (!TargetOf(row, &target))
		return nullptr;

	// The type is outside input naming a folder: only a well-formed MIME type
	// selects one, anything else counts as no type (the Actions folder itself).
	char* type = QueryColumnListView::MIMETypeFor(&target);
	const BString typeFolder = BString(kActionsFolder) << "/" << TypeFolderName(type);
	free(type);
	const BString genericFolder = BString(kActionsFolder) << kGenericFolder;

	auto menu = std::make_unique<BPopUpMenu>(kMenuName);
	menu->SetFont(be_plain_font, B_FONT_ALL);
	// A saved query always has a leaf; without one there is no query folder
	// (the Actions folder itself is the untyped files' folder, not the query's).
	const char* query = results->Name();
	if (query != nullptr && query[0] != '\0')
		AddFolderGroup(menu.get(), BString(kActionsFolder) << "/" << query, target);
	AddFolderGroup(menu.get(), typeFolder, target);
	AddFolderGroup(menu.get(), genericFolder, target);
	if (menu->CountItems() == 0)
		return nullptr;
	menu->SetTargetForItems(view);
	return menu.release();
}
