#include "Glob.h"

namespace platform {

uint32_t
DecodeCharacter(std::string_view text, size_t offset, size_t* length)
{
	const auto byte = [&](size_t i) { return uint8_t(text[offset + i]); };
	const uint8_t first = byte(0);
	size_t count = 0;
	uint32_t codePoint = 0;
	if (first < 0x80) {
		*length = 1;
		return first;
	} else if ((first & 0xe0) == 0xc0) {
		count = 2;
		codePoint = first & 0x1f;
	} else if ((first & 0xf0) == 0xe0) {
		count = 3;
		codePoint = first & 0x0f;
	} else if ((first & 0xf8) == 0xf0) {
		count = 4;
		codePoint = first & 0x07;
	}
	if (count == 0 || offset + count > text.size()) {
		*length = 1;
		return first;
	}
	for (size_t i = 1; i < count; i++) {
		if ((byte(i) & 0xc0) != 0x80) {
			*length = 1;
			return first;
		}
		codePoint = (codePoint << 6) | (byte(i) & 0x3f);
	}
	*length = count;
	return codePoint;
}


Glob::Glob(std::string_view pattern)
{
	const auto appendLiteral = [this](std::string_view bytes) {
		fLiteral.append(bytes);
		if (fTokens.empty() || fTokens.back().kind != Kind::kLiteral)
			fTokens.push_back(Token(Kind::kLiteral));
		fTokens.back().literal.append(bytes);
	};

	size_t i = 0;
	while (i < pattern.size()) {
		const char c = pattern[i];
		if (c == '\\' && i + 1 < pattern.size()) {
			size_t length;
			DecodeCharacter(pattern, i + 1, &length);
			appendLiteral(pattern.substr(i + 1, length));
			i += 1 + length;
		} else if (c == '*') {
			fLiteral += c;
			if (fTokens.empty() || fTokens.back().kind != Kind::kAnyRun)
				fTokens.push_back(Token(Kind::kAnyRun));
			fHasWildcards = true;
			i++;
		} else if (c == '?') {
			fLiteral += c;
			fTokens.push_back(Token(Kind::kAnyOne));
			fHasWildcards = true;
			i++;
		} else if (c == '[') {
			// A class runs to the first unescaped `]` that is not its first
			// member; without one the bracket is an ordinary character.
			Token token(Kind::kClass);
			size_t j = i + 1;
			if (j < pattern.size() && (pattern[j] == '^' || pattern[j] == '!')) {
				token.negated = true;
				j++;
			}
			bool closed = false;
			bool first = true;
			while (j < pattern.size()) {
				if (pattern[j] == ']' && !first) {
					closed = true;
					break;
				}
				first = false;
				if (pattern[j] == '\\' && j + 1 < pattern.size())
					j++;
				size_t length;
				const uint32_t low = DecodeCharacter(pattern, j, &length);
				j += length;
				uint32_t high = low;
				if (j + 1 < pattern.size() && pattern[j] == '-' && pattern[j + 1] != ']') {
					j++;
					if (pattern[j] == '\\' && j + 1 < pattern.size())
						j++;
					high = DecodeCharacter(pattern, j, &length);
					j += length;
				}
				token.ranges.emplace_back(low, high);
			}
			if (!closed) {
				appendLiteral(pattern.substr(i, 1));
				i++;
				continue;
			}
			fLiteral.append(pattern.substr(i, j + 1 - i));
			fTokens.push_back(std::move(token));
			fHasWildcards = true;
			i = j + 1;
		} else {
			appendLiteral(pattern.substr(i, 1));
			i++;
		}
	}
}


bool
Glob::MatchesClass(const Token& token, uint32_t codePoint) const
{
	bool inside = false;
	for (const auto& [low, high] : token.ranges) {
		if (codePoint >= low && codePoint <= high) {
			inside = true;
			break;
		}
	}
	return inside != token.negated;
}


bool
Glob::Matches(std::string_view text) const
{
	if (!fHasWildcards)
		return text == fLiteral;

	// Greedy matching with one backtrack point (the last run seen): linear
	// in practice and never recursive, whatever the pattern.
	size_t token = 0;
	size_t offset = 0;
	size_t starToken = SIZE_MAX;
	size_t starOffset = 0;
	while (true) {
		if (token < fTokens.size()) {
			const Token& current = fTokens[token];
			bool advanced = false;
			switch (current.kind) {
				case Kind::kAnyRun:
					starToken = token;
					starOffset = offset;
					token++;
					continue;
				case Kind::kLiteral:
					if (text.substr(offset, current.literal.size()) == current.literal) {
						offset += current.literal.size();
						advanced = true;
					}
					break;
				case Kind::kAnyOne:
				case Kind::kClass:
					if (offset < text.size()) {
						size_t length;
						const uint32_t codePoint = DecodeCharacter(text, offset, &length);
						if (current.kind == Kind::kAnyOne || MatchesClass(current, codePoint)) {
							offset += length;
							advanced = true;
						}
					}
					break;
			}
			if (advanced) {
				token++;
				continue;
			}
		} else if (offset == text.size()) {
			return true;
		}
		if (starToken == SIZE_MAX || starOffset >= text.size())
			return false;
		size_t length;
		DecodeCharacter(text, starOffset, &length);
		starOffset += length;
		offset = starOffset;
		token = starToken + 1;
	}
}

}	// namespace platform
