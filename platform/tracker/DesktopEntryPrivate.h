// DesktopEntry: the keys of a desktop entry file (".desktop") that launching
// needs, and the turning of its Exec line into argument vectors.
//
// Only the "[Desktop Entry]" group is read. Values are unescaped by the
// rules of string values (\s \n \t \r \\). The Exec line is split into
// words first (double quotes group, and inside them a backslash makes ", `,
// $ and \ literal) and field codes are expanded afterwards, word by word, so a
// file name always lands in one argument whatever characters it holds:
//
//   %f  one file: one command per file (once, with nothing, for no files)
//   %F  every file, one argument each (only as a word of its own)
//   %u  one file as a file:// URL, one command per file
//   %U  every file as a URL (only as a word of its own)
//   %i  the two arguments "--icon" and the Icon value, when there is one
//   %c  the Name value for the user's language (LC_ALL, LC_MESSAGES, LANG)
//   %k  the desktop file's own path      %%  "%"
//
// Any other code, and %F/%U/%i inside a longer word, is dropped. An Exec
// line without a file code runs once and receives no files.
#pragma once

#include <SupportDefs.h>

#include <map>
#include <string>
#include <vector>

namespace platform {

using ArgumentVector = std::vector<std::string>;

class DesktopEntry {
public:
	// B_BAD_DATA when the text has no "[Desktop Entry]" group.
	[[nodiscard]] status_t SetTo(const std::string& text, const std::string& filePath);
	[[nodiscard]] status_t SetToFile(const std::string& hostPath);

	// The unescaped value of key, or empty when it is missing.
	std::string Value(const std::string& key) const;
	// key[lang_COUNTRY@MODIFIER], key[lang_COUNTRY], key[lang@MODIFIER],
	// key[lang], key: the first present, for the given locale name
	// ("de_CH.UTF-8@euro"; the encoding is not matched).
	std::string LocalizedValue(const std::string& key, const std::string& locale) const;
	// The user's message locale from the environment, or empty.
	static std::string MessageLocale();

	// One argument vector per process to start, in launch order. Errors:
	// B_BAD_VALUE when Exec is missing, empty or badly quoted.
	[[nodiscard]] status_t Commands(const std::vector<std::string>& files,
		std::vector<ArgumentVector>* commands) const;

	// The Exec quoting rules alone: words, or B_BAD_VALUE for an open quote
	// or a dangling backslash.
	[[nodiscard]] static status_t SplitExec(const std::string& exec,
		std::vector<std::string>* words);
	static std::string UnescapeValue(const std::string& raw);
	static std::string FileUrl(const std::string& hostPath);

private:
	std::map<std::string, std::string> fValues;
	std::string fFilePath;
};

}	// namespace platform
