// The MIME database's shared names: icon sizes and the database's place.
#pragma once

#include <MimeType.h>
#include <StorageDefs.h>

enum icon_size {
	B_LARGE_ICON = 32,
	B_MINI_ICON = 16,
};

// The platform folder holding the database: a folder per supertype, a file
// per subtype, their facts in attributes.
#define B_MIME_DATABASE_PATH "/boot/home/config/settings/beos_mime"
