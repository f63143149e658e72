// Attribute primitives on Linux extended attributes in the "user." namespace.

#include "AttributesXattr.h"
#include "HostPaths.h"

#include <TypeConstants.h>

#include <cerrno>
#include <cstring>

#include <linux/limits.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>

namespace platform {

namespace {

constexpr std::string_view kUserPrefix = "user.";
constexpr std::string_view kTypePrefix = "user.beos.type.";

[[nodiscard]] status_t
XattrName(std::string_view prefix, const char* name, std::string* full)
{
	if (name == nullptr || name[0] == '\0')
		return B_BAD_VALUE;
	size_t length = strlen(name);
	if (prefix.size() + length > XATTR_NAME_MAX)
		return B_NAME_TOO_LONG;
	full->assign(prefix);
	full->append(name, length);
	return B_OK;
}

// Host errors in attribute terms.
status_t
AttrStatus(int error, const AttrTarget& target, bool writing)
{
	switch (error) {
		case ENODATA:
			return B_ENTRY_NOT_FOUND;
		case ENAMETOOLONG:
			return B_NAME_TOO_LONG;
		case ENOTSUP:
			return B_UNSUPPORTED;
		case EPERM:
			// Linux refuses user attributes on links and special files.
			return writing ? B_UNSUPPORTED : B_NOT_ALLOWED;
		case E2BIG:
		case ERANGE:
			return writing ? B_FILE_TOO_LARGE : B_BUFFER_OVERFLOW;
		case ENOSPC: {
			// No room for this value in the inode, unless the disk is full.
			struct statvfs info;
			int result = target.fd >= 0 ? fstatvfs(target.fd, &info)
				: statvfs(target.path.c_str(), &info);
			if (result == 0 && info.f_bavail == 0)
				return B_DEVICE_FULL;
			return B_FILE_TOO_LARGE;
		}
		default:
			return StatusFromErrno(error);
	}
}

// A target named by a path the host may refuse as too long, renamed so the
// host takes it: the xattr calls have no *at form, so the deepest folder
// reached stands in as "/proc/self/fd/N" for the part of the path above it.
class ReachableTarget {
public:
	explicit ReachableTarget(const AttrTarget& target)
		:
		fOriginal(target)
	{
		if (target.fd >= 0 || target.path.size() < PATH_MAX)
			return;
		if (fReach.SetTo(target.path) != B_OK) {
			fStatus = StatusFromErrno(errno);
			return;
		}
		fRenamed = {fReach.Whole(), target.follow, -1};
		fUseRenamed = true;
	}

