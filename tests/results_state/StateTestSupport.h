// What the stored-state tests share: the file manager's column and view
// state written out byte by byte, a view attached with given states on its
// query file and its type's template, and the columns and sort columns of a
// view read back as one line.
#pragma once

#include "../results/ResultsTestSupport.h"

#include <Column.h>
#include <ColumnInfo.h>
#include <Node.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace state_test {

using namespace results_test;

constexpr const char* kColumnStateAttribute = "_trk/columns_le";
constexpr const char* kViewStateAttribute = "_trk/viewstate_le";
constexpr const char* kTemplateFolder
	= "/boot/home/config/settings/Tracker/DefaultQueryTemplates";
// The template of the result type: its MIME type with "/" as "_".
constexpr const char* kResultTemplate
	= "/boot/home/config/settings/Tracker/DefaultQueryTemplates/"
	  "application_x-hollisk-result-test";

constexpr uint32 kString = FourCC("CSTR");
constexpr uint32 kOffT = FourCC("OFFT");
constexpr uint32 kTime = FourCC("TIME");
constexpr uint32 kLong = FourCC("LONG");


inline void
PutLittle(std::string& out, uint32 value)
{
	for (int i = 0; i < 4; i++)
		out += char(value >> (8 * i));
}


inline void
PutBig(std::string& out, uint32 value)
{
	for (int i = 3; i >= 0; i--)
		out += char(value >> (8 * i));
}


inline uint32
FloatBits(float value)
{
	uint32 bits;
	memcpy(&bits, &value, 4);
	return bits;
}


// One stored column. The identity is the number the view ends up with: the
// record holds it with its bytes reversed (most significant byte first).
struct StoredColumn {
	std::string title;
	float width;
	std::string attribute;
	uint32 identity;
};


inline std::string
ColumnRecord(const StoredColumn& column)
{
	std::string record;
	PutLittle(record, 0x11111111);		// left edge
	PutLittle(record, 0x22222222);		// alignment
	PutLittle(record, uint32(column.title.size()));
	record += column.title;
	record += '\0';
	PutLittle(record, 0x33333333);
	PutLittle(record, FloatBits(column.width));
	PutLittle(record, 0x44444444);
	PutLittle(record, uint32(column.attribute.size()));
	record += column.attribute;
	record += '\0';
	PutBig(record, column.identity);
	PutLittle(record, kString);
	record += '\x01';
	record += '\x00';
	return record;
}


inline std::string
ColumnStateBytes(const std::vector<StoredColumn>& columns)
{
	std::string state;
	for (const StoredColumn& column : columns)
		state += ColumnRecord(column);
	return state;
}


// Where the fields of a record of this column lie, from the record's start.
inline size_t TitleLengthAt(const StoredColumn&) { return 8; }
inline size_t TitleEndAt(const StoredColumn& c) { return 12 + c.title.size(); }
inline size_t WidthAt(const StoredColumn& c) { return 17 + c.title.size(); }
inline size_t AttributeLengthAt(const StoredColumn& c) { return 25 + c.title.size(); }
inline size_t AttributeEndAt(const StoredColumn& c)
{
	return 29 + c.title.size() + c.attribute.size();
}


inline std::string
WithInt32At(std::string bytes, size_t offset, uint32 value)
{
	std::string little;
	PutLittle(little, value);
	bytes.replace(offset, 4, little);
	return bytes;
}


inline std::string
WithByteAt(std::string bytes, size_t offset, char value)
{
	bytes[offset] = value;
	return bytes;
}


// A sort column of a view state: its identity as the view knows it and its
// type code in its natural order.
struct SortKey {
	uint32 identity = 0;
	uint32 type = 0;
};


