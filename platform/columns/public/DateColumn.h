// A column of dates, shown in the longest of its formats that fits the cell
// and sorted by time.
#pragma once

#include <TitledColumn.h>

#include <ctime>

class BDateColumn : public BTitledColumn {
public:
	BDateColumn(const char* title, float width, float minWidth, float maxWidth,
		alignment align = B_ALIGN_LEFT);

	void DrawField(BField* field, BRect rect, BView* parent) override;
	int CompareFields(BField* a, BField* b) override;
	bool AcceptsField(const BField* field) const override;
	bool GetSortKey(const BField* field, BSortKey* key) const override;

	// The text shown for time (local time) when width pixels are free.
	static BString FormatDate(time_t time, const BFont& font, float width);
};
