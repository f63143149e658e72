// The cell of an attribute column: which field kind each attribute type
// shows as, and the field for a value read or for a file that lacks it.
#pragma once

#include <SupportDefs.h>

#include <cstddef>

class BField;

enum class AttributeFieldKind {
	kNone,		// the type has no column
	kInteger,
	kString,
	kSize,
	kDate,
};

AttributeFieldKind FieldKindFor(uint32 type);

// The field showing size bytes of an attribute stored under type, or null
// when the bytes are too few for a value of the type (a short attribute
// counts as unreadable) or the type has no field kind.
BField* FieldForValue(uint32 type, const char* data, size_t size);

// The field of a file that lacks the attribute (or whose value is
// unreadable): -1, the empty text, size 0 or the epoch; null for a type
// without a field kind.
BField* FieldForMissing(uint32 type);