inline std::string
ViewStateBytes(SortKey primary, SortKey secondary, uint8 direction)
{
	std::string state;
	// Fields the view does not read, each of them set.
	for (uint32 each : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
		PutLittle(state, each * 0x01010101u);
	PutBig(state, primary.identity);
	PutLittle(state, primary.type);
	PutBig(state, secondary.identity);
	PutLittle(state, secondary.type);
	state += char(direction);
	return state;
}


// Writes the attribute, or removes it when there is no value.
inline void
SetState(const std::string& path, const char* attribute, const std::optional<std::string>& bytes)
{
	BNode node(path.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK) << path;
	(void)node.RemoveAttr(attribute);
	if (bytes.has_value())
		WriteBytes(path, attribute, *bytes, B_RAW_TYPE);
}


// The stored states on each side; none where there is no value.
struct Stored {
	std::optional<std::string> queryColumns = std::nullopt;
	std::optional<std::string> queryView = std::nullopt;
	std::optional<std::string> templateColumns = std::nullopt;
	std::optional<std::string> templateView = std::nullopt;
	// Whether the type's template file exists.
	bool withTemplate = true;
};


// The result type carries two attribute columns: Label (text) at field 8
// and Count (integer) at field 9.
inline BMessage
LabelAndCount()
{
	BMessage info;
	AddAttrInfo(&info, {"Test:label", "Label", kString, true, 80});
	AddAttrInfo(&info, {"Test:count", "Count", kLong, true, 60});
	return info;
}


class StoredStateTest : public AttachedViewTest {
protected:
	// A view of a fresh result query whose file and template carry what is
	// given; the standard output of the attach in *printed when asked for.
	QueryColumnListView* AttachWith(const Stored& stored, std::string* printed = nullptr,
		const BMessage& info = LabelAndCount(), const char* description = kResultDescription)
	{
		SetResultAttrInfo(info);
		MakeResultQuery(fBoot);
		if (description != nullptr)
			WriteBytes(kQueryPath, "_trk/qryinitmime", WithNul(description));
		else
			BNode(kQueryPath).RemoveAttr("_trk/qryinitmime");
		SetState(kQueryPath, kColumnStateAttribute, stored.queryColumns);
		SetState(kQueryPath, kViewStateAttribute, stored.queryView);
		std::error_code ignored;
		std::filesystem::remove(fBoot.Host(kResultTemplate), ignored);
		if (stored.withTemplate) {
			MakeFile(fBoot.Host(kResultTemplate));
			SetState(kResultTemplate, kColumnStateAttribute, stored.templateColumns);
			SetState(kResultTemplate, kViewStateAttribute, stored.templateView);
		}

		fWindow = MakeWindow();
		QueryColumnListView* view = MakeView();
		StdoutCapture output;
		fWindow->AddChild(view);
		const std::string text = output.Take();
		if (printed != nullptr)
			*printed = text;
		return view;
	}
};


// The visible columns in display order, with their widths:
// "(icon):20 Name:200 Size:50".
inline std::string
VisibleColumns(const QueryColumnListView& view)
{
	std::string line;
	for (int32 i = 0; i < view.CountColumns(); i++) {
		const BColumn* column = view.ColumnAt(i);
		if (!column->IsVisible())
			continue;
		char width[32];
		snprintf(width, sizeof(width), "%g", double(column->Width()));
		line += std::string(line.empty() ? "" : " ")
			+ (column->Title()[0] == '\0' ? "(icon)" : column->Title()) + ":" + width;
	}
	return line;
}


// The sort columns in order, each with its direction: "Size- Name-".
inline std::string
SortColumns(const QueryColumnListView& view)
{
	std::string line;
	for (int32 i = 0; i < view.CountSortColumns(); i++) {
		const BColumn* column = view.SortColumnAt(i);
		line += std::string(line.empty() ? "" : " ") + column->Title()
			+ (column->SortAscending() ? "+" : "-");
	}
	return line;
}


// Every column visible at its catalogue width, as with no column state.
constexpr const char* kAllColumns = "(icon):20 Name:200 Size:50 Modified:200 Created:200 "
	"Kind:100 Path:100 Permissions:100 Label:80 Count:60";

}	// namespace state_test
