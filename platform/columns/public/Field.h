// The value of one cell: rows hold fields by logical index, and each column
// kind draws and compares the field kind it accepts.
#pragma once

#include <SupportDefs.h>

class BField {
public:
	BField() = default;
	virtual ~BField();

	BField(const BField&) = delete;
	BField& operator=(const BField&) = delete;
};
