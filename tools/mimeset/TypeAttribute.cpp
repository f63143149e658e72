#include "TypeAttribute.h"

#include <Node.h>
#include <TypeConstants.h>
#include <fs_attr.h>

#include <cstring>

namespace mimesettool {

status_t
ReadType(const BNode& node, std::string* type)
{
	type->clear();
	attr_info info;
	status_t status = node.GetAttrInfo(kTypeAttribute, &info);
	if (status == B_ENTRY_NOT_FOUND)
		return B_OK;
	if (status != B_OK)
		return status;
	if (info.size <= 0)
		return B_OK;
	std::string value(size_t(info.size), '\0');
	ssize_t read = node.ReadAttr(kTypeAttribute, info.type, 0, value.data(), value.size());
	if (read < 0)
		return status_t(read);
	value.resize(strnlen(value.data(), size_t(read)));
	*type = value;
	return B_OK;
}


status_t
WriteType(BNode& node, const std::string& type)
{
	ssize_t written = node.WriteAttr(kTypeAttribute, B_MIME_STRING_TYPE, 0, type.c_str(),
		type.size() + 1);
	return written < 0 ? status_t(written) : B_OK;
}

}	// namespace mimesettool
