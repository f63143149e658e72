// Costs of the column list view that grow with the number of rows: sorted
// insertion, removal, IndexOf, and a redraw (which must not grow at all).
#include <ColumnListView.h>
#include <GuiApplication.h>
#include <IntegerColumn.h>
#include <IntegerField.h>
#include <Row.h>
#include <StringColumn.h>
#include <StringField.h>
#include <Window.h>
#include <WindowTesting.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct List {
	std::unique_ptr<BColumnListView> owner;
	BColumnListView* list;
	BStringColumn* name;

	List()
		:
		owner(std::make_unique<BColumnListView>(BRect(0, 0, 599, 399), "bench",
			B_FOLLOW_ALL_SIDES, B_WILL_DRAW)),
		list(owner.get()),
		name(new BStringColumn("Name", 200, 50, 400, B_TRUNCATE_END))
	{
		list->AddColumn(name, 0);
		list->AddColumn(new BIntegerColumn("Number", 80, 40, 200), 1);
		list->SetSortingEnabled(true);
		list->SetSortColumn(name, false, true);
	}
};


BRow*
RandomRow(std::mt19937& random)
{
	auto* row = new BRow(20);
	std::string name = "file " + std::to_string(random() % 1000000);
	row->SetField(new BStringField(name.c_str()), 0);
	row->SetField(new BIntegerField(int32(random() % 1000)), 1);
	return row;
}


void
Fill(BColumnListView* list, int64 count, std::mt19937& random)
{
	for (int64 i = 0; i < count; i++)
		list->AddRow(RandomRow(random));
}

}	// namespace


// Rows added one by one while a sort column is active.
static void
BM_AddRowsSorted(benchmark::State& state)
{
	std::mt19937 random(1);
	for (auto _ : state) {
		state.PauseTiming();
		auto list = std::make_unique<List>();
		state.ResumeTiming();
		Fill(list->list, state.range(0), random);
		state.PauseTiming();
		list.reset();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddRowsSorted)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);


// One IndexOf of a random row of a sorted list.
static void
BM_IndexOf(benchmark::State& state)
{
	std::mt19937 random(2);
	List list;
	Fill(list.list, state.range(0), random);
	std::vector<BRow*> rows;
	for (int32 i = 0; i < list.list->CountRows(); i++)
		rows.push_back(list.list->RowAt(i));
	size_t next = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(list.list->IndexOf(rows[next]));
		next = (next + 7919) % rows.size();
	}
}
BENCHMARK(BM_IndexOf)->Arg(1000)->Arg(100000);


// Removing a random row and adding it back, so the size stays the same.
static void
BM_RemoveAndAddRow(benchmark::State& state)
{
	std::mt19937 random(3);
	List list;
	Fill(list.list, state.range(0), random);
	for (auto _ : state) {
		BRow* row = list.list->RowAt(int32(random() % uint32(list.list->CountRows())));
		list.list->RemoveRow(row);
		list.list->AddRow(row);
	}
}
BENCHMARK(BM_RemoveAndAddRow)->Arg(1000)->Arg(100000);


// A full redraw of a 600 x 400 list in a window, with few or many rows.
static void
BM_Redraw(benchmark::State& state)
{
	std::mt19937 random(4);
	auto* window = new BWindow(BRect(0, 0, 599, 399), "bench", B_TITLED_WINDOW, 0);
	auto* list = new BColumnListView(window->Bounds(), "bench", B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW);
	auto* name = new BStringColumn("Name", 200, 50, 400, B_TRUNCATE_END);
	list->AddColumn(name, 0);
	list->AddColumn(new BIntegerColumn("Number", 80, 40, 200), 1);
	list->SetSortColumn(name, false, true);
	Fill(list, state.range(0), random);
	window->Lock();
	window->AddChild(list);
	list->ScrollTo(list->RowAt(int32(state.range(0) / 2)));
	window->Unlock();
	window->Show();
	platform::DrawNowForTesting(window);
	for (auto _ : state) {
		window->Lock();
		list->Refresh();
		window->Unlock();
		platform::DrawNowForTesting(window);
	}
	if (window->Lock())
		window->Quit();
}
BENCHMARK(BM_Redraw)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);


int
main(int argc, char** argv)
{
	setenv("QT_QPA_PLATFORM", "offscreen", 0);
	if (platform::EnsureGuiApplication() != B_OK)
		return 1;
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
