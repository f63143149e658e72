// entry_ref and node_ref: value types naming a directory entry and a node.
//
// An entry_ref is (volume, folder inode, leaf name) and owns its name; refs
// order by device, then folder, then name byte by byte (no name first), so
// they serve as map keys; both hash, so they serve as keys of unordered
// containers too. A node_ref is (volume, inode).
#pragma once

#include <SupportDefs.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

#include <sys/types.h>

struct entry_ref {
	entry_ref() = default;
	entry_ref(dev_t dev, ino_t dir, const char* leaf)
		:
		device(dev),
		directory(dir)
	{
		set_name(leaf);
	}
	entry_ref(const entry_ref& other)
		:
		device(other.device),
		directory(other.directory)
	{
		set_name(other.name);
	}
	entry_ref(entry_ref&& other) noexcept
		:
		device(other.device),
		directory(other.directory),
		name(std::exchange(other.name, nullptr))
	{
	}
	~entry_ref() { free(name); }

	entry_ref& operator=(const entry_ref& other)
	{
		if (this != &other) {
			device = other.device;
			directory = other.directory;
			set_name(other.name);
		}
		return *this;
	}
	entry_ref& operator=(entry_ref&& other) noexcept
	{
		if (this != &other) {
			device = other.device;
			directory = other.directory;
			free(name);
			name = std::exchange(other.name, nullptr);
		}
		return *this;
	}

	// Copies the leaf; B_NO_MEMORY leaves the ref without a name.
	status_t set_name(const char* leaf)
	{
		char* copy = leaf != nullptr ? strdup(leaf) : nullptr;
		free(name);
		name = copy;
		return leaf != nullptr && copy == nullptr ? B_NO_MEMORY : B_OK;
	}

	bool operator==(const entry_ref& other) const
	{
		return device == other.device && directory == other.directory
			&& CompareNames(name, other.name) == 0;
	}
	bool operator!=(const entry_ref& other) const { return !(*this == other); }
	bool operator<(const entry_ref& other) const
	{
		if (device != other.device)
			return device < other.device;
		if (directory != other.directory)
			return directory < other.directory;
		return CompareNames(name, other.name) < 0;
	}

	dev_t device = -1;
	ino_t directory = 0;
	char* name = nullptr;

private:
	static int CompareNames(const char* a, const char* b)
	{
		if (a == nullptr || b == nullptr)
			return (a != nullptr) - (b != nullptr);
		return strcmp(a, b);
	}
};


struct node_ref {
	node_ref() = default;
	node_ref(dev_t dev, ino_t ino)
		:
		device(dev),
		node(ino)
	{
	}

	bool operator==(const node_ref& other) const
	{
		return device == other.device && node == other.node;
	}
	bool operator!=(const node_ref& other) const { return !(*this == other); }
	bool operator<(const node_ref& other) const
	{
		return device != other.device ? device < other.device : node < other.node;
	}

	dev_t device = -1;
	ino_t node = 0;
};


template<>
struct std::hash<node_ref> {
	size_t operator()(const node_ref& node) const
	{
		return std::hash<int64>()(int64(node.node)) ^ (size_t(node.device) << 48);
	}
};


template<>
struct std::hash<entry_ref> {
	size_t operator()(const entry_ref& ref) const
	{
		const size_t name = std::hash<std::string_view>()(ref.name != nullptr ? ref.name : "");
		return name ^ (size_t(ref.directory) * 0x9e3779b97f4a7c15ull) ^ size_t(ref.device);
	}
};
