// ci_internal: what a result view knows about one of its columns (the
// column, its identity hash, the names it is found by and its value type);
// owned by the view, the column itself by the list.
#pragma once

#include <String.h>
#include <SupportDefs.h>

class BColumn;

class ci_internal {
public:
	virtual ~ci_internal() = default;

	BColumn* column = nullptr;
	uint32 hash = 0;
	BString public_name;
	BString attr_name;
	// The type code with its bytes reversed ('CSTR' held as 'RTSC'), as
	// stored column state has it.
	uint32 type = 0;
};
