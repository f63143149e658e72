// A column of byte counts: bytes below one kilobyte ("bytes", or "B" where
// that does not fit), then KB, MB, GB or TB with at most three integer
// digits and as many decimals as fit; sorted by size.
#pragma once

#include <TitledColumn.h>

class BSizeColumn : public BTitledColumn {
public:
	BSizeColumn(const char* title, float width, float minWidth, float maxWidth,
		alignment align = B_ALIGN_LEFT);

	void DrawField(BField* field, BRect rect, BView* parent) override;
	int CompareFields(BField* a, BField* b) override;
	bool AcceptsField(const BField* field) const override;
	bool GetSortKey(const BField* field, BSortKey* key) const override;

	// The text shown for size when width pixels are free, measured with font.
	static BString FormatSize(off_t size, const BFont& font, float width);
};
