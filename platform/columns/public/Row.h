// One line of a column list view: a height and the fields shown in it, each
// stored under the logical field index of the column that shows it. The row
// owns its fields; the list owns the row while it holds it.
#pragma once

#include <SupportDefs.h>

#include <memory>
#include <vector>

class BColumnListView;
class BField;

namespace platform {
struct RowNode;
class RowTree;
}

class BRow {
public:
	explicit BRow(float height = 16.0f);
	virtual ~BRow();

	BRow(const BRow&) = delete;
	BRow& operator=(const BRow&) = delete;

	// Field slots, the highest index in use plus one.
	int32 CountFields() const;
	BField* GetField(int32 logicalFieldIndex);
	const BField* GetField(int32 logicalFieldIndex) const;
	// Takes the field and deletes the one stored there before; null clears the slot.
	void SetField(BField* field, int32 logicalFieldIndex);

	float Height() const;
	bool IsSelected() const;

	// The list holding the row, or null.
	BColumnListView* ListView() const;
	// The row this one was added under, or null for a top-level row.
	BRow* Parent() const;
	bool HasChildren() const;

	// Asks the list to redraw the row, after its fields changed.
	void Invalidate();

private:
	friend class BColumnListView;
	friend class platform::RowTree;

	std::vector<std::unique_ptr<BField>> fFields;
	float fHeight;
	bool fSelected;
	BColumnListView* fList;
	BRow* fParent;
	platform::RowNode* fNode;
	std::unique_ptr<platform::RowTree> fChildren;
};