	status_t InitCheck() const { return fStatus; }
	const AttrTarget& Get() const { return fUseRenamed ? fRenamed : fOriginal; }

private:
	const AttrTarget& fOriginal;
	ReachablePath fReach;
	AttrTarget fRenamed;
	bool fUseRenamed = false;
	status_t fStatus = B_OK;
};

ssize_t
GetX(const AttrTarget& target, const std::string& name, void* buffer, size_t size)
{
	if (target.fd >= 0)
		return fgetxattr(target.fd, name.c_str(), buffer, size);
	return target.follow ? getxattr(target.path.c_str(), name.c_str(), buffer, size)
		: lgetxattr(target.path.c_str(), name.c_str(), buffer, size);
}

int
SetX(const AttrTarget& target, const std::string& name, const void* data, size_t size)
{
	if (target.fd >= 0)
		return fsetxattr(target.fd, name.c_str(), data, size, 0);
	return target.follow ? setxattr(target.path.c_str(), name.c_str(), data, size, 0)
		: lsetxattr(target.path.c_str(), name.c_str(), data, size, 0);
}

int
RemoveX(const AttrTarget& target, const std::string& name)
{
	if (target.fd >= 0)
		return fremovexattr(target.fd, name.c_str());
	return target.follow ? removexattr(target.path.c_str(), name.c_str())
		: lremovexattr(target.path.c_str(), name.c_str());
}

ssize_t
List(const AttrTarget& target, char* buffer, size_t size)
{
	if (target.fd >= 0)
		return flistxattr(target.fd, buffer, size);
	return target.follow ? listxattr(target.path.c_str(), buffer, size)
		: llistxattr(target.path.c_str(), buffer, size);
}

// The whole value of a host attribute; sizes are asked again when another
// writer changed the value between the two calls.
[[nodiscard]] status_t
ReadWhole(const AttrTarget& target, const std::string& name, std::string* data)
{
	// Most values are small: one call is enough for them.
	char small[256];
	ssize_t direct = GetX(target, name, small, sizeof(small));
	if (direct >= 0) {
		data->assign(small, size_t(direct));
		return B_OK;
	}
	if (errno != ERANGE)
		return AttrStatus(errno, target, false);
	for (int attempt = 0; attempt < 8; attempt++) {
		ssize_t size = GetX(target, name, nullptr, 0);
		if (size < 0)
			return AttrStatus(errno, target, false);
		data->resize(size_t(size));
		ssize_t read = GetX(target, name, data->data(), data->size());
		if (read >= 0) {
			data->resize(size_t(read));
			return B_OK;
		}
		if (errno != ERANGE)
			return AttrStatus(errno, target, false);
	}
	return B_BUSY;
}

[[nodiscard]] status_t
WriteType(const AttrTarget& target, const std::string& typeName, type_code type)
{
	if (type == B_STRING_TYPE) {
		if (RemoveX(target, typeName) != 0 && errno != ENODATA)
			return AttrStatus(errno, target, true);
		return B_OK;
	}
	unsigned char code[4] = {uchar(type >> 24), uchar(type >> 16), uchar(type >> 8),
		uchar(type)};
	if (SetX(target, typeName, code, sizeof(code)) != 0)
		return AttrStatus(errno, target, true);
	return B_OK;
}

}	// namespace


status_t
ReadAttrType(const AttrTarget& given, const char* name, type_code* type)
{
	ReachableTarget reached(given);
	if (reached.InitCheck() != B_OK)
		return reached.InitCheck();
	const AttrTarget& target = reached.Get();
	std::string dataName, typeName;
	if (status_t status = XattrName(kUserPrefix, name, &dataName); status != B_OK)
		return status;
	// A name too long for a companion can only hold a string.
	if (XattrName(kTypePrefix, name, &typeName) != B_OK) {
		*type = B_STRING_TYPE;
		return B_OK;
	}
	unsigned char code[4];
	ssize_t size = GetX(target, typeName, code, sizeof(code));
	if (size == 4) {
		*type = (type_code(code[0]) << 24) | (type_code(code[1]) << 16)
			| (type_code(code[2]) << 8) | type_code(code[3]);
		return B_OK;
	}
	if (size < 0 && errno != ENODATA && errno != ERANGE)
		return AttrStatus(errno, target, false);
	// No companion, or one some other tool mangled: the value reads as text.
	*type = B_STRING_TYPE;
	return B_OK;
}


status_t
ReadAttrData(const AttrTarget& given, const char* name, std::string* data)
{
	ReachableTarget reached(given);
	if (reached.InitCheck() != B_OK)
		return reached.InitCheck();
	const AttrTarget& target = reached.Get();
	std::string dataName;
	if (status_t status = XattrName(kUserPrefix, name, &dataName); status != B_OK)
		return status;
	return ReadWhole(target, dataName, data);
}


status_t
ReadAttrInto(const AttrTarget& given, const char* name, void* buffer, size_t length,
	ssize_t* read)
{
	if (buffer == nullptr || length == 0)
		return B_BAD_VALUE;
	ReachableTarget reached(given);
	if (reached.InitCheck() != B_OK)
		return reached.InitCheck();
	const AttrTarget& target = reached.Get();
	std::string dataName;
	if (status_t status = XattrName(kUserPrefix, name, &dataName); status != B_OK)
		return status;
	ssize_t bytes = GetX(target, dataName, buffer, length);
	if (bytes < 0)
		return AttrStatus(errno, target, false);
	*read = bytes;
	return B_OK;
}


status_t
ReadAttrSize(const AttrTarget& given, const char* name, off_t* size)
{
	ReachableTarget reached(given);
	if (reached.InitCheck() != B_OK)
		return reached.InitCheck();
	const AttrTarget& target = reached.Get();
	std::string dataName;
	if (status_t status = XattrName(kUserPrefix, name, &dataName); status != B_OK)
		return status;
	ssize_t bytes = GetX(target, dataName, nullptr, 0);
	if (bytes < 0)
		return AttrStatus(errno, target, false);
	*size = bytes;
	return B_OK;
}


status_t
WriteAttrData(const AttrTarget& given, const char* name, type_code type,
	std::string_view data)
{
	ReachableTarget reached(given);
	if (reached.InitCheck() != B_OK)
		return reached.InitCheck();
	const AttrTarget& target = reached.Get();
	std::string dataName, typeName;
	if (status_t status = XattrName(kUserPrefix, name, &dataName); status != B_OK)
		return status;
	status_t typeNameStatus = XattrName(kTypePrefix, name, &typeName);
	if (typeNameStatus != B_OK && type != B_STRING_TYPE)
		return typeNameStatus;

	std::string oldData;
	status_t hadOld = ReadWhole(target, dataName, &oldData);
	type_code oldType = B_STRING_TYPE;
	if (hadOld == B_OK && ReadAttrType(target, name, &oldType) != B_OK)
		oldType = B_STRING_TYPE;

	if (SetX(target, dataName, data.data(), data.size()) != 0)
		return AttrStatus(errno, target, true);
	if (typeNameStatus != B_OK)
		return B_OK;
	status_t status = WriteType(target, typeName, type);
	if (status == B_OK)
		return B_OK;
	// Put the old value back; if that fails too there is nothing better to do
	// than report the first error.
	if (hadOld == B_OK) {
		(void)SetX(target, dataName, oldData.data(), oldData.size());
		(void)WriteType(target, typeName, oldType);
	} else
		(void)RemoveX(target, dataName);
	return status;
}


status_t
RemoveAttrData(const AttrTarget& given, const char* name)
{
	ReachableTarget reached(given);
	if (reached.InitCheck() != B_OK)
		return reached.InitCheck();
	const AttrTarget& target = reached.Get();
	std::string dataName, typeName;
	if (status_t status = XattrName(kUserPrefix, name, &dataName); status != B_OK)
		return status;
	if (RemoveX(target, dataName) != 0)
		return AttrStatus(errno, target, true);
	if (XattrName(kTypePrefix, name, &typeName) == B_OK) {
		// A missing companion is the usual case: a string.
		(void)RemoveX(target, typeName);
	}
	return B_OK;
}


status_t
ListAttrNames(const AttrTarget& given, std::vector<std::string>* names)
{
	return ListAttrNamesAndTyped(given, names, nullptr);
}


status_t
ListAttrNamesAndTyped(const AttrTarget& given, std::vector<std::string>* names,
	std::vector<std::string>* typed)
{
	ReachableTarget reached(given);
	if (reached.InitCheck() != B_OK)
		return reached.InitCheck();
	const AttrTarget& target = reached.Get();
	names->clear();
	if (typed != nullptr)
		typed->clear();
	// Most listings are short: one call reads them whole.
	char small[1024];
	std::string large;
	ssize_t read = List(target, small, sizeof(small));
	if (read < 0 && errno != ERANGE)
		return AttrStatus(errno, target, false);
	for (int attempt = 0; read < 0; attempt++) {
		ssize_t size = List(target, nullptr, 0);
		if (size < 0)
			return AttrStatus(errno, target, false);
		large.resize(size_t(size));
		read = List(target, large.data(), large.size());
		if (read < 0 && (errno != ERANGE || attempt == 8))
			return AttrStatus(errno, target, false);
	}
	const std::string_view listing(large.empty() ? small : large.data(), size_t(read));
	for (size_t start = 0; start < listing.size();) {
		size_t end = listing.find('\0', start);
		if (end == std::string_view::npos)
			end = listing.size();
		std::string_view full = listing.substr(start, end - start);
		if (full.substr(0, kTypePrefix.size()) == kTypePrefix) {
			if (typed != nullptr && full.size() > kTypePrefix.size())
				typed->emplace_back(full.substr(kTypePrefix.size()));
		} else if (full.size() > kUserPrefix.size()
			&& full.substr(0, kUserPrefix.size()) == kUserPrefix) {
			names->emplace_back(full.substr(kUserPrefix.size()));
		}
		start = end + 1;
	}
	return B_OK;
}

}	// namespace platform
