// Sorting a result view of 100,000 rows: applying a stored column and view
// state (which re-sorts by two columns) and a click on a column title.
// Rows are made directly, one field of each column's kind, not from files.
#include <BitmapField.h>
#include <Column.h>
#include <DataIO.h>
#include <DateField.h>
#include <GuiApplication.h>
#include <IntegerField.h>
#include <Message.h>
#include <Messenger.h>
#include <QueryColumnListView.h>
#include <Row.h>
#include <SizeField.h>
#include <StringField.h>
#include <TypeConstants.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <tuple>

namespace {

constexpr int32 kRows = 100000;
constexpr uint32 kOffTType = FourCC("OFFT");


void
PutLittle(std::string& out, uint32 value)
{
	for (int i = 0; i < 4; i++)
		out += char(value >> (8 * i));
}


void
PutBig(std::string& out, uint32 value)
{
	for (int i = 3; i >= 0; i--)
		out += char(value >> (8 * i));
}


// A column record as the file manager stores it.
std::string
ColumnRecord(const std::string& title, float width, const std::string& attribute,
	uint32 identity)
{
	std::string record;
	PutLittle(record, 0);
	PutLittle(record, 0);
	PutLittle(record, uint32(title.size()));
	record += title;
	record += '\0';
	PutLittle(record, 0);
	uint32 widthBits;
	memcpy(&widthBits, &width, 4);
	PutLittle(record, widthBits);
	PutLittle(record, 0);
	PutLittle(record, uint32(attribute.size()));
	record += attribute;
	record += '\0';
	PutBig(record, identity);
	PutLittle(record, B_STRING_TYPE);
	record += '\0';
	record += '\0';
	return record;
}


// A result view with the stat columns and two attribute columns, not in a
// window, so that the benchmark is the only one to touch it.
class BenchView : public QueryColumnListView {
public:
	BenchView()
		:
		QueryColumnListView(BRect(0, 0, 999, 599), "bench", B_FOLLOW_ALL_SIDES, B_WILL_DRAW,
			entry_ref(), new BMessage(FourCC("qw02")), new BMessenger(), B_FANCY_BORDER, true)
	{
		AddStatColumns();
		BMessage info;
		for (const auto& [name, title, type] : {std::tuple{"Test:label", "Label",
				B_STRING_TYPE}, std::tuple{"Test:count", "Count", B_INT32_TYPE}}) {
			info.AddString("attr:name", name);
			info.AddString("attr:public_name", title);
			info.AddInt32("attr:type", int32(type));
			info.AddBool("attr:viewable", true);
			info.AddInt32("attr:width", 80);
		}
		AddMIMEColumns(&info);
	}

	using QueryColumnListView::ExtractColumnState;
	using QueryColumnListView::ExtractViewState;
};


// A row of every column's kind, with values spread over the rows.
BRow*
RandomRow(std::mt19937& random)
{
	auto* row = new BRow(20);
	const std::string name = "file " + std::to_string(random() % 1000000);
	time_t modified = time_t(1600000000 + random() % 100000000);
	time_t created = modified - time_t(random() % 1000000);
	row->SetField(new BBitmapField(nullptr), 0);
	row->SetField(new BStringField(name.c_str()), 1);
	row->SetField(new BSizeField(off_t(random() % 5000)), 2);
	row->SetField(new BDateField(&modified), 3);
	row->SetField(new BDateField(&created), 4);
	row->SetField(new BStringField("Result Test"), 5);
	row->SetField(new BStringField("/boot/home/data"), 6);
	row->SetField(new BStringField("-rw-r--r--"), 7);
	row->SetField(new BStringField(("label " + std::to_string(random() % 100)).c_str()), 8);
	row->SetField(new BIntegerField(int32(random() % 1000)), 9);
	return row;
}


struct Fixture {
	std::unique_ptr<BenchView> view = std::make_unique<BenchView>();

	explicit Fixture(int64 rows = kRows)
	{
		std::mt19937 random(7);
		for (int64 i = 0; i < rows; i++)
			view->AddRow(RandomRow(random));
	}

	BColumn* Column(const char* title) const
	{
		for (int32 i = 0; i < view->CountColumns(); i++) {
			if (strcmp(view->ColumnAt(i)->Title(), title) == 0)
				return view->ColumnAt(i);
		}
		return nullptr;
	}
};


void
Apply(BenchView& view, void (BenchView::*extract)(BMallocIO*), const std::string& bytes)
{
	BMallocIO stream;
	stream.Write(bytes.data(), bytes.size());
	stream.Seek(0, SEEK_SET);
	(view.*extract)(&stream);
}

}	// namespace


// The column state names four columns and the view state sorts by Size,
// then Name, descending, from rows sorted by Name ascending. Without rows it
// is what reading and applying the states cost by themselves.
static void
BM_ApplyStoredState(benchmark::State& state)
{
	Fixture fixture(state.range(0));
	const std::string columns = ColumnRecord("Name", 220, "_stat/name", 0x4E414D45)
		+ ColumnRecord("Size", 70, "_stat/size", 0x53495A45)
		+ ColumnRecord("Label", 90, "Test:label", 0x4C41424C)
		+ ColumnRecord("Count", 60, "Test:count", 0x434F4E54);
	std::string view(32, '\0');
	PutBig(view, 0x53495A45);
	PutLittle(view, kOffTType);
	PutBig(view, 0x4E414D45);
	PutLittle(view, B_STRING_TYPE);
	view += '\0';

	BColumn* name = fixture.Column("Name");
	for (auto _ : state) {
		state.PauseTiming();
		fixture.view->SetSortColumn(name, false, true);
		state.ResumeTiming();
		Apply(*fixture.view, &BenchView::ExtractColumnState, columns);
		Apply(*fixture.view, &BenchView::ExtractViewState, view);
	}
	if (fixture.view->CountSortColumns() != 2)
		state.SkipWithError("the view state sorted by something else");
}
BENCHMARK(BM_ApplyStoredState)->Arg(0)->Arg(kRows)->Unit(benchmark::kMillisecond)
	->MinTime(2);


// A press and release on a column title, as the header gets them, taking
// turns between Size and Name, so that every click sorts the rows anew.
static void
BM_ClickColumnTitle(benchmark::State& state)
{
	Fixture fixture;
	BView* header = fixture.view->HeaderView();
	BColumn* titles[] = {fixture.Column("Size"), fixture.Column("Name")};
	// The middle of each title: the Name column starts after the icon's 20.
	const float middles[] = {20 + 200 + 25, 20 + 100};
	int next = 0;
	for (auto _ : state) {
		const BPoint where(middles[next], 5);
		header->MouseDown(where);
		header->MouseUp(where);
		if (fixture.view->SortColumnAt(0) != titles[next]) {
			state.SkipWithError("the click sorted by another column");
			break;
		}
		next = 1 - next;
	}
}
BENCHMARK(BM_ClickColumnTitle)->Unit(benchmark::kMillisecond)->MinTime(2);


int
main(int argc, char** argv)
{
	setenv("QT_QPA_PLATFORM", "offscreen", 0);
	char boot[] = "/tmp/hollisk-statebench-XXXXXX";
	if (mkdtemp(boot) != nullptr)
		setenv("HOLLISK_BOOT", boot, 1);
	if (platform::EnsureGuiApplication() != B_OK)
		return 1;
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	std::error_code ignored;
	std::filesystem::remove_all(boot, ignored);
	return 0;
}
