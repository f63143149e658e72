#include "AttributeNames.h"

namespace platform {

AttributeNames&
AttributeNames::Default()
{
	// Never destroyed: the inotify thread may still intern at exit.
	static AttributeNames* names = new AttributeNames;
	return *names;
}


uint32
AttributeNames::Intern(std::string_view name)
{
	std::lock_guard lock(fLock);
	auto found = fIds.find(std::string(name));
	if (found != fIds.end())
		return found->second;
	fNames.emplace_back(name);
	const uint32 id = uint32(fNames.size());
	fIds.emplace(std::string(name), id);
	return id;
}


std::string
AttributeNames::Name(uint32 id) const
{
	std::lock_guard lock(fLock);
	return id >= 1 && id <= fNames.size() ? fNames[id - 1] : std::string();
}

}	// namespace platform
