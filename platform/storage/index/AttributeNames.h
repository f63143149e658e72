// AttributeNames: interns attribute names to small ids shared by every
// volume's index and every compiled query, so entries store 4 bytes per name
// and terms compare ids. Ids start at 1 and are never reused.
//
// Thread-safe: the walk's threads intern concurrently.
#pragma once

#include <SupportDefs.h>

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class AttributeNames {
public:
	static AttributeNames& Default();

	uint32 Intern(std::string_view name);
	std::string Name(uint32 id) const;

private:
	mutable std::mutex fLock;
	std::unordered_map<std::string, uint32> fIds;
	std::vector<std::string> fNames;
};

}	// namespace platform
