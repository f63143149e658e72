// Stored column state: which columns a state shows, at which widths, under
// which identities, what it prints, and what a malformed state applies
// (the whole records before the first broken one, or nothing at all).
#include "StateTestSupport.h"

#include <testsupport/ToolRun.h>

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace state_test;

namespace {

using StoredColumnState = StoredStateTest;

const StoredColumn kName{"Name", 123, "_stat/name", 0x4E414D45};
const StoredColumn kSize{"Size", 77, "_stat/size", 0x53495A45};
const StoredColumn kLabel{"Label", 66, "Test:label", 0x4C41424C};

const std::string kNameRecord = ColumnRecord(kName);
const std::string kSizeRecord = ColumnRecord(kSize);


// The hidden columns with their widths, as VisibleColumns shows the others.
std::string
HiddenColumns(const QueryColumnListView& view)
{
	std::string line;
	for (int32 i = 0; i < view.CountColumns(); i++) {
		const BColumn* column = view.ColumnAt(i);
		if (column->IsVisible())
			continue;
		char width[32];
		snprintf(width, sizeof(width), "%g", double(column->Width()));
		line += std::string(line.empty() ? "" : " ") + column->Title() + ":" + width;
	}
	return line;
}


// An identity and the title of the record found under it; null: no record.
struct Identity {
	const char* title;
	uint32 identity;
};


TEST_F(StoredColumnState, StatesAgainstColumnsWidthsIdentitiesAndPrintedLines)
{
	constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
	constexpr float kInfinity = std::numeric_limits<float>::infinity();
	const std::string kTheRest = " Modified:200 Created:200 Kind:100 Path:100 Permissions:100";

	struct Case {
		const char* what;
		std::string state;
		std::string visible;
		std::vector<Identity> identities;
		const char* printed = "";
		// Checked when given.
		const char* hidden = nullptr;
	} cases[] = {
		{"stat columns keep the catalogue's order", ColumnStateBytes({kSize, kName}),
			"(icon):20 Name:123 Size:77", {{"Name", kName.identity}, {"Size", kSize.identity}},
			"", ("Modified:200 Created:200 Kind:100 Path:100 Permissions:100 Label:80 "
				"Count:60")},
		{"attribute columns alone", ColumnStateBytes({kLabel}), "(icon):20 Label:66",
			{{"Label", kLabel.identity}}},
		// The earlier identity stays a key of the record.
		{"a column named twice takes its later record",
			ColumnStateBytes({kName, {"Name", 250, "_stat/name", 0x0A0B0C0D}}), "(icon):20 Name:250",
			{{"Name", kName.identity}, {"Name", 0x0A0B0C0D}}},
		{"widths outside the limits stay as stored",
			ColumnStateBytes({{"Name", 5, "_stat/name", 1}, {"Size", 1000, "_stat/size", 2},
				{"Label", -4, "Test:label", 3}}),
			"(icon):20 Name:5 Size:1000 Label:-4", {{"Name", 1}, {"Size", 2}, {"Label", 3}}},
		{"an attribute column whose title changed shows at its catalogue width",
			ColumnStateBytes({{"Old Label", 66, "Test:label", 0x4F4C4442}}), "(icon):20 Label:80",
			{{nullptr, 0x4F4C4442}},
			"Couldn't find a place to store the hash for Test:label/Old Label\n"},
		{"a known title with an unknown attribute takes width and identity, hidden",
			ColumnStateBytes({kName, {"Size", 90, "_stat/nothing", 0x53495A46}}),
			"(icon):20 Name:123", {{"Size", 0x53495A46}}, "",
			("Size:90 Modified:200 Created:200 Kind:100 Path:100 Permissions:100 Label:80 "
				"Count:60")},
		{"a whole record that names nothing still hides the rest",
			ColumnStateBytes({{"Nothing", 50, "Test:nothing", 9}}), "(icon):20", {{nullptr, 9}},
			"Couldn't find a place to store the hash for Test:nothing/Nothing\n"},
		{"a title ends at a zero byte inside it",
			ColumnStateBytes({{std::string("Name\0old", 8), 140, "_stat/name", 7}}),
			"(icon):20 Name:140", {{"Name", 7}}},

		// Malformed: the whole records before the broken one apply, and
		// nothing of the broken one.
		{"cut short in its middle", kNameRecord + kSizeRecord.substr(0, 20),
			"(icon):20 Name:123", {{"Name", kName.identity}, {nullptr, kSize.identity}}},
		{"cut short by its last byte",
			kNameRecord + kSizeRecord.substr(0, kSizeRecord.size() - 1), "(icon):20 Name:123",
			{{nullptr, kSize.identity}}},
		{"stray bytes after the records", kNameRecord + "\x01\x02\x03", "(icon):20 Name:123",
			{{"Name", kName.identity}}},
		{"a negative title length",
			kNameRecord + WithInt32At(kSizeRecord, TitleLengthAt(kSize), 0xFFFFFFFF),
			"(icon):20 Name:123", {{nullptr, kSize.identity}}},
		{"a title length past the end",
			kNameRecord + WithInt32At(kSizeRecord, TitleLengthAt(kSize), 0x7FFFFFFF),
			"(icon):20 Name:123", {{nullptr, kSize.identity}}},
		{"a title without its zero byte",
			kNameRecord + WithByteAt(kSizeRecord, TitleEndAt(kSize), 'x'),
			"(icon):20 Name:123", {{nullptr, kSize.identity}}},
		{"a negative attribute length",
			kNameRecord + WithInt32At(kSizeRecord, AttributeLengthAt(kSize), 0x80000000),
			"(icon):20 Name:123", {{nullptr, kSize.identity}}},
		{"an attribute length past the end",
			kNameRecord + WithInt32At(kSizeRecord, AttributeLengthAt(kSize), 1000),
			"(icon):20 Name:123", {{nullptr, kSize.identity}}},
		{"an attribute name without its zero byte",
			kNameRecord + WithByteAt(kSizeRecord, AttributeEndAt(kSize), 'x'),
			"(icon):20 Name:123", {{nullptr, kSize.identity}}},
		{"a width that is not a number",
			kNameRecord + WithInt32At(kSizeRecord, WidthAt(kSize), FloatBits(kNaN)),
			"(icon):20 Name:123", {{nullptr, kSize.identity}}},
		// A whole record after a broken one is not looked for.
		{"an infinite width, then a whole record",
			kNameRecord + WithInt32At(kSizeRecord, WidthAt(kSize), FloatBits(-kInfinity))
				+ ColumnRecord(kLabel),
			"(icon):20 Name:123", {{nullptr, kSize.identity}, {nullptr, kLabel.identity}}},

		// Not one whole record: the view keeps every column.
		{"only a record cut short", kNameRecord.substr(0, kNameRecord.size() - 1),
			std::string("(icon):20 Name:200 Size:50") + kTheRest + " Label:80 Count:60",
			{{nullptr, kName.identity}}},
		{"two stray bytes", std::string("\x05\x00", 2), kAllColumns, {}},
		{"a broken record, then a whole one",
			WithInt32At(kSizeRecord, TitleLengthAt(kSize), 0xFFFFFFF0) + kNameRecord,
			kAllColumns, {{nullptr, kName.identity}}},
	};

	for (const Case& each : cases) {
		SCOPED_TRACE(each.what);
		std::string printed;
		QueryColumnListView* view = AttachWith({.queryColumns = each.state}, &printed);
		ASSERT_EQ(view->CountColumns(), 10);
		EXPECT_EQ(VisibleColumns(*view), each.visible);
		EXPECT_EQ(printed, each.printed);
		if (each.hidden != nullptr) {
			EXPECT_EQ(HiddenColumns(*view), each.hidden);
		}

		std::map<std::string, uint32> lastIdentity;
		for (const Identity& identity : each.identities) {
			auto found = view->ColumnsByHash().find(identity.identity);
			if (identity.title == nullptr) {
				EXPECT_EQ(found, view->ColumnsByHash().end()) << std::hex << identity.identity;
				continue;
			}
			ASSERT_NE(found, view->ColumnsByHash().end()) << std::hex << identity.identity;
			EXPECT_EQ(found->second, view->ColumnsByPublicName().at(BString(identity.title)));
			lastIdentity[identity.title] = identity.identity;
		}
		for (const auto& [title, identity] : lastIdentity)
			EXPECT_EQ(view->ColumnsByPublicName().at(BString(title.c_str()))->hash, identity);
	}
}


// The identity is stored most significant byte first; the stat columns stay
// found by their starting identities too.
TEST_F(StoredColumnState, IdentitiesAreTakenByteReversedAndStartingOnesStay)
{
	std::string state = ColumnStateBytes({kName});
	const size_t identityAt = AttributeEndAt(kName) + 1;
	state.replace(identityAt, 4, std::string("\x12\x34\x56\x78", 4));
	QueryColumnListView* view = AttachWith({.queryColumns = state});

	const ci_internal* name = view->ColumnsByPublicName().at(BString("Name"));
	EXPECT_EQ(name->hash, 0x12345678u);
	EXPECT_EQ(view->ColumnsByHash().at(0x12345678), name);
	EXPECT_EQ(view->ColumnsByHash().at(QueryColumnListView::CalculateHash("Name", kString)),
		name);
	EXPECT_EQ(view->ColumnsByHash().count(0x78563412), 0u);
}


// An attribute column titled like a stat column leaves the stat record
// found by its starting identity alone. A state that gives that identity to
// another column takes the last way to the stat record: the view must still
// free it (the leak checker of the sanitizer build sees it when not), and
// the identity now finds the other column.
TEST_F(StoredColumnState, IdentityTakenFromARecordFoundByNothingElse)
{
	BMessage info;
	AddAttrInfo(&info, {"Test:size", "Size", FourCC("LLNG")});
	const uint32 statSize = QueryColumnListView::CalculateHash("Size", kOffT);
	QueryColumnListView* view = AttachWith(
		{.queryColumns = ColumnStateBytes({{"Name", 150, "_stat/name", statSize},
			{"Size", 90, "_stat/size", statSize}})},
		nullptr, info);

	// The later record gives the identity to the attribute column's record.
	const ci_internal* found = view->ColumnsByHash().at(statSize);
	EXPECT_STREQ(found->attr_name.String(), "Test:size");
	EXPECT_STREQ(view->ColumnsByHash().at(QueryColumnListView::CalculateHash("Name", kString))
		->attr_name.String(), "_stat/name");
	// "Size" names the attribute column, but "_stat/size" shows the stat one.
	EXPECT_EQ(VisibleColumns(*view), "(icon):20 Name:150 Size:50");
	fWindow.reset();
}


// What mkquery writes is what the view reads.
TEST_F(StoredColumnState, ReadsTheStateMkqueryWrites)
{
	SetResultAttrInfo(LabelAndCount());
	MakeFolders(fBoot.Host("/boot/home/queries"));
	const testsupport::ToolRun run = testsupport::RunTool(HOLLISK_MKQUERY,
		{"-t", kResultDescription, "-c", "Count:Test:count:B_INT32_TYPE:70",
		"-c", "Size:size:B_OFF_T_TYPE:90", "-c", "Name:name:B_STRING_TYPE:210",
		"-c", "Label:Test:label:B_STRING_TYPE:75:hidden", "-s", "size:descending",
		"--then", "Test:count", kQueryPath, kTagPredicate}, fBoot.Root());
	ASSERT_EQ(run.exitCode, 0) << run.err;

	fWindow = MakeWindow();
	QueryColumnListView* view = MakeView();
	fWindow->AddChild(view);
	EXPECT_EQ(VisibleColumns(*view), "(icon):20 Name:210 Size:90 Count:70");
	EXPECT_EQ(SortColumns(*view), "Size- Count-");
}

}	// namespace
