#include <MimeType.h>

#include <Directory.h>
#include <Message.h>
#include <Mime.h>
#include <TypeConstants.h>

#include "AttributesXattr.h"
#include "Descriptors.h"
#include "PathNamespace.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kTypeAttr = "META:TYPE";
constexpr const char* kShortDescriptionAttr = "META:S:DESC";
constexpr const char* kLongDescriptionAttr = "META:L:DESC";
constexpr const char* kAttrInfoAttr = "META:ATTR_INFO";

bool
IsTypeChar(unsigned char c)
{
	return c > 32 && c < 127 && strchr("()<>@,;:\\\"[]?=", c) == nullptr;
}

std::string
DatabaseRoot()
{
	return platform::HostPath(B_MIME_DATABASE_PATH);
}

// Names in a database folder, sorted; hidden and odd entries left out.
std::vector<std::string>
ListFolder(const std::string& path, bool folders)
{
	std::vector<std::string> names;
	DIR* dir = opendir(path.c_str());
	if (dir == nullptr)
		return names;
	while (struct dirent* entry = readdir(dir)) {
		if (entry->d_name[0] == '.' || !BMimeType::IsValid(entry->d_name))
			continue;
		struct stat st;
		std::string full = platform::JoinPath(path, entry->d_name);
		if (stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode) == folders)
			names.emplace_back(entry->d_name);
	}
	closedir(dir);
	std::sort(names.begin(), names.end());
	return names;
}

status_t
RemoveTree(const std::string& path)
{
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
		return platform::StatusFromErrno(errno);
	if (S_ISDIR(st.st_mode)) {
		DIR* dir = opendir(path.c_str());
		if (dir == nullptr)
			return platform::StatusFromErrno(errno);
		std::vector<std::string> children;
		while (struct dirent* entry = readdir(dir)) {
			if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
				children.emplace_back(platform::JoinPath(path, entry->d_name));
		}
		closedir(dir);
		for (const std::string& child : children) {
			if (status_t status = RemoveTree(child); status != B_OK)
				return status;
		}
		return rmdir(path.c_str()) == 0 ? B_OK : platform::StatusFromErrno(errno);
	}
	return (unlink)(path.c_str()) == 0 ? B_OK : platform::StatusFromErrno(errno);
}

}	// namespace


BMimeType::BMimeType() = default;


BMimeType::BMimeType(const char* type)
{
	SetTo(type);
}


BMimeType::~BMimeType() = default;


bool
BMimeType::IsValid(const char* type)
{
	if (type == nullptr || type[0] == '\0')
		return false;
	size_t length = strlen(type);
	if (length >= B_MIME_TYPE_LENGTH)
		return false;
	int slashes = 0;
	for (size_t i = 0; i < length; i++) {
		unsigned char c = uchar(type[i]);
		if (c == '/') {
			if (++slashes > 1 || i == 0 || i == length - 1)
				return false;
		} else if (!IsTypeChar(c))
			return false;
	}
	return true;
}


status_t
BMimeType::SetTo(const char* type)
{
	Unset();
	if (!IsValid(type))
		return fStatus = B_BAD_VALUE;
	fType = type;
	std::transform(fType.begin(), fType.end(), fType.begin(),
		[](unsigned char c) { return char(tolower(c)); });
	return fStatus = B_OK;
}


void
BMimeType::Unset()
{
	fType.clear();
	fStatus = B_NO_INIT;
}


status_t
BMimeType::InitCheck() const
{
	return fStatus;
}


const char*
BMimeType::Type() const
{
	return fStatus == B_OK ? fType.c_str() : nullptr;
}


bool
BMimeType::IsValid() const
{
	return fStatus == B_OK;
}


bool
BMimeType::IsSupertypeOnly() const
{
	return fStatus == B_OK && fType.find('/') == std::string::npos;
}


