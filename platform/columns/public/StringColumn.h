// A column of text fields, cut to the cell with its truncation mode and
// sorted ignoring case.
#pragma once

#include <TitledColumn.h>

class BStringColumn : public BTitledColumn {
public:
	BStringColumn(const char* title, float width, float minWidth, float maxWidth,
		uint32 truncate, alignment align = B_ALIGN_LEFT);

	void DrawField(BField* field, BRect rect, BView* parent) override;
	int CompareFields(BField* a, BField* b) override;
	bool AcceptsField(const BField* field) const override;
	bool GetSortKey(const BField* field, BSortKey* key) const override;
	float GetPreferredWidth(BField* field, BView* parent) const override;

	uint32 Truncation() const;
	void SetTruncation(uint32 mode);

private:
	uint32 fTruncate;
};
