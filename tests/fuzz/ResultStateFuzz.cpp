// Feeds arbitrary bytes to a result view's readers of the file manager's
// stored column and view state, which come with query files from anywhere.
// The first two bytes (little-endian) say how many of the rest are column
// state; what follows is view state. Each input gets a fresh view with stat
// and attribute columns (one of them titled like a stat column), the column
// state applied first, as attaching does.
//
// Besides whatever the sanitizers catch, the view must keep every column and
// its icon column shown, keep one or two sort columns, and stay as it was
// for states too short to hold a record.

#include <Column.h>
#include <DataIO.h>
#include <GuiApplication.h>
#include <Message.h>
#include <Messenger.h>
#include <QueryColumnListView.h>
#include <TypeConstants.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The shortest column record: a title and an attribute name of no bytes.
constexpr size_t kShortestColumnRecord = 40;
constexpr size_t kViewStateSize = 49;

// The boot volume of this process, removed when it ends.
std::string gBootFolder;


BMessage
AttributeInfo()
{
	struct Entry {
		const char* name;
		const char* publicName;
		uint32 type;
	} entries[] = {
		{"Test:label", "Label", B_STRING_TYPE},
		{"Test:count", "Count", B_INT32_TYPE},
		{"Test:when", "When", B_TIME_TYPE},
		// Takes the stat column's title; the stat record stays found by its
		// identity alone.
		{"Test:size", "Size", B_INT64_TYPE},
		{"Test:other-label", "Label", B_STRING_TYPE},
	};
	BMessage info;
	for (const Entry& entry : entries) {
		info.AddString("attr:name", entry.name);
		info.AddString("attr:public_name", entry.publicName);
		info.AddInt32("attr:type", int32(entry.type));
		info.AddBool("attr:viewable", true);
		info.AddInt32("attr:alignment", 0);
		info.AddInt32("attr:width", 80);
	}
	return info;
}


// A result view with its catalogue built, not attached to any window.
class StateView : public QueryColumnListView {
public:
	StateView()
		:
		QueryColumnListView(BRect(0, 0, 599, 299), "fuzz", B_FOLLOW_ALL_SIDES, B_WILL_DRAW,
			entry_ref(), new BMessage(FourCC("qw02")), new BMessenger(), B_FANCY_BORDER, true)
	{
		AddStatColumns();
		BMessage info = AttributeInfo();
		AddMIMEColumns(&info);
	}

	using QueryColumnListView::ExtractColumnState;
	using QueryColumnListView::ExtractViewState;
};


void
Apply(StateView& view, void (StateView::*extract)(BMallocIO*), const uint8_t* data,
	size_t size)
{
	// As attaching does: only states of more than 1 byte are handed on.
	if (size <= 1)
		return;
	BMallocIO stream;
	if (stream.Write(data, size) != ssize_t(size))
		abort();
	stream.Seek(0, SEEK_SET);
	(view.*extract)(&stream);
}


bool
AllVisible(const StateView& view)
{
	for (int32 i = 0; i < view.CountColumns(); i++) {
		if (!view.ColumnAt(i)->IsVisible())
			return false;
	}
	return true;
}


bool
SortedByNameAscending(const StateView& view)
{
	return view.CountSortColumns() == 1
		&& strcmp(view.SortColumnAt(0)->Title(), "Name") == 0
		&& view.SortColumnAt(0)->SortAscending();
}

}	// namespace


// Qt's font libraries keep caches they never free; they are not the view's.
extern "C" const char*
__lsan_default_suppressions()
{
	return "leak:libfontconfig.so\nleak:libharfbuzz.so\nleak:libfreetype.so\n";
}


extern "C" int
LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	// The view looks up its (empty) query file: keep the platform's boot
	// volume out of the user's folders.
	char boot[] = "/tmp/hollisk-fuzz-boot-XXXXXX";
	if (mkdtemp(boot) != nullptr) {
		setenv("HOLLISK_BOOT", boot, 1);
		gBootFolder = boot;
		atexit([] {
			std::error_code ignored;
			std::filesystem::remove_all(gBootFolder, ignored);
		});
	}
	if (platform::EnsureGuiApplication() != B_OK)
		abort();
	// The first view fills the font caches, which stay; later inputs would
	// otherwise look as if they leaked them.
	StateView warmUp;
	return 0;
}


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	size_t columnSize = 0;
	if (size >= 2) {
		columnSize = size_t(data[0]) | size_t(data[1]) << 8;
		data += 2;
		size -= 2;
	}
	if (columnSize > size)
		columnSize = size;
	const uint8_t* viewData = data + columnSize;
	const size_t viewSize = size - columnSize;

	StateView view;
	const int32 columns = view.CountColumns();
	Apply(view, &StateView::ExtractColumnState, data, columnSize);
	if (view.CountColumns() != columns || !view.ColumnAt(0)->IsVisible())
		abort();
	if (columnSize < kShortestColumnRecord && !AllVisible(view))
		abort();

	Apply(view, &StateView::ExtractViewState, viewData, viewSize);
	if (view.CountSortColumns() < 1 || view.CountSortColumns() > 2)
		abort();
	if (viewSize < kViewStateSize && !SortedByNameAscending(view))
		abort();
	return 0;
}
