// The items of one message field. Nearly every field holds one item, so the
// first is kept in place and only further ones go to the heap: a message of
// five fields then costs one allocation for its fields instead of six.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

class FieldItems {
public:
	template<typename Items, typename Item>
	class Iterator {
	public:
		Iterator(Items* items, size_t index) : fItems(items), fIndex(index) {}
		Item& operator*() const { return (*fItems)[fIndex]; }
		Iterator& operator++() { fIndex++; return *this; }
		bool operator!=(const Iterator& other) const { return fIndex != other.fIndex; }

	private:
		Items* fItems;
		size_t fIndex;
	};
	using iterator = Iterator<FieldItems, std::string>;
	using const_iterator = Iterator<const FieldItems, const std::string>;

	size_t size() const { return fCount; }
	bool empty() const { return fCount == 0; }

	std::string& operator[](size_t index) { return index == 0 ? fFirst : fMore[index - 1]; }
	const std::string& operator[](size_t index) const
	{
		return index == 0 ? fFirst : fMore[index - 1];
	}
	const std::string& front() const { return fFirst; }

	iterator begin() { return {this, 0}; }
	iterator end() { return {this, fCount}; }
	const_iterator begin() const { return {this, 0}; }
	const_iterator end() const { return {this, fCount}; }

	void reserve(size_t count)
	{
		if (count > 1)
			fMore.reserve(count - 1);
	}

	void emplace_back(const char* data, size_t size)
	{
		if (fCount == 0)
			fFirst.assign(data, size);
		else
			fMore.emplace_back(data, size);
		fCount++;
	}

	void EraseAt(size_t index)
	{
		if (index == 0) {
			if (fMore.empty()) {
				fFirst.clear();
			} else {
				fFirst = std::move(fMore.front());
				fMore.erase(fMore.begin());
			}
		} else {
			fMore.erase(fMore.begin() + std::ptrdiff_t(index - 1));
		}
		fCount--;
	}

	bool operator==(const FieldItems& other) const
	{
		return fCount == other.fCount && (fCount == 0 || fFirst == other.fFirst)
			&& fMore == other.fMore;
	}
	bool operator!=(const FieldItems& other) const { return !(*this == other); }

private:
	std::string fFirst;
	std::vector<std::string> fMore;
	size_t fCount = 0;
};

}	// namespace platform
