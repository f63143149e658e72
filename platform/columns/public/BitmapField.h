// A picture cell. The field owns its bitmap, so a row's bitmap is deleted
// with the row and rows may be dropped without further bookkeeping.
#pragma once

#include <Field.h>

#include <memory>

class BBitmap;

class BBitmapField : public BField {
public:
	explicit BBitmapField(BBitmap* bitmap);
	~BBitmapField() override;

	// Takes the new bitmap and deletes the one held before.
	void SetBitmap(BBitmap* bitmap);
	const BBitmap* Bitmap() const;

private:
	std::unique_ptr<BBitmap> fBitmap;
};
