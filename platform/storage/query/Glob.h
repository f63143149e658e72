// Glob: a compiled query string pattern (`*`, `?`, `[...]`, backslash escapes).
//
// The pattern is kept as the query wrote it (escapes included) and compiled
// once, so a live query re-evaluating thousands of entries never reparses it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Glob {
public:
	// pattern: the text between the quotes, backslashes still in place.
	explicit Glob(std::string_view pattern = {});

	bool HasWildcards() const { return fHasWildcards; }
	// The pattern with every escape resolved: what `<` and friends compare.
	const std::string& Literal() const { return fLiteral; }
	bool Matches(std::string_view text) const;

private:
	enum class Kind : uint8_t { kLiteral, kAnyOne, kAnyRun, kClass };
	struct Token {
		explicit Token(Kind what) : kind(what) {}

		Kind kind;
		bool negated = false;
		std::string literal;
		// Inclusive code point ranges of a class.
		std::vector<std::pair<uint32_t, uint32_t>> ranges;
	};

	bool MatchesClass(const Token& token, uint32_t codePoint) const;

	std::vector<Token> fTokens;
	std::string fLiteral;
	bool fHasWildcards = false;
};

// One character of text at offset: a valid UTF-8 sequence as its code point,
// any other byte on its own (so names that are not UTF-8 still match `?`).
uint32_t DecodeCharacter(std::string_view text, size_t offset, size_t* length);

}	// namespace platform
