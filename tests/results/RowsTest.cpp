// The result view's rows: the stat fields of a match, the attribute fields
// by the type the query's file type declares against what is stored, what
// is printed for values no column can show, and the row bookkeeping (adding
// twice, removing what has no row, the entry a row leads back to).
#include "ResultsTestSupport.h"

#include <Node.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace results_test;

namespace {

using ResultRows = AttachedViewTest;


template<typename Value>
std::string
Bytes(Value value, size_t size = sizeof(Value))
{
	std::string bytes(sizeof(Value), '\0');
	memcpy(bytes.data(), &value, sizeof(Value));
	bytes.resize(size);
	return bytes;
}


std::string
DataPath(const std::string& leaf)
{
	return std::string(kDataFolder) + "/" + leaf;
}


TEST_F(ResultRows, StatFieldsOfFilesAndFolders)
{
	QueryColumnListView* view = Attach(BMessage());
	MakeFile(fBoot.Host(DataPath("note.txt")));
	{
		FILE* file = fopen(fBoot.Host(DataPath("note.txt")).c_str(), "w");
		ASSERT_NE(file, nullptr);
		ASSERT_EQ(fwrite(std::string(1234, 'x').data(), 1, 1234, file), 1234u);
		fclose(file);
	}
	WriteBytes(DataPath("note.txt"), "BEOS:TYPE", WithNul(kNoteType));
	MakeFile(fBoot.Host(DataPath("untyped")));
	MakeFolders(fBoot.Host(DataPath("folder")));
	// A type the database does not know has no description to show.
	MakeFile(fBoot.Host(DataPath("unknown")));
	WriteBytes(DataPath("unknown"), "BEOS:TYPE", WithNul("application/x-never-installed"));

	struct Case {
		const char* leaf;
		const char* size;
		const char* kind;
	} cases[] = {
		{"note.txt", "size 1234", "text Hollisk Note"},
		{"untyped", "size 0", "text "},
		{"folder", "size 0", "text "},
		{"unknown", "size 0", "text "},
	};
	for (const Case& each : cases) {
		SCOPED_TRACE(each.leaf);
		entry_ref ref = RefFor(DataPath(each.leaf));
		ASSERT_EQ(view->AddRowByRef(&ref), B_OK);
		const BRow* row = view->RowFor(ref);
		ASSERT_NE(row, nullptr);
		struct stat st;
		ASSERT_EQ(stat(fBoot.Host(DataPath(each.leaf)).c_str(), &st), 0);

		EXPECT_EQ(row->Height(), 20.0f);
		EXPECT_EQ(FieldText(row, 0), "bitmap 16x16");
		EXPECT_EQ(FieldText(row, 1), std::string("text ") + each.leaf);
		EXPECT_EQ(FieldText(row, 2), each.size);
		EXPECT_EQ(FieldText(row, 3), "date " + std::to_string(st.st_mtime));
		EXPECT_EQ(FieldText(row, 4), "date " + std::to_string(st.st_ctime));
		EXPECT_EQ(FieldText(row, 5), each.kind);
		EXPECT_EQ(FieldText(row, 6), std::string("text ") + kDataFolder);
		EXPECT_EQ(FieldText(row, 7), "text ");
		EXPECT_EQ(row->CountFields(), 8);
	}
	EXPECT_EQ(view->CountRows(), 4);
	EXPECT_EQ(view->CountShownRows(), 4u);
}


// One attribute column per case, each declared with its type; the same
// file stores every value, a second file none of them.
TEST_F(ResultRows, AttributeFieldsByDeclaredAndStoredType)
{
	constexpr uint32 kInt8 = FourCC("BYTE"), kInt16 = FourCC("SHRT"), kInt32 = FourCC("LONG"),
		kInt64 = FourCC("LLNG"), kUInt8 = FourCC("UBYT"), kUInt16 = FourCC("USHT"),
		kUInt32 = FourCC("ULNG"), kUInt64 = FourCC("ULLG"), kChar = FourCC("CHAR"),
		kString = FourCC("CSTR"), kSize = FourCC("SIZT"), kTime = FourCC("TIME"),
		kDouble = FourCC("DBLE"), kRaw = FourCC("RAWT");
	struct Case {
		const char* what;
		uint32 declared;
		uint32 stored;
		std::string bytes;
		std::string shown;
		bool unhandled = false;	// prints that the stored type has no field
	} cases[] = {
		{"int8", kInt8, kInt8, Bytes(int8(-128)), "int -128"},
		{"int16", kInt16, kInt16, Bytes(int16(-2)), "int -2"},
		{"int32", kInt32, kInt32, Bytes(int32(123456)), "int 123456"},
		{"int64 minimum", kInt64, kInt64, Bytes(INT64_MIN), "int -9223372036854775808"},
		{"uint8", kUInt8, kUInt8, Bytes(uint8(255)), "uint 255"},
		{"uint16", kUInt16, kUInt16, Bytes(uint16(65535)), "uint 65535"},
		{"uint32", kUInt32, kUInt32, Bytes(UINT32_MAX), "uint 4294967295"},
		{"uint64 maximum", kUInt64, kUInt64, Bytes(UINT64_MAX),
			"uint 18446744073709551615"},
		{"int32 in 3 bytes", kInt32, kInt32, Bytes(int32(7), 3), "int -1"},
		{"int64 in 4 bytes", kInt64, kInt64, Bytes(int64(7), 4), "int -1"},
		{"uint16 in 0 bytes", kUInt16, kUInt16, "", "int -1"},
		{"char", kChar, kChar, "x", "text x"},
		{"char of two bytes", kChar, kChar, "xy", "text x"},
		{"char in 0 bytes", kChar, kChar, "", "text "},
		{"text with its NUL", kString, kString, WithNul("hello"), "text hello"},
		{"text without a NUL", kString, kString, "hello", "text hello"},
		{"size in 8 bytes", kSize, kSize, Bytes(uint64(5000000000)), "size 5000000000"},
		{"size in 4 bytes", kSize, kSize, Bytes(uint32(4096)), "size 4096"},
		{"size in 2 bytes", kSize, kSize, Bytes(uint16(1)), "size 0"},
		{"time in 8 bytes", kTime, kTime, Bytes(int64(1700000000)), "date 1700000000"},
		{"time in 4 bytes", kTime, kTime, Bytes(int32(1600000000)), "date 1600000000"},
		{"time in 3 bytes", kTime, kTime, Bytes(int32(1), 3), "date 0"},
		// Stored under another type of the same kind: the stored type reads it.
		{"int32 stored as int16", kInt32, kInt16, Bytes(int16(-7)), "int -7"},
		{"int32 stored as a short int16", kInt32, kInt16, Bytes(int16(7), 1), "int -1"},
		{"int64 stored as uint32", kInt64, kUInt32, Bytes(UINT32_MAX), "uint 4294967295"},
		{"text stored as char", kString, kChar, "c", "text c"},
		// Another kind: an empty cell, and nothing said.
		{"int32 stored as text", kInt32, kString, WithNul("12"), "none"},
		{"text stored as int32", kString, kInt32, Bytes(int32(12)), "none"},
		{"time stored as size", kTime, kSize, Bytes(uint64(12)), "none"},
		{"size stored as time", kSize, kTime, Bytes(int64(12)), "none"},
		// A type no column shows: an empty cell, and a line about it.
		{"int32 stored as double", kInt32, kDouble, Bytes(2.5), "none", true},
		{"text stored as raw data", kString, kRaw, "\x01\x02", "none", true},
	};

	BMessage info;
	std::vector<std::string> names;
	for (size_t i = 0; i < std::size(cases); i++) {
		names.push_back("Test:a" + std::to_string(i));
		const std::string title = "A" + std::to_string(i);
		info.AddString("attr:name", names.back().c_str());
		info.AddString("attr:public_name", title.c_str());
		info.AddInt32("attr:type", int32(cases[i].declared));
		info.AddBool("attr:viewable", true);
		info.AddInt32("attr:alignment", B_ALIGN_LEFT);
		info.AddInt32("attr:width", 60);
	}
	QueryColumnListView* view = Attach(info);
	ASSERT_EQ(view->AttrByFieldIndex().size(), std::size(cases));

	MakeFile(fBoot.Host(DataPath("full")));
	MakeFile(fBoot.Host(DataPath("bare")));
	std::string expectedOutput;
	for (size_t i = 0; i < std::size(cases); i++) {
		WriteBytes(DataPath("full"), names[i].c_str(), cases[i].bytes, cases[i].stored);
		if (cases[i].unhandled) {
			const uint32 code = cases[i].stored;
			expectedOutput += names[i] + " ("
				+ std::string(reinterpret_cast<const char*>(&code), 4) + ") was unhandled!\n";
		}
	}

	entry_ref full = RefFor(DataPath("full"));
	entry_ref bare = RefFor(DataPath("bare"));
	StdoutCapture output;
	ASSERT_EQ(view->AddRowByRef(&full), B_OK);
	EXPECT_EQ(output.Take(), expectedOutput);
	StdoutCapture bareOutput;
	ASSERT_EQ(view->AddRowByRef(&bare), B_OK);
	EXPECT_EQ(bareOutput.Take(), "");

	for (size_t i = 0; i < std::size(cases); i++) {
		SCOPED_TRACE(cases[i].what);
		const int32 index = view->FieldIndexByAttr().at(BString(names[i].c_str()));
		EXPECT_EQ(index, int32(8 + i));
		EXPECT_EQ(FieldText(view->RowFor(full), index), cases[i].shown);
		const uint32 declared = cases[i].declared;
		const std::string missing = declared == kString || declared == kChar ? "text "
			: declared == kSize ? "size 0" : declared == kTime ? "date 0" : "int -1";
		EXPECT_EQ(FieldText(view->RowFor(bare), index), missing);
	}
}


TEST_F(ResultRows, AddingTwiceRemovingWithoutARowAndTheEntryOfARow)
{
	QueryColumnListView* view = Attach(BMessage());
	MakeFile(fBoot.Host(DataPath("one")));
	MakeFile(fBoot.Host(DataPath("two")));
	entry_ref one = RefFor(DataPath("one"));
	entry_ref two = RefFor(DataPath("two"));

	ASSERT_EQ(view->AddRowByRef(&one), B_OK);
	EXPECT_EQ(view->AddRowByRef(&one), B_ERROR);
	EXPECT_EQ(view->CountRows(), 1);
	EXPECT_EQ(view->CountShownRows(), 1u);
	EXPECT_EQ(view->AddRowByRef(nullptr), B_ERROR);

	EXPECT_EQ(view->RemoveRowByRef(&two), B_OK);
	EXPECT_EQ(view->RemoveRowByRef(nullptr), B_OK);
	EXPECT_EQ(view->CountRows(), 1);

	entry_ref found;
	ASSERT_EQ(view->RefForRow(view->RowFor(one), &found), B_OK);
	EXPECT_EQ(found, one);
	EXPECT_EQ(view->RefForRow(nullptr, &found), B_ERROR);
	BRow empty;
	EXPECT_EQ(view->RefForRow(&empty, &found), B_ERROR);
	BRow nameOnly;
	nameOnly.SetField(new BStringField("one"), 1);
	EXPECT_EQ(view->RefForRow(&nameOnly, &found), B_ERROR);

	// The row keeps the folder's old path, which now names nothing.
	std::error_code error;
	std::filesystem::rename(fBoot.Host(kDataFolder), fBoot.Host("/boot/home/moved"), error);
	ASSERT_FALSE(error) << error.message();
	entry_ref stale;
	const status_t lookup = get_ref_for_path(DataPath("one").c_str(), &stale);
	ASSERT_NE(lookup, B_OK);
	EXPECT_EQ(view->RefForRow(view->RowFor(one), &found), lookup);

	EXPECT_EQ(view->RemoveRowByRef(&one), B_OK);
	EXPECT_EQ(view->CountRows(), 0);
	EXPECT_EQ(view->RowFor(one), nullptr);
	EXPECT_EQ(view->RemoveRowByRef(&one), B_OK);
}

}	// namespace
