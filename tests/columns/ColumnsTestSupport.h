// Small helpers shared by the column kit's tests: rows built from values,
// and the display order of a list read back as text.
#pragma once

#include <ColumnListView.h>
#include <IntegerColumn.h>
#include <IntegerField.h>
#include <Row.h>
#include <StringColumn.h>
#include <StringField.h>

#include <string>
#include <vector>

namespace columns_test {

inline BRow*
MakeRow(const char* name, int32 number, float height = 16)
{
	auto* row = new BRow(height);
	row->SetField(new BStringField(name), 0);
	row->SetField(new BIntegerField(number), 1);
	return row;
}


inline std::string
NameOf(const BRow* row)
{
	auto* field = dynamic_cast<const BStringField*>(row->GetField(0));
	return field != nullptr ? field->String() : "?";
}


// The names of the top-level rows, in display order, joined by spaces.
inline std::string
Order(const BColumnListView& list)
{
	std::string order;
	for (int32 i = 0; i < list.CountRows(); i++) {
		if (!order.empty())
			order += ' ';
		order += NameOf(list.RowAt(i));
	}
	return order;
}


// The names of the selected rows, walked with CurrentSelection.
inline std::string
Selection(const BColumnListView& list)
{
	std::string names;
	for (BRow* row = list.CurrentSelection(); row != nullptr;
			row = list.CurrentSelection(row)) {
		if (!names.empty())
			names += ' ';
		names += NameOf(row);
	}
	return names;
}


// A list with a name column (field 0) and a number column (field 1).
struct TwoColumnList {
	BColumnListView* list;
	BStringColumn* name;
	BIntegerColumn* number;

	explicit TwoColumnList(BRect frame = BRect(0, 0, 399, 299))
		:
		list(new BColumnListView(frame, "list", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)),
		name(new BStringColumn("Name", 150, 50, 300, B_TRUNCATE_END)),
		number(new BIntegerColumn("Number", 80, 40, 120, B_ALIGN_RIGHT))
	{
		list->AddColumn(name, 0);
		list->AddColumn(number, 1);
	}

	void Add(std::initializer_list<std::pair<const char*, int32>> rows)
	{
		for (const auto& [text, value] : rows)
			list->AddRow(MakeRow(text, value));
	}
};

}	// namespace columns_test
