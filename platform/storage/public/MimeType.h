// BMimeType: a file type ("text/plain", or a supertype alone) and what the
// MIME database knows about it: descriptions and attribute information.
//
// Type names are case-insensitive and kept in lower case. The database lives
// under /boot/home/config/settings/beos_mime: a folder per supertype and a
// file per subtype, with the attributes "META:TYPE" (the name),
// "META:S:DESC", "META:L:DESC" (texts) and "META:ATTR_INFO" (a flattened
// message holding the parallel "attr:..." arrays).
#pragma once

#include <StorageDefs.h>
#include <SupportDefs.h>

#include <string>

class BMessage;

class BMimeType {
public:
	BMimeType();
	explicit BMimeType(const char* type);
	~BMimeType();

	// B_BAD_VALUE for a name that is not "super" or "super/sub" made of
	// printable characters outside the MIME specials, shorter than
	// B_MIME_TYPE_LENGTH.
	status_t SetTo(const char* type);
	void Unset();
	status_t InitCheck() const;

	const char* Type() const;
	bool IsValid() const;
	bool IsSupertypeOnly() const;
	status_t GetSupertype(BMimeType* supertype) const;
	bool operator==(const BMimeType& other) const;
	bool operator==(const char* type) const;
	bool Contains(const BMimeType* type) const;

	bool IsInstalled() const;
	// B_FILE_EXISTS when already installed; a subtype installs its supertype.
	status_t Install();
	// A supertype goes with all its subtypes.
	status_t Delete();

	// Setters install the type first when needed. Descriptions are shorter
	// than B_MIME_TYPE_LENGTH; a null text removes the description.
	status_t GetShortDescription(char* description) const;
	status_t SetShortDescription(const char* description);
	status_t GetLongDescription(char* description) const;
	status_t SetLongDescription(const char* description);
	// Empties info, then fills it; B_ENTRY_NOT_FOUND (info left empty) when
	// the type has none.
	status_t GetAttrInfo(BMessage* info) const;
	// A null info removes the attribute information.
	status_t SetAttrInfo(const BMessage* info);

	static bool IsValid(const char* type);
	// "types": every installed supertype and subtype, in sorted order.
	static status_t GetInstalledTypes(BMessage* types);
	// "types": the subtypes of one supertype ("text/plain", ...), sorted.
	static status_t GetInstalledTypes(const char* supertype, BMessage* types);
	// "super_types": the installed supertypes, sorted.
	static status_t GetInstalledSupertypes(BMessage* supertypes);

private:
	std::string DatabasePath() const;
	status_t GetText(const char* attribute, char* text) const;
	status_t SetText(const char* attribute, const char* text);
	status_t EnsureInstalled();

	status_t fStatus = B_NO_INIT;
	std::string fType;
};
