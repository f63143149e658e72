// A byte count, shown in the largest unit that keeps it readable.
#pragma once

#include <Field.h>

class BSizeField : public BField {
public:
	explicit BSizeField(off_t size);

	void SetSize(off_t size);
	off_t Size() const;

private:
	off_t fSize;
};
