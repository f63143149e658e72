// A column of pictures, placed in the cell by the column's alignment and
// vertically centred; every row compares equal.
#pragma once

#include <TitledColumn.h>

class BBitmapColumn : public BTitledColumn {
public:
	BBitmapColumn(const char* title, float width, float minWidth, float maxWidth,
		alignment align = B_ALIGN_LEFT);

	void DrawField(BField* field, BRect rect, BView* parent) override;
	int CompareFields(BField* a, BField* b) override;
	bool AcceptsField(const BField* field) const override;
	bool GetSortKey(const BField* field, BSortKey* key) const override;
};
