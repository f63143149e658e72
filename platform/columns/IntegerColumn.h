// A column of integer fields, shown in decimal and sorted by value.
#pragma once

#include <TitledColumn.h>

class BIntegerColumn : public BTitledColumn {
public:
	BIntegerColumn(const char* title, float width, float minWidth, float maxWidth,
		alignment align = B_ALIGN_LEFT);

	void DrawField(BField* field, BRect rect, BView* parent) override;
	int CompareFields(BField* a, BField* b) override;
	bool AcceptsField(const BField* field) const override;
};
