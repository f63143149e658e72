// attr_info: what GetAttrInfo reports about an attribute.
#pragma once

#include <SupportDefs.h>

struct attr_info {
	uint32 type;
	off_t size;
};
