#include <Statable.h>

#include <Volume.h>

BStatable::~BStatable() = default;


status_t
BStatable::GetStat(struct stat* st) const
{
	if (st == nullptr)
		return B_BAD_VALUE;
	time_t birth;
	dev_t volume;
	return StatNode(st, &birth, &volume);
}


status_t
BStatable::GetNodeRef(node_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	time_t birth;
	dev_t volume;
	if (status_t status = StatNode(&st, &birth, &volume); status != B_OK)
		return status;
	*ref = node_ref(volume, st.st_ino);
	return B_OK;
}


bool
BStatable::IsFile() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}


bool
BStatable::IsDirectory() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}


bool
BStatable::IsSymLink() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISLNK(st.st_mode);
}


#define HOLLISK_STAT_FIELD(Method, Type, expression)	\
	status_t											\
	BStatable::Method(Type* value) const				\
	{													\
		if (value == nullptr)							\
			return B_BAD_VALUE;							\
		struct stat st;									\
		if (status_t status = GetStat(&st); status != B_OK)	\
			return status;								\
		*value = (expression);							\
		return B_OK;									\
	}

HOLLISK_STAT_FIELD(GetOwner, uid_t, st.st_uid)
HOLLISK_STAT_FIELD(GetGroup, gid_t, st.st_gid)
HOLLISK_STAT_FIELD(GetPermissions, mode_t, st.st_mode & 07777)
HOLLISK_STAT_FIELD(GetSize, off_t, st.st_size)
HOLLISK_STAT_FIELD(GetModificationTime, time_t, st.st_mtime)
HOLLISK_STAT_FIELD(GetAccessTime, time_t, st.st_atime)

#undef HOLLISK_STAT_FIELD


status_t
BStatable::GetCreationTime(time_t* ctime) const
{
	if (ctime == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	time_t birth = 0;
	dev_t volume;
	if (status_t status = StatNode(&st, &birth, &volume); status != B_OK)
		return status;
	*ctime = birth != 0 ? birth : st.st_ctime;
	return B_OK;
}


status_t
BStatable::GetVolume(BVolume* volume) const
{
	if (volume == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	time_t birth;
	dev_t device;
	if (status_t status = StatNode(&st, &birth, &device); status != B_OK)
		return status;
	return volume->SetTo(device);
}
