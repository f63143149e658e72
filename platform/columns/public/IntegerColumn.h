// A column of integer fields, shown as the exact decimal number and sorted
// by value, signed and unsigned alike.
#pragma once

#include <TitledColumn.h>

class BIntegerField;

class BIntegerColumn : public BTitledColumn {
public:
	BIntegerColumn(const char* title, float width, float minWidth, float maxWidth,
		alignment align = B_ALIGN_LEFT);

	void DrawField(BField* field, BRect rect, BView* parent) override;
	int CompareFields(BField* a, BField* b) override;
	bool AcceptsField(const BField* field) const override;
	bool GetSortKey(const BField* field, BSortKey* key) const override;

	// The decimal text shown for field.
	static BString FormatInteger(const BIntegerField& field);
};