status_t
BMimeType::GetSupertype(BMimeType* supertype) const
{
	if (supertype == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	size_t slash = fType.find('/');
	if (slash == std::string::npos)
		return B_BAD_VALUE;
	return supertype->SetTo(fType.substr(0, slash).c_str());
}


bool
BMimeType::operator==(const BMimeType& other) const
{
	return fStatus == B_OK && other.fStatus == B_OK && fType == other.fType;
}


bool
BMimeType::operator==(const char* type) const
{
	BMimeType other(type);
	return *this == other;
}


bool
BMimeType::Contains(const BMimeType* type) const
{
	if (type == nullptr || fStatus != B_OK || type->fStatus != B_OK)
		return false;
	if (*this == *type)
		return true;
	return IsSupertypeOnly() && type->fType.size() > fType.size()
		&& type->fType.compare(0, fType.size() + 1, fType + "/") == 0;
}


std::string
BMimeType::DatabasePath() const
{
	return platform::JoinPath(DatabaseRoot(), fType);
}


bool
BMimeType::IsInstalled() const
{
	struct stat st;
	return fStatus == B_OK && stat(DatabasePath().c_str(), &st) == 0
		&& S_ISDIR(st.st_mode) == IsSupertypeOnly();
}


status_t
BMimeType::Install()
{
	if (fStatus != B_OK)
		return fStatus;
	if (IsInstalled())
		return B_FILE_EXISTS;
	return EnsureInstalled();
}


status_t
BMimeType::EnsureInstalled()
{
	if (IsInstalled())
		return B_OK;
	std::string path = DatabasePath();
	size_t slash = fType.find('/');
	std::string superPath = slash == std::string::npos
		? path : platform::JoinPath(DatabaseRoot(), fType.substr(0, slash));
	if (status_t status = create_directory(platform::PlatformPath(superPath).c_str(), 0755);
			status != B_OK)
		return status;
	std::string superType = fType.substr(0, slash);
	if (status_t status = platform::WriteAttrData({superPath, true}, kTypeAttr,
			B_MIME_STRING_TYPE, std::string_view(superType.c_str(), superType.size() + 1));
			status != B_OK)
		return status;
	if (slash == std::string::npos)
		return B_OK;
	platform::UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
	if (!fd.IsValid())
		return platform::StatusFromErrno(errno);
	return platform::WriteAttrData({path, true}, kTypeAttr, B_MIME_STRING_TYPE,
		std::string_view(fType.c_str(), fType.size() + 1));
}


status_t
BMimeType::Delete()
{
	if (fStatus != B_OK)
		return fStatus;
	if (!IsInstalled())
		return B_ENTRY_NOT_FOUND;
	return RemoveTree(DatabasePath());
}


status_t
BMimeType::GetText(const char* attribute, char* text) const
{
	if (text == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	std::string data;
	if (status_t status = platform::ReadAttrData({DatabasePath(), true}, attribute, &data);
			status != B_OK)
		return status;
	size_t length = std::min(strnlen(data.c_str(), data.size()), size_t(B_MIME_TYPE_LENGTH - 1));
	memcpy(text, data.data(), length);
	text[length] = '\0';
	return B_OK;
}


status_t
BMimeType::SetText(const char* attribute, const char* text)
{
	if (fStatus != B_OK)
		return fStatus;
	if (text != nullptr && strlen(text) >= B_MIME_TYPE_LENGTH)
		return B_BAD_VALUE;
	if (status_t status = EnsureInstalled(); status != B_OK)
		return status;
	platform::AttrTarget target{DatabasePath(), true};
	if (text == nullptr) {
		status_t status = platform::RemoveAttrData(target, attribute);
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	return platform::WriteAttrData(target, attribute, B_STRING_TYPE,
		std::string_view(text, strlen(text) + 1));
}


status_t
BMimeType::GetShortDescription(char* description) const
{
	return GetText(kShortDescriptionAttr, description);
}


status_t
BMimeType::SetShortDescription(const char* description)
{
	return SetText(kShortDescriptionAttr, description);
}


status_t
BMimeType::GetLongDescription(char* description) const
{
	return GetText(kLongDescriptionAttr, description);
}


status_t
BMimeType::SetLongDescription(const char* description)
{
	return SetText(kLongDescriptionAttr, description);
}


status_t
BMimeType::GetAttrInfo(BMessage* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	info->MakeEmpty();
	if (fStatus != B_OK)
		return fStatus;
	std::string data;
	if (status_t status = platform::ReadAttrData({DatabasePath(), true}, kAttrInfoAttr, &data);
			status != B_OK)
		return status;
	BMessage stored;
	if (status_t status = stored.Unflatten(data.data(), ssize_t(data.size())); status != B_OK)
		return status;
	uint32 what = info->what;
	*info = stored;
	info->what = what;
	return B_OK;
}


status_t
BMimeType::SetAttrInfo(const BMessage* info)
{
	if (fStatus != B_OK)
		return fStatus;
	if (status_t status = EnsureInstalled(); status != B_OK)
		return status;
	platform::AttrTarget target{DatabasePath(), true};
	if (info == nullptr) {
		status_t status = platform::RemoveAttrData(target, kAttrInfoAttr);
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	ssize_t size = info->FlattenedSize();
	if (size < 0)
		return status_t(size);
	std::string data(size_t(size), '\0');
	if (status_t status = info->Flatten(data.data(), size); status != B_OK)
		return status;
	return platform::WriteAttrData(target, kAttrInfoAttr, B_MESSAGE_TYPE, data);
}


status_t
BMimeType::GetInstalledTypes(BMessage* types)
{
	if (types == nullptr)
		return B_BAD_VALUE;
	std::vector<std::string> all;
	for (const std::string& super : ListFolder(DatabaseRoot(), true)) {
		all.push_back(super);
		for (const std::string& sub : ListFolder(platform::JoinPath(DatabaseRoot(), super), false))
			all.push_back(super + "/" + sub);
	}
	std::sort(all.begin(), all.end());
	types->RemoveName("types");
	for (const std::string& type : all) {
		if (status_t status = types->AddString("types", type.c_str()); status != B_OK)
			return status;
	}
	return B_OK;
}


status_t
BMimeType::GetInstalledTypes(const char* supertype, BMessage* types)
{
	if (types == nullptr)
		return B_BAD_VALUE;
	BMimeType super(supertype);
	if (!super.IsSupertypeOnly())
		return B_BAD_VALUE;
	types->RemoveName("types");
	for (const std::string& sub : ListFolder(super.DatabasePath(), false)) {
		std::string type = super.fType + "/" + sub;
		if (status_t status = types->AddString("types", type.c_str()); status != B_OK)
			return status;
	}
	return B_OK;
}


status_t
BMimeType::GetInstalledSupertypes(BMessage* supertypes)
{
	if (supertypes == nullptr)
		return B_BAD_VALUE;
	supertypes->RemoveName("super_types");
	for (const std::string& super : ListFolder(DatabaseRoot(), true)) {
		if (status_t status = supertypes->AddString("super_types", super.c_str());
				status != B_OK)
			return status;
	}
	return B_OK;
}
