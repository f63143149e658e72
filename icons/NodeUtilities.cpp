#include "NodeUtilities.h"

#include <Bitmap.h>
#include <Entry.h>
#include <TrackerIcon.h>
#include <fs_attr.h>

#include <cstdlib>
#include <limits>


namespace {

// The platform keeps its bitmap; the caller gets a copy of its own.
BBitmap*
Copy(const BBitmap* icon)
{
	return icon != nullptr ? new BBitmap(*icon) : nullptr;
}

}	// namespace


BBitmap*
ReadNodeIcon(const char* path, int32 size, bool traverse)
{
	if (path == nullptr || size <= 0)
		return nullptr;
	return Copy(Z::Tracker::GetTrackerIcon(BEntry(path, traverse), uint32(size)));
}


BBitmap*
ReadNodeIcon(const BNode& node, const char* path, int32 size)
{
	if (path == nullptr || size <= 0)
		return nullptr;
	return Copy(Z::Tracker::GetTrackerIcon(node, path, uint32(size)));
}


char*
ReadAttribute(BNode node, const char* name, int32* size)
{
	attr_info info;
	if (name == nullptr || node.GetAttrInfo(name, &info) != B_OK)
		return nullptr;
	if (info.size < 0 || info.size > std::numeric_limits<int32>::max())
		return nullptr;

	// calloc(0) may hand back null; an empty attribute still yields a block.
	size_t length = size_t(info.size);
	char* buffer = static_cast<char*>(calloc(length > 0 ? length : 1, 1));
	if (buffer != nullptr) {
		ssize_t read = node.ReadAttr(name, info.type, 0, buffer, length);
		if (read < 0 || size_t(read) != length) {
			free(buffer);
			buffer = nullptr;
		}
	}
	if (size != nullptr)
		*size = int32(info.size);
	return buffer;
}


ssize_t
WriteAttribute(BNode node, const char* name, const char* data, uint32 length, uint32 type)
{
	status_t status = node.InitCheck();
	if (status != B_OK)
		return status;
	return node.WriteAttr(name, type, 0, data, length);
}
