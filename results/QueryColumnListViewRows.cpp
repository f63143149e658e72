// Result rows: one per matching entry, built from the entry's stat data, its
// file type and the attributes its columns show; found again by entry, and
// leading back to the entry through its folder and name cells.

#include "QueryColumnListView.h"

#include "AttributeFields.h"
#include "ResultColumns.h"
#include "SavedQueryNames.h"

#include <BitmapField.h>
#include <DateField.h>
#include <Entry.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeUtilities.h>
#include <Path.h>
#include <Row.h>
#include <SVGCache.h>
#include <SizeField.h>
#include <StringField.h>
#include <fs_attr.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>


namespace {

// The short description of the type a node's "BEOS:TYPE" names, "" when it
// has none: what MIMETypeFor and the MIME database give, read through the
// node the row is built from. Descriptions already looked up in this batch
// of rows come from kinds.
BString
KindOf(const BNode& node, QueryColumnListView::KindCache* kinds)
{
	int32 length = -1;
	char* type = ReadAttribute(node, kAttrMIMEType, &length);
	BString name(type != nullptr && length > 0 ? type : "", type != nullptr ? length : 0);
	free(type);
	if (name.Length() == 0)
		return BString();
	if (kinds != nullptr) {
		auto known = kinds->find(name);
		if (known != kinds->end())
			return known->second;
	}
	char description[B_MIME_TYPE_LENGTH] = "";
	if (BMimeType(name.String()).GetShortDescription(description) != B_OK)
		description[0] = '\0';
	description[sizeof(description) - 1] = '\0';
	if (kinds != nullptr)
		(*kinds)[name] = description;
	return BString(description);
}


// The cells made of the entry's stat data: what a read-only open would
// report as the size of a file, without opening it (a folder or anything
// else has no data of its own), and its dates. The node has just been
// opened for the row: the open's own look at it serves.
template<typename Put>
void
PutStatCells(const BNode& node, Put put)
{
	struct stat st = {};
	const bool haveStat = node.GetStatAsOpened(&st) == B_OK;
	put(kSizeIndex, new BSizeField(haveStat && S_ISREG(st.st_mode) ? st.st_size : 0));
	time_t modified = haveStat ? st.st_mtime : 0;
	time_t changed = haveStat ? st.st_ctime : 0;
	put(kModifiedIndex, new BDateField(&modified));
	put(kCreatedIndex, new BDateField(&changed));
}

}	// namespace


std::unique_ptr<BRow>
QueryColumnListView::BuildRow(const entry_ref& ref, KindCache* kinds) const
{
	BPath path;
	BNode node;
	(void)node.SetTo(&ref, &path);
	// The row is one look at the node: one listing says which of the
	// attributes it reads are there and which are typed.
	(void)node.ListAttrsForReading();

	auto row = std::make_unique<BRow>(kRowHeight);
	row->SetField(new BBitmapField(path.Path() != nullptr
		? getBitmap(node, path.Path(), kIconSize, true) : nullptr), kIconIndex);
	row->SetField(new BStringField(ref.name != nullptr ? ref.name : ""), kNameIndex);
	PutStatCells(node, [&](int32 index, BField* field) { row->SetField(field, index); });
	row->SetField(new BStringField(KindOf(node, kinds).String()), kKindIndex);
	BPath folder;
	const bool haveFolder = path.GetParent(&folder) == B_OK && folder.Path() != nullptr;
	row->SetField(new BStringField(haveFolder ? folder.Path() : ""), kPathIndex);
	row->SetField(new BStringField(""), kPermissionsIndex);

	for (const auto& [index, attribute] : fAttrByFieldIndex) {
		if (BField* field = AttributeField(node, attribute))
			row->SetField(field, index);
	}
	return row;
}


