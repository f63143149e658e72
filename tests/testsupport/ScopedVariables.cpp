#include "ScopedVariables.h"

#include <StorageTesting.h>

#include <cstdlib>

namespace testsupport {

ScopedVariables::~ScopedVariables()
{
	for (const auto& [name, value] : fFormer) {
		if (value)
			setenv(name.c_str(), value->c_str(), 1);
		else
			unsetenv(name.c_str());
	}
	platform::ResetStorageForTesting();
}


void
ScopedVariables::Set(const std::string& name, const std::string& value)
{
	Remember(name);
	setenv(name.c_str(), value.c_str(), 1);
}


void
ScopedVariables::Unset(const std::string& name)
{
	Remember(name);
	unsetenv(name.c_str());
}


void
ScopedVariables::Remember(const std::string& name)
{
	if (fFormer.count(name) != 0)
		return;
	const char* value = getenv(name.c_str());
	fFormer[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

}	// namespace testsupport
