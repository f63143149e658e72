// Whole-attribute reading and writing and the file manager's icon of an
// entry, with the ownership and size conventions every caller relies on.
#pragma once

#include <Node.h>
#include <SupportDefs.h>

class BBitmap;

// The size, in pixels, of every icon the system shows.
constexpr int32 kSmallIcon = 16;

// A new bitmap (the caller deletes it) with the file manager's icon of the
// entry at path, of the link's target when traverse is true; null when the
// platform has no icon to give.
BBitmap* ReadNodeIcon(const char* path, int32 size, bool traverse);
// The same (not traversed) for the node open on path, whose attributes are
// read through it where the entry is no link.
BBitmap* ReadNodeIcon(const BNode& node, const char* path, int32 size);

// A new zero-filled heap block (released with free) holding exactly the
// bytes of the attribute, with no NUL added; null when the attribute is
// missing or could not be read whole. size, when given, receives the
// attribute's size whenever the attribute exists, also when the read came
// back short, so callers must check the pointer, not the size.
char* ReadAttribute(BNode node, const char* name, int32* size);

// Writes length bytes as the whole attribute; the bytes written or a
// negative status. A node that did not open gives its error, untouched.
ssize_t WriteAttribute(BNode node, const char* name, const char* data, uint32 length,
	uint32 type);