QueryColumnListView::RowPatch
QueryColumnListView::BuildPatch(const entry_ref& ref, StaleParts parts) const
{
	RowPatch patch;
	if ((parts & (StaleParts(1) << kPathIndex)) != 0) {
		BPath folder;
		const bool haveFolder = BPath(&ref).GetParent(&folder) == B_OK && folder.Path() != nullptr;
		patch.emplace_back(kPathIndex,
			std::make_unique<BStringField>(haveFolder ? folder.Path() : ""));
	}
	BNode node(&ref);
	if ((parts & kStaleStat) != 0) {
		PutStatCells(node, [&](int32 index, BField* field) {
			patch.emplace_back(index, std::unique_ptr<BField>(field));
		});
	}
	for (const auto& [index, attribute] : fAttrByFieldIndex) {
		if (index >= 0 && index < kStaleFieldLimit && (parts & (StaleParts(1) << index)) != 0)
			patch.emplace_back(index, std::unique_ptr<BField>(AttributeField(node, attribute)));
	}
	return patch;
}


void
QueryColumnListView::ApplyPatch(BRow* row, RowPatch& patch)
{
	for (auto& [index, field] : patch)
		row->SetField(field.release(), index);
	UpdateRow(row);
}


BField*
QueryColumnListView::AttributeField(BNode& node, const BString& attribute) const
{
	attr_info info = {};
	std::vector<char> buffer;
	// Without info the attribute is missing: asking for its bytes as well
	// would only hear so again.
	ssize_t read = B_ENTRY_NOT_FOUND;
	if (node.GetAttrInfo(attribute.String(), &info) == B_OK) {
		buffer.assign(size_t(info.size > 0 ? info.size : 0), '\0');
		read = node.ReadAttr(attribute.String(), info.type, 0, buffer.data(), buffer.size());
	}

	BField* field = nullptr;
	if (read >= 0) {
		if (FieldKindFor(info.type) == AttributeFieldKind::kNone) {
			printf("%s (%4.4s) was unhandled!\n", attribute.String(),
				reinterpret_cast<const char*>(&info.type));
			return nullptr;
		}
		field = FieldForValue(info.type, buffer.data(), size_t(read));
	}

	auto declared = fTypeMap.find(attribute);
	if (field == nullptr) {
		// Missing, or too short for a value of its type: unreadable alike.
		if (declared == fTypeMap.end()) {
			printf("%s doesn't exist in our typemap\n", attribute.String());
			return nullptr;
		}
		field = FieldForMissing(declared->second);
		if (field == nullptr) {
			printf("%s (%4.4s) was unhandled!\n", attribute.String(),
				reinterpret_cast<const char*>(&declared->second));
			return nullptr;
		}
		return field;
	}

	// A value stored under another type than the file type declares shows
	// only when it is of the column's kind.
	if (declared == fTypeMap.end() || FieldKindFor(declared->second) != FieldKindFor(info.type)) {
		delete field;
		return nullptr;
	}
	return field;
}


status_t
QueryColumnListView::AddRowByRef(entry_ref* ref)
{
	if (ref == nullptr || fRows.count(*ref) != 0)
		return B_ERROR;
	InsertRow(*ref, BuildRow(*ref));
	return B_OK;
}


void
QueryColumnListView::InsertRow(const entry_ref& ref, std::unique_ptr<BRow> row)
{
	auto [slot, added] = fRows.try_emplace(ref, row.get());
	if (!added)
		return;
	AddRow(row.release(), nullptr);
}


status_t
QueryColumnListView::RemoveRowByRef(entry_ref* ref)
{
	if (ref == nullptr)
		return B_OK;
	auto found = fRows.find(*ref);
	if (found == fRows.end())
		return B_OK;
	std::unique_ptr<BRow> row(found->second);
	fRows.erase(found);
	RemoveRow(row.get());
	return B_OK;
}


status_t
QueryColumnListView::RefForRow(BRow* row, entry_ref* ref)
{
	if (row == nullptr)
		return B_ERROR;
	auto* folder = dynamic_cast<BStringField*>(row->GetField(kPathIndex));
	auto* name = dynamic_cast<BStringField*>(row->GetField(kNameIndex));
	if (folder == nullptr || name == nullptr)
		return B_ERROR;
	BPath path(folder->String());
	(void)path.Append(name->String());
	return get_ref_for_path(path.Path() != nullptr ? path.Path() : "", ref);
}
