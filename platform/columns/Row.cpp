/*
 * Keeps a row's fields by logical index and owns both them and its child rows. The list sets the
 * links to itself and to the parent; while a row has a list, changes are reported to it.
 */
#include <Row.h>

#include <ColumnListView.h>
#include <Field.h>

#include "RowTreePrivate.h"


BRow::BRow(float height)
	:
	fHeight(height > 0 ? height : 1.0f),
	fSelected(false),
	fList(nullptr),
	fParent(nullptr),
	fNode(nullptr)
{
}


BRow::~BRow()
{
	if (fChildren) {
		for (BRow* child : fChildren->TakeAll())
			delete child;
	}
}


int32
BRow::CountFields() const
{
	return int32(fFields.size());
}


BField*
BRow::GetField(int32 logicalFieldIndex)
{
	if (logicalFieldIndex < 0 || size_t(logicalFieldIndex) >= fFields.size())
		return nullptr;
	return fFields[size_t(logicalFieldIndex)].get();
}


const BField*
BRow::GetField(int32 logicalFieldIndex) const
{
	if (logicalFieldIndex < 0 || size_t(logicalFieldIndex) >= fFields.size())
		return nullptr;
	return fFields[size_t(logicalFieldIndex)].get();
}


void
BRow::SetField(BField* field, int32 logicalFieldIndex)
{
	// Ownership passes on every path, so a negative index deletes the field.
	std::unique_ptr<BField> owned(field);
	if (logicalFieldIndex < 0)
		return;
	size_t index = size_t(logicalFieldIndex);
	if (index >= fFields.size()) {
		if (!owned)
			return;
		fFields.resize(index + 1);
	}
	// The slot already owns this field; without the release it would be deleted while still in
	// use.
	if (fFields[index].get() == field) {
		owned.release();
		return;
	}
	fFields[index] = std::move(owned);
	// Empty slots at the end are dropped: with fields at 0 and 3, clearing 3 leaves a count of 1.
	while (!fFields.empty() && !fFields.back())
		fFields.pop_back();
	if (fList != nullptr)
		fList->FieldChanged(this, logicalFieldIndex);
}


float
BRow::Height() const
{
	return fHeight;
}


bool
BRow::IsSelected() const
{
	return fSelected;
}


BColumnListView*
BRow::ListView() const
{
	return fList;
}


BRow*
BRow::Parent() const
{
	return fParent;
}


bool
BRow::HasChildren() const
{
	return fChildren && fChildren->Count() > 0;
}


void
BRow::Invalidate()
{
	if (fList != nullptr)
		fList->InvalidateRow(this);
}
