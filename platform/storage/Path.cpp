#include <Path.h>

#include <Directory.h>
#include <Entry.h>

#include "HostPaths.h"
#include "HostRefs.h"
#include "PathNamespace.h"

namespace {

// Doubled slashes go, and trailing ones (but the root's).
std::string
Tidy(std::string_view path)
{
	std::string result;
	for (char c : path) {
		if (c == '/' && !result.empty() && result.back() == '/')
			continue;
		result += c;
	}
	while (result.size() > 1 && result.back() == '/')
		result.pop_back();
	return result;
}

}	// namespace


BPath::BPath() = default;


BPath::BPath(const char* path, const char* leaf, bool normalize)
{
	SetTo(path, leaf, normalize);
}


BPath::BPath(const BDirectory* folder, const char* leaf, bool normalize)
{
	SetTo(folder, leaf, normalize);
}


BPath::BPath(const entry_ref* ref)
{
	SetTo(ref);
}


BPath::BPath(const BEntry* entry)
{
	SetTo(entry);
}


BPath::~BPath() = default;


BPath&
BPath::operator=(const char* path)
{
	SetTo(path);
	return *this;
}


status_t
BPath::InitCheck() const
{
	return fStatus;
}


status_t
BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
	Unset();
	if (path == nullptr || path[0] == '\0')
		return fStatus = B_BAD_VALUE;
	if (leaf != nullptr && leaf[0] == '/')
		return fStatus = B_BAD_VALUE;
	std::string full = path;
	if (full[0] != '/') {
		std::string current;
		if (status_t status = platform::CurrentHostFolder(&current); status != B_OK)
			return fStatus = status;
		full = platform::JoinPath(platform::PlatformPath(current), full);
	}
	if (leaf != nullptr && leaf[0] != '\0')
		full = platform::JoinPath(full, leaf);
	full = Tidy(full);
	if (normalize) {
		std::string folder, name;
		if (status_t status = platform::CanonicalEntryPath(platform::HostPath(full), false,
				&folder, &name); status != B_OK)
			return fStatus = status;
		full = platform::PlatformPath(name == "." ? folder : platform::JoinPath(folder, name));
	}
	// Any length: B_PATH_NAME_LENGTH sizes buffers for paths to show, while
	// host folders nest deeper than that.
	fPath = std::move(full);
	return fStatus = B_OK;
}


status_t
BPath::SetTo(const BDirectory* folder, const char* leaf, bool normalize)
{
	Unset();
	if (folder == nullptr || folder->InitCheck() != B_OK
		|| (leaf != nullptr && leaf[0] == '/'))
		return fStatus = B_BAD_VALUE;
	std::string hostPath;
	if (status_t status = folder->CurrentHostPath(&hostPath); status != B_OK)
		return fStatus = status;
	return SetTo(platform::PlatformPath(hostPath).c_str(), leaf, normalize);
}


status_t
BPath::SetTo(const entry_ref* ref)
{
	Unset();
	if (ref == nullptr)
		return fStatus = B_BAD_VALUE;
	std::string hostPath;
	if (status_t status = platform::HostPathForRef(*ref, &hostPath); status != B_OK)
		return fStatus = status;
	return SetTo(platform::PlatformPath(hostPath).c_str());
}


status_t
BPath::SetTo(const BEntry* entry)
{
	Unset();
	if (entry == nullptr)
		return fStatus = B_BAD_VALUE;
	return fStatus = entry->GetPath(this);
}


void
BPath::Unset()
{
	fStatus = B_NO_INIT;
	fPath.clear();
}


status_t
BPath::Append(const char* path, bool normalize)
{
	if (fStatus != B_OK)
		return fStatus;
	if (path == nullptr)
		return B_BAD_VALUE;
	if (path[0] == '/')
		return B_BAD_VALUE;
	if (path[0] == '\0' && !normalize)
		return B_OK;
	std::string current = fPath;
	status_t status = SetTo(current.c_str(), path, normalize);
	if (status != B_OK) {
		fPath = std::move(current);
		fStatus = B_OK;
	}
	return status;
}


const char*
BPath::Path() const
{
	return fStatus == B_OK ? fPath.c_str() : nullptr;
}


const char*
BPath::Leaf() const
{
	if (fStatus != B_OK)
		return nullptr;
	return fPath.c_str() + fPath.rfind('/') + 1;
}


status_t
BPath::GetParent(BPath* parent) const
{
	if (parent == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fPath == "/")
		return B_ENTRY_NOT_FOUND;
	size_t slash = fPath.rfind('/');
	return parent->SetTo(slash == 0 ? "/" : fPath.substr(0, slash).c_str());
}


bool
BPath::operator==(const BPath& other) const
{
	return fStatus == other.fStatus && fPath == other.fPath;
}


bool
BPath::operator==(const char* path) const
{
	const char* mine = Path();
	if (mine == nullptr || path == nullptr)
		return mine == path;
	return fPath == path;
}
