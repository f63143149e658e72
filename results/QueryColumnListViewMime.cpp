// The result view's file types: the saved query's own and a match's.

#include "QueryColumnListView.h"
#include "SavedQueryNames.h"

#include <Message.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeUtilities.h>

#include <cstdlib>
#include <cstring>


// Turns the short type description stored with the saved query back into a MIME type through a map
// of installed types, and reads a matching file's type straight from its attribute.
const char*
QueryColumnListView::Name() const
{
	return fQueryRef.name;
}


const char*
QueryColumnListView::MIMEType()
{
	// Filled only while empty, so types installed later are not found.
	if (fMimeTypes.empty()) {
		BMessage types;
		if (BMimeType::GetInstalledTypes(&types) == B_OK) {
			const char* type;
			for (int32 i = 0; types.FindString("types", i, &type) == B_OK; i++) {
				char description[B_MIME_TYPE_LENGTH];
				memset(description, 0, sizeof(description));
				BMimeType mime(type);
				if (mime.GetShortDescription(description) != B_OK)
					continue;
				description[sizeof(description) - 1] = '\0';
				// A later type with the same description wins.
				fMimeTypes[BString(description)] = BString(type);
			}
		}
	}

	int32 length = -1;
	char* initMime = ReadAttribute(BNode(&fQueryRef), kTrackerQueryInitMime, &length);
	BString description;
	if (initMime != nullptr && length > 0)
		description.SetTo(initMime, int32(strnlen(initMime, size_t(length))));
	free(initMime);

	auto found = fMimeTypes.find(description);
	// The pointer belongs to the map entry; the caller must not free it.
	return found != fMimeTypes.end() ? found->second.String() : nullptr;
}


// The caller owns the result and releases it with free(), as ActionFor does.
char*
QueryColumnListView::MIMETypeFor(entry_ref* ref)
{
	if (ref == nullptr)
		return nullptr;
	int32 length = -1;
	char* type = ReadAttribute(BNode(ref), kAttrMIMEType, &length);
	if (type == nullptr || length <= 0) {
		free(type);
		return nullptr;
	}
	// Attribute bytes need not end in NUL: a 10-byte "text/plain" grows to 11, with the zero at
	// index 10.
	char* terminated = static_cast<char*>(realloc(type, size_t(length) + 1));
	if (terminated == nullptr) {
		// A failed realloc leaves the old block allocated.
		free(type);
		return nullptr;
	}
	terminated[length] = '\0';
	return terminated;
}
