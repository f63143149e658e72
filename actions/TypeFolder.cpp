#include <TypeFolder.h>

#include <cstring>


namespace {

// The characters MIME allows in a type or subtype name: printable ASCII
// without the space and without the separators that delimit header fields.
bool
IsTokenCharacter(unsigned char character)
{
	if (character <= ' ' || character >= 0x7f)
		return false;
	return std::strchr("()<>@,;:\\\"/[]?=", character) == nullptr;
}


// A non-empty run of token characters that is not "." or "..": either of
// those would name the Actions folder itself or the folder above it.
bool
IsTypePart(const char* start, size_t length)
{
	if (length == 0)
		return false;
	if ((length == 1 && start[0] == '.') || (length == 2 && start[0] == '.' && start[1] == '.'))
		return false;
	for (size_t i = 0; i < length; i++) {
		if (!IsTokenCharacter(static_cast<unsigned char>(start[i])))
			return false;
	}
	return true;
}

}	// namespace


BString
TypeFolderName(const char* type)
{
	if (type == nullptr)
		return BString();
	const char* slash = std::strchr(type, '/');
	if (slash == nullptr)
		return BString();
	const size_t superLength = static_cast<size_t>(slash - type);
	const char* subtype = slash + 1;
	if (!IsTypePart(type, superLength) || !IsTypePart(subtype, std::strlen(subtype)))
		return BString();

	BString name(type);
	name.ReplaceAll('/', '_');
	return name;
}
