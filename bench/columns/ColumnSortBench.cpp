// Full sorts of 100,000 rows, as a click on a column title makes them: by
// one column of each common kind, by two columns, and by columns the list
// cannot sort by key (a kind of its own, and a kit kind whose comparison a
// subclass changed), which sort by their CompareFields.
#include <ColumnListView.h>
#include <DateColumn.h>
#include <DateField.h>
#include <IntegerColumn.h>
#include <IntegerField.h>
#include <Row.h>
#include <SizeColumn.h>
#include <SizeField.h>
#include <StringColumn.h>
#include <StringField.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int32 kRows = 100000;

enum FieldIndex : int32 {
	kName = 0,
	kSize,
	kModified,
	kCount,
	kCaseName,
	kPlainCount,
	kFieldCount
};


// A kit kind whose order a subclass changed: names in byte order.
class CaseSensitiveColumn : public BStringColumn {
public:
	CaseSensitiveColumn()
		:
		BStringColumn("Case", 100, 20, 400, B_TRUNCATE_END)
	{
	}

	int CompareFields(BField* a, BField* b) override
	{
		return strcmp(static_cast<BStringField*>(a)->String(),
			static_cast<BStringField*>(b)->String());
	}
};


// A kind of its own that knows nothing of keys.
class PlainCountColumn : public BColumn {
public:
	PlainCountColumn()
		:
		BColumn("Plain", 60, 20, 200)
	{
	}

	int CompareFields(BField* a, BField* b) override
	{
		return static_cast<BIntegerField*>(a)->Compare(*static_cast<BIntegerField*>(b));
	}

	bool AcceptsField(const BField* field) const override
	{
		return dynamic_cast<const BIntegerField*>(field) != nullptr;
	}
};


BRow*
RandomRow(std::mt19937& random)
{
	auto* row = new BRow(20);
	const std::string name = "File " + std::to_string(random() % 1000000);
	time_t modified = time_t(1600000000 + random() % 100000000);
	const int32 count = int32(random() % 1000);
	row->SetField(new BStringField(name.c_str()), kName);
	row->SetField(new BSizeField(off_t(random() % 5000)), kSize);
	row->SetField(new BDateField(&modified), kModified);
	row->SetField(new BIntegerField(count), kCount);
	row->SetField(new BStringField(name.c_str()), kCaseName);
	row->SetField(new BIntegerField(count), kPlainCount);
	return row;
}


// A list in no window, filled in random order before sorting is turned on.
struct SortList {
	std::unique_ptr<BColumnListView> list = std::make_unique<BColumnListView>(
		BRect(0, 0, 999, 599), "bench", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	BColumn* columns[kFieldCount];

	SortList()
	{
		columns[kName] = new BStringColumn("Name", 200, 50, 400, B_TRUNCATE_END);
		columns[kSize] = new BSizeColumn("Size", 80, 40, 200);
		columns[kModified] = new BDateColumn("Modified", 120, 40, 300);
		columns[kCount] = new BIntegerColumn("Count", 60, 20, 200);
		columns[kCaseName] = new CaseSensitiveColumn();
		columns[kPlainCount] = new PlainCountColumn();
		for (int32 i = 0; i < kFieldCount; i++)
			list->AddColumn(columns[i], i);
		list->SetSortingEnabled(false);
		std::mt19937 random(7);
		for (int32 i = 0; i < kRows; i++)
			list->AddRow(RandomRow(random));
		list->SetSortingEnabled(true);
	}
};


// One full sort an iteration, every other one by Name, so that each sort
// starts from another order. Sorting is off while the sort columns are set,
// so that two of them still make a single sort.
void
AlternateWithName(benchmark::State& state, FieldIndex first, FieldIndex second = kFieldCount)
{
	SortList sorted;
	bool byName = false;
	for (auto _ : state) {
		sorted.list->SetSortingEnabled(false);
		if (byName)
			sorted.list->SetSortColumn(sorted.columns[kName], false, true);
		else {
			sorted.list->SetSortColumn(sorted.columns[first], false, true);
			if (second != kFieldCount)
				sorted.list->SetSortColumn(sorted.columns[second], true, false);
		}
		sorted.list->SetSortingEnabled(true);
		byName = !byName;
	}
}

}	// namespace


static void
BM_SortBySize(benchmark::State& state)
{
	AlternateWithName(state, kSize);
}
BENCHMARK(BM_SortBySize)->Unit(benchmark::kMillisecond)->MinTime(2);


static void
BM_SortByDate(benchmark::State& state)
{
	AlternateWithName(state, kModified);
}
BENCHMARK(BM_SortByDate)->Unit(benchmark::kMillisecond)->MinTime(2);


static void
BM_SortByInteger(benchmark::State& state)
{
	AlternateWithName(state, kCount);
}
BENCHMARK(BM_SortByInteger)->Unit(benchmark::kMillisecond)->MinTime(2);


// By Size, then Name descending.
static void
BM_SortBySizeThenName(benchmark::State& state)
{
	AlternateWithName(state, kSize, kName);
}
BENCHMARK(BM_SortBySizeThenName)->Unit(benchmark::kMillisecond)->MinTime(2);


static void
BM_SortByOverriddenCompare(benchmark::State& state)
{
	AlternateWithName(state, kCaseName);
}
BENCHMARK(BM_SortByOverriddenCompare)->Unit(benchmark::kMillisecond)->MinTime(2);


static void
BM_SortByColumnWithoutKeys(benchmark::State& state)
{
	AlternateWithName(state, kPlainCount);
}
BENCHMARK(BM_SortByColumnWithoutKeys)->Unit(benchmark::kMillisecond)->MinTime(2);

