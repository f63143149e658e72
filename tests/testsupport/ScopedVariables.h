// Process variables set for one test and put back as they were when it ends
// (with the volume table read again, as the storage kit reads them once).
#pragma once

#include <map>
#include <optional>
#include <string>

namespace testsupport {

class ScopedVariables {
public:
	ScopedVariables() = default;
	~ScopedVariables();
	ScopedVariables(const ScopedVariables&) = delete;
	ScopedVariables& operator=(const ScopedVariables&) = delete;

	void Set(const std::string& name, const std::string& value);
	void Unset(const std::string& name);

private:
	void Remember(const std::string& name);

	std::map<std::string, std::optional<std::string>> fFormer;
};

}	// namespace testsupport
