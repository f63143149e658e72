// The result view's column catalogue: what attaching sets up (the query's
// type, the stat columns, one column per viewable attribute of the type, the
// records that find them, the adder thread, the invoker) and the column
// identity hash.
#include "ResultsTestSupport.h"

#include <ColumnInfo.h>
#include <Font.h>
#include <MenuColumns.h>
#include <OS.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace results_test;

namespace {

std::string
KindOf(const BColumn* column)
{
	if (dynamic_cast<const MenuBitmapColumn*>(column) != nullptr)
		return "bitmap";
	if (dynamic_cast<const MenuStringColumn*>(column) != nullptr)
		return "string";
	if (dynamic_cast<const MenuIntegerColumn*>(column) != nullptr)
		return "integer";
	if (dynamic_cast<const MenuSizeColumn*>(column) != nullptr)
		return "size";
	if (dynamic_cast<const MenuDateColumn*>(column) != nullptr)
		return "date";
	return column != nullptr ? "other" : "missing";
}


BColumn*
ColumnForField(const BColumnListView& list, int32 index)
{
	for (int32 i = 0; i < list.CountColumns(); i++) {
		if (list.ColumnAt(i)->LogicalFieldNum() == index)
			return list.ColumnAt(i);
	}
	return nullptr;
}


// The type code's bytes as they lie in memory, as the view prints them.
std::string
MemoryOrder(uint32 code)
{
	return std::string(reinterpret_cast<const char*>(&code), 4);
}


using ResultColumns = AttachedViewTest;


TEST(ResultColumnHash, WorkedExamplesKeepTheTypeInTheLowestByte)
{
	struct Case {
		std::string name;
		uint32 type;
		uint32 expected;
	} cases[] = {
		{"abc", FourCC("CSTR"), 0xC75F5552},
		{"", FourCC("CSTR"), 0x43535452},
		// Bytes from 0x80 on count as negative, so a UTF-8 "é" sets high bits.
		{"\xC3\xA9", FourCC("CSTR"), 0x43FF7E52},
	};
	for (const Case& each : cases) {
		EXPECT_EQ(QueryColumnListView::CalculateHash(each.name.c_str(), each.type),
			each.expected) << '"' << each.name << '"';
	}
	for (const char* name : {"Name", "Size", "Modified", "a much longer column title"}) {
		for (uint32 type : {FourCC("CSTR"), FourCC("OFFT"), FourCC("TIME"), uint32(0)}) {
			EXPECT_EQ(QueryColumnListView::CalculateHash(name, type) & 0xFF, type & 0xFF)
				<< name;
		}
	}
}


TEST_F(ResultColumns, StatColumnsAndTheirRecords)
{
	QueryColumnListView* view = Attach(BMessage());

	struct StatColumn {
		const char* title;
		const char* kind;
		float width;
		float minWidth;
		float maxWidth;
		alignment align;
		const char* attribute;
		uint32 type;
	} expected[] = {
		{"", "bitmap", 20, 20, 20, B_ALIGN_CENTER, nullptr, 0},
		{"Name", "string", 200, 100, 300, B_ALIGN_LEFT, "_stat/name", FourCC("CSTR")},
		{"Size", "size", 50, 25, 100, B_ALIGN_RIGHT, "_stat/size", FourCC("OFFT")},
		{"Modified", "date", 200, 100, 300, B_ALIGN_LEFT, "_stat/modified", FourCC("TIME")},
		{"Created", "date", 200, 100, 300, B_ALIGN_LEFT, "_stat/created", FourCC("TIME")},
		{"Kind", "string", 100, 50, 200, B_ALIGN_LEFT, "BEOS:TYPE", FourCC("CSTR")},
		// Made 50 wide, below their minimum: adding them widens them.
		{"Path", "string", 100, 100, 200, B_ALIGN_LEFT, "_trk/path", FourCC("CSTR")},
		{"Permissions", "string", 100, 100, 200, B_ALIGN_LEFT, "_stat/mode", FourCC("CSTR")},
	};

	ASSERT_EQ(view->CountColumns(), 8);
	for (int32 index = 0; index < 8; index++) {
		const StatColumn& stat = expected[index];
		SCOPED_TRACE(std::string("field ") + std::to_string(index) + " " + stat.title);
		BColumn* column = ColumnForField(*view, index);
		ASSERT_NE(column, nullptr);
		EXPECT_STREQ(column->Title(), stat.title);
		EXPECT_EQ(KindOf(column), stat.kind);
		EXPECT_EQ(column->Width(), stat.width);
		EXPECT_EQ(column->MinWidth(), stat.minWidth);
		EXPECT_EQ(column->MaxWidth(), stat.maxWidth);
		EXPECT_EQ(column->Alignment(), stat.align);
		EXPECT_EQ(column->ShowHeading(), index != 0);
		if (stat.attribute == nullptr)
			continue;

		const uint32 hash = QueryColumnListView::CalculateHash(stat.title, stat.type);
		auto byHash = view->ColumnsByHash().find(hash);
		ASSERT_NE(byHash, view->ColumnsByHash().end());
		const ci_internal* record = byHash->second;
		EXPECT_EQ(record->column, column);
		EXPECT_EQ(record->hash, hash);
		EXPECT_STREQ(record->public_name.String(), stat.title);
		EXPECT_STREQ(record->attr_name.String(), stat.attribute);
		EXPECT_EQ(record->type, __builtin_bswap32(stat.type));
		auto byName = view->ColumnsByPublicName().find(BString(stat.title));
		ASSERT_NE(byName, view->ColumnsByPublicName().end());
		EXPECT_EQ(byName->second, record);
		auto field = view->FieldIndexByAttr().find(BString(stat.attribute));
		ASSERT_NE(field, view->FieldIndexByAttr().end());
		EXPECT_EQ(field->second, index);
	}
	// The icon column has no record; 'CSTR' is held as 'RTSC'.
	EXPECT_EQ(view->ColumnsByHash().size(), 7u);
	EXPECT_EQ(view->ColumnsByPublicName().size(), 7u);
	EXPECT_EQ(view->ColumnsByPublicName().count(BString("")), 0u);
	EXPECT_EQ(view->ColumnsByPublicName().at(BString("Name"))->type, FourCC("RTSC"));
	EXPECT_TRUE(view->AttrByFieldIndex().empty());
	EXPECT_TRUE(view->TypeMap().empty());
}


TEST_F(ResultColumns, RowsSortByNameAscendingIgnoringCase)
{
	QueryColumnListView* view = Attach(BMessage());
	ASSERT_TRUE(view->SortingEnabled());
	ASSERT_EQ(view->CountSortColumns(), 1);
	EXPECT_EQ(view->SortColumnAt(0), ColumnForField(*view, 1));
	EXPECT_TRUE(view->SortColumnAt(0)->SortAscending());

	for (const char* name : {"beta", "Alpha", "gamma", "Delta"}) {
		const std::string path = std::string(kDataFolder) + "/" + name;
		MakeFile(fBoot.Host(path));
		entry_ref ref = RefFor(path);
		ASSERT_EQ(view->AddRowByRef(&ref), B_OK);
	}
	std::string order;
	for (int32 i = 0; i < view->CountRows(); i++)
		order += FieldText(view->RowAt(i), 1) + ";";
	EXPECT_EQ(order, "text Alpha;text beta;text Delta;text gamma;");
}


TEST_F(ResultColumns, AttachFindsTheQueryTypeStartsTheAdderAndSetsTheInvoker)
{
	QueryColumnListView* view = Attach(BMessage());
	EXPECT_STREQ(view->MimeTypeInUse().String(), kResultType);
	EXPECT_STREQ(view->Name(), "tagged");

	ASSERT_GE(view->AdderThread(), 0);
	thread_info info;
	ASSERT_EQ(get_thread_info(view->AdderThread(), &info), B_OK);
	EXPECT_STREQ(info.name, "tagged Background Adder");
	EXPECT_EQ(info.priority, B_LOW_PRIORITY);

	EXPECT_EQ(view->Target(), static_cast<BHandler*>(view));
	ASSERT_NE(view->InvocationMessage(), nullptr);
	EXPECT_EQ(view->InvocationMessage()->what, FourCC("qc04"));
}


TEST_F(ResultColumns, WithoutAKnownTypeOnlyTheStatColumnsAreMade)
{
	BMessage info;
	AddAttrInfo(&info, {"Test:count", "Count", FourCC("LONG")});
	for (const char* description : {static_cast<const char*>(nullptr), "No Such Kind"}) {
		SCOPED_TRACE(description != nullptr ? description : "no description");
		QueryColumnListView* view = Attach(info, description);
		EXPECT_STREQ(view->MimeTypeInUse().String(), "");
		EXPECT_EQ(view->CountColumns(), 8);
		EXPECT_TRUE(view->TypeMap().empty());
	}
}


// Every entry of the type's attribute information, in message order: which
// ones get a column, at which field index, of which kind.
TEST_F(ResultColumns, AttributeColumnsFollowTheTypeTable)
{
	struct Case {
		AttrInfo entry;
		int32 index;		// -1: no column
		const char* kind;
		bool inTypeMap;
	} cases[] = {
		{{"Test:int8", "Int8", FourCC("BYTE")}, 8, "integer", true},
		{{"Test:int16", "Int16", FourCC("SHRT")}, 9, "integer", true},
		{{"Test:hidden", "Hidden", FourCC("LONG"), false}, -1, nullptr, false},
		{{"Test:int32", "Int32", FourCC("LONG"), true, 60, B_ALIGN_RIGHT}, 10, "integer", true},
		{{"Test:int64", "Int64", FourCC("LLNG")}, 11, "integer", true},
		{{"Test:offset", "Offset", FourCC("OFFT")}, -1, nullptr, true},
		{{"Test:uint8", "UInt8", FourCC("UBYT")}, 12, "integer", true},
		{{"Test:uint16", "UInt16", FourCC("USHT")}, 13, "integer", true},
		{{"Test:uint32", "UInt32", FourCC("ULNG")}, 14, "integer", true},
		{{"Test:uint64", "UInt64", FourCC("ULLG")}, 15, "integer", true},
		{{"Test:raw", "Raw", FourCC("RAWT")}, -1, nullptr, true},
		{{"Test:char", "Char", FourCC("CHAR"), true, 20, B_ALIGN_CENTER}, 16, "string", true},
		{{"Test:text", "Text", FourCC("CSTR")}, 17, "string", true},
		{{"Test:double", "Double", FourCC("DBLE")}, -1, nullptr, true},
		{{"Test:bytes", "Bytes", FourCC("SIZT")}, 18, "size", true},
		{{"Test:when", "When", FourCC("TIME")}, 19, "date", true},
		{{"Test:narrow", "A Rather Long Title", FourCC("CSTR"), true, 0}, 20, "string", true},
	};
	BMessage info;
	for (const Case& each : cases)
		AddAttrInfo(&info, each.entry);
	// Entries whose public name or type is missing: the arrays of those
	// fields end before these entries do.
	info.AddString("attr:name", "Test:unnamed");
	info.AddBool("attr:viewable", true);
	info.AddInt32("attr:type", int32(FourCC("LONG")));

	StdoutCapture output;
	QueryColumnListView* view = Attach(info);
	const std::string printed = output.Take();

	const float em = be_plain_font->StringWidth("M");
	std::string expectedOutput;
	std::set<int32> indexes;
	for (const Case& each : cases) {
		const AttrInfo& entry = each.entry;
		SCOPED_TRACE(entry.name);
		EXPECT_EQ(view->TypeMap().count(BString(entry.name)), each.inTypeMap ? 1u : 0u);
		if (each.inTypeMap) {
			EXPECT_EQ(view->TypeMap().at(BString(entry.name)), entry.type);
		}
		if (each.index < 0) {
			EXPECT_EQ(view->FieldIndexByAttr().count(BString(entry.name)), 0u);
			EXPECT_EQ(view->ColumnsByPublicName().count(BString(entry.publicName)), 0u);
			if (each.inTypeMap) {
				expectedOutput += std::string(entry.publicName) + " (" + entry.name
					+ ") is of an unhandled type: " + MemoryOrder(entry.type) + "\n";
			}
			continue;
		}
		indexes.insert(each.index);
		EXPECT_EQ(view->FieldIndexByAttr().at(BString(entry.name)), each.index);
		EXPECT_STREQ(view->AttrByFieldIndex().at(each.index).String(), entry.name);
		BColumn* column = ColumnForField(*view, each.index);
		ASSERT_NE(column, nullptr);
		EXPECT_EQ(KindOf(column), each.kind);
		EXPECT_STREQ(column->Title(), entry.publicName);
		const float titleWidth = be_plain_font->StringWidth(entry.publicName);
		EXPECT_EQ(column->MinWidth(), titleWidth);
		EXPECT_EQ(column->MaxWidth(), float(entry.width) * em);
		// A width below the title's (0 among them) starts as wide as the title.
		EXPECT_EQ(column->Width(), std::max(titleWidth, float(entry.width)));
		EXPECT_EQ(column->Alignment(), alignment(entry.align));

		auto record = view->ColumnsByPublicName().find(BString(entry.publicName));
		ASSERT_NE(record, view->ColumnsByPublicName().end());
		EXPECT_EQ(record->second->column, column);
		EXPECT_EQ(record->second->hash, 0u);
		EXPECT_STREQ(record->second->attr_name.String(), entry.name);
		EXPECT_EQ(record->second->type, __builtin_bswap32(entry.type));
	}
	EXPECT_EQ(view->TypeMap().count(BString("Test:unnamed")), 0u);
	EXPECT_EQ(view->CountColumns(), int32(8 + indexes.size()));
	EXPECT_EQ(view->AttrByFieldIndex().size(), indexes.size());
	// The attribute records are found by name only: the hash table holds
	// the stat columns alone.
	EXPECT_EQ(view->ColumnsByHash().size(), 7u);
	EXPECT_EQ(printed, expectedOutput);
	EXPECT_NE(printed.find("Offset (Test:offset) is of an unhandled type: TFFO\n"),
		std::string::npos);
}


// A type whose attribute shows under a stat column's title: the attribute's
// record is found by that title, the stat record by its hash, and both
// columns are there. Both records go with the view (the leak checker of the
// sanitizer build sees it when not), also when two attributes share a title.
TEST_F(ResultColumns, AttributeTitledLikeAStatColumnTakesOverTheTitle)
{
	BMessage info;
	AddAttrInfo(&info, {"Test:size", "Size", FourCC("LLNG")});
	AddAttrInfo(&info, {"Test:label", "Label", FourCC("CSTR")});
	AddAttrInfo(&info, {"Test:other-label", "Label", FourCC("CSTR")});
	QueryColumnListView* view = Attach(info);

	EXPECT_EQ(view->CountColumns(), 11);
	const ci_internal* byTitle = view->ColumnsByPublicName().at(BString("Size"));
	EXPECT_STREQ(byTitle->attr_name.String(), "Test:size");
	EXPECT_EQ(byTitle->column, ColumnForField(*view, 8));
	const uint32 statHash = QueryColumnListView::CalculateHash("Size", FourCC("OFFT"));
	const ci_internal* byHash = view->ColumnsByHash().at(statHash);
	EXPECT_STREQ(byHash->attr_name.String(), "_stat/size");
	EXPECT_EQ(byHash->column, ColumnForField(*view, 2));
	EXPECT_STREQ(view->ColumnsByPublicName().at(BString("Label"))->attr_name.String(),
		"Test:other-label");

	// The view goes with the window; the records must go with it.
	fWindow.reset();
}

}	// namespace
