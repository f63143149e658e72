// The column catalogue: the icon and stat columns every result view has,
// one column per viewable attribute of the query's file type, and the
// records that tie each column to its title, attribute, identity and type.

#include "QueryColumnListView.h"

#include "AttributeFields.h"
#include "ColumnInfo.h"
#include "ResultColumns.h"
#include "SavedQueryNames.h"

#include <Font.h>
#include <Message.h>
#include <MenuColumns.h>
#include <TypeConstants.h>

#include <cstdio>


namespace {

// What a stat column is: its title, widths, alignment, attribute and type.
struct StatColumn {
	const char* title;
	float width;
	float minWidth;
	float maxWidth;
	alignment align;
	const char* attribute;
	uint32 type;
};

constexpr uint32 kOffTType = FourCC("OFFT");

// Field indexes 1 to 7, in order.
const StatColumn kStatColumns[] = {
	{"Name", 200, 100, 300, B_ALIGN_LEFT, kAttrStatName, B_STRING_TYPE},
	{"Size", 50, 25, 100, B_ALIGN_RIGHT, kAttrStatSize, kOffTType},
	{"Modified", 200, 100, 300, B_ALIGN_LEFT, kAttrStatModified, B_TIME_TYPE},
	{"Created", 200, 100, 300, B_ALIGN_LEFT, kAttrStatCreated, B_TIME_TYPE},
	{"Kind", 100, 50, 200, B_ALIGN_LEFT, kAttrMIMEType, B_STRING_TYPE},
	// Created below their minimum: the list widens them to 100 as it adds them.
	{"Path", 50, 100, 200, B_ALIGN_LEFT, kAttrPath, B_STRING_TYPE},
	{"Permissions", 50, 100, 200, B_ALIGN_LEFT, kAttrStatMode, B_STRING_TYPE},
};

// An attribute-info entry without a width: as wide as a short text column.
constexpr int32 kDefaultAttributeWidth = 100;


uint32
Reversed(uint32 code)
{
	return __builtin_bswap32(code);
}


// The column class for an attribute's type code, or null for a type that
// has no column.
BColumn*
MakeColumn(uint32 type, const char* title, float width, float minWidth, float maxWidth,
	alignment align)
{
	switch (FieldKindFor(type)) {
		case AttributeFieldKind::kInteger:
			return new MenuIntegerColumn(title, width, minWidth, maxWidth, align);
		case AttributeFieldKind::kString:
			return new MenuStringColumn(title, width, minWidth, maxWidth, B_TRUNCATE_END,
				align);
		case AttributeFieldKind::kSize:
			return new MenuSizeColumn(title, width, minWidth, maxWidth, align);
		case AttributeFieldKind::kDate:
			return new MenuDateColumn(title, width, minWidth, maxWidth, align);
		case AttributeFieldKind::kNone:
			break;
	}
	return nullptr;
}

}	// namespace


void
QueryColumnListView::AddStatColumns()
{
	auto* icon = new MenuBitmapColumn("", 20, 20, 20, B_ALIGN_CENTER);
	icon->SetShowHeading(false);
	AddColumn(icon, kIconIndex);

	BColumn* nameColumn = nullptr;
	int32 index = kNameIndex;
	for (const StatColumn& stat : kStatColumns) {
		BColumn* column;
		if (stat.type == kOffTType)
			column = new MenuSizeColumn(stat.title, stat.width, stat.minWidth, stat.maxWidth,
				stat.align);
		else if (stat.type == B_TIME_TYPE)
			column = new MenuDateColumn(stat.title, stat.width, stat.minWidth, stat.maxWidth,
				stat.align);
		else
			column = new MenuStringColumn(stat.title, stat.width, stat.minWidth, stat.maxWidth,
				B_TRUNCATE_END, stat.align);
		AddColumn(column, index);
		if (index == kNameIndex)
			nameColumn = column;

		uint32 hash = CalculateHash(stat.title, stat.type);
		AddColInfo(MakeColInfo(column, hash, stat.title, stat.attribute, Reversed(stat.type)));
		fFieldIndexByAttr[BString(stat.attribute)] = index;
		index++;
	}
	fNextFieldIndex = kFirstAttributeIndex;

	SetSortingEnabled(true);
	SetSortColumn(nameColumn, false, true);
}


void
QueryColumnListView::AddMIMEColumns(BMessage* info)
{
	if (info == nullptr)
		return;
	const float em = be_plain_font->StringWidth("M");
	int32 index = fNextFieldIndex;
	const char* name;
	for (int32 i = 0; info->FindString("attr:name", i, &name) == B_OK; i++) {
		bool viewable = false;
		const char* publicName;
		int32 type;
		if (info->FindBool("attr:viewable", i, &viewable) != B_OK || !viewable
			|| info->FindString("attr:public_name", i, &publicName) != B_OK
			|| info->FindInt32("attr:type", i, &type) != B_OK)
			continue;
		int32 align = info->GetInt32("attr:alignment", i, B_ALIGN_LEFT);
		int32 width = info->GetInt32("attr:width", i, kDefaultAttributeWidth);

		fTypeMap[BString(name)] = uint32(type);

		BColumn* column = MakeColumn(uint32(type), publicName, float(width),
			be_plain_font->StringWidth(publicName), float(width) * em, alignment(align));
		if (column == nullptr) {
			const uint32 code = uint32(type);
			printf("%s (%s) is of an unhandled type: %4.4s\n", publicName, name,
				reinterpret_cast<const char*>(&code));
			continue;
		}

		ci_internal* record = MakeColInfo(column, 0, publicName, name, Reversed(uint32(type)));
		ci_internal*& slot = fColumnsByPublicName[BString(publicName)];
		// An earlier attribute column of the same title is found by nothing
		// else; a stat column's record stays in the hash table.
		if (slot != nullptr) {
			auto hashed = fColumnsByHash.find(slot->hash);
			if (hashed == fColumnsByHash.end() || hashed->second != slot)
				delete slot;
		}
		slot = record;
		fFieldIndexByAttr[BString(name)] = index;
		fAttrByFieldIndex[index] = BString(name);
		AddColumn(column, index);
		index++;
	}
}


ci_internal*
QueryColumnListView::MakeColInfo(BColumn* column, uint32 hash, const char* publicName,
	const char* attrName, uint32 type)
{
	auto* info = new ci_internal;
	info->column = column;
	info->hash = hash;
	info->public_name = publicName;
	info->attr_name = attrName;
	info->type = type;
	return info;
}


void
QueryColumnListView::AddColInfo(ci_internal* info)
{
	fColumnsByHash[info->hash] = info;
	fColumnsByPublicName[info->public_name] = info;
}


uint32
QueryColumnListView::CalculateHash(const char* name, uint32 type)
{
	uint32 hash = 0;
	for (const char* each = name; *each != '\0'; each++) {
		hash = (hash << 7) ^ (hash >> 24);
		// Bytes enter sign-extended, so 0x80 and above set the high bits.
		hash ^= uint32(int32(static_cast<signed char>(*each)));
	}
	hash ^= hash << 12;
	hash &= 0xFFFFFF00;
	return hash | type;
}
