// Desktop entry files: the group's keys and the Exec line's expansion.

#include "DesktopEntryPrivate.h"

#include <Errors.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

constexpr size_t kMaxFileSize = 1 << 20;


std::string
Trim(const std::string& text)
{
	size_t begin = text.find_first_not_of(" \t");
	if (begin == std::string::npos)
		return std::string();
	size_t end = text.find_last_not_of(" \t");
	return text.substr(begin, end - begin + 1);
}


bool
IsExecSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\n';
}


bool
QuotedEscapable(char c)
{
	return c == '"' || c == '`' || c == '$' || c == '\\';
}


// One template word of the Exec line with its codes replaced. The file codes
// take the current file (one-file codes) or all of them (list codes, only
// when they are the whole word).
struct Expander {
	const std::vector<std::string>& files;
	const std::string* currentFile;
	std::string name;
	std::string icon;
	std::string path;

	void Expand(const std::string& word, ArgumentVector* out) const
	{
		if (word == "%F" || word == "%U") {
			for (const std::string& file : files)
				out->push_back(word == "%F" ? file : DesktopEntry::FileUrl(file));
			return;
		}
		if (word == "%i") {
			if (!icon.empty()) {
				out->push_back("--icon");
				out->push_back(icon);
			}
			return;
		}

		std::string result;
		bool hadCode = false;
		for (size_t i = 0; i < word.size(); i++) {
			if (word[i] != '%') {
				result += word[i];
				continue;
			}
			if (i + 1 == word.size()) {
				// A lone trailing '%' is an incomplete code: dropped.
				hadCode = true;
				break;
			}
			char code = word[++i];
			hadCode = true;
			switch (code) {
				case '%':
					result += '%';
					break;
				case 'f':
					if (currentFile != nullptr)
						result += *currentFile;
					break;
				case 'u':
					if (currentFile != nullptr)
						result += DesktopEntry::FileUrl(*currentFile);
					break;
				case 'c':
					result += name;
					break;
				case 'k':
					result += path;
					break;
				default:
					// Unknown, deprecated and misplaced list codes.
					break;
			}
		}
		// A word that was nothing but codes expanding to nothing leaves no
		// empty argument behind.
		if (hadCode && result.empty())
			return;
		out->push_back(result);
	}
};


bool
HasOneFileCode(const std::vector<std::string>& words)
{
	for (const std::string& word : words) {
		for (size_t i = 0; i + 1 < word.size(); i++) {
			if (word[i] != '%')
				continue;
			if (word[i + 1] == 'f' || word[i + 1] == 'u')
				return true;
			i++;
		}
	}
	return false;
}

}	// namespace


status_t
DesktopEntry::SetTo(const std::string& text, const std::string& filePath)
{
	fValues.clear();
	fFilePath = filePath;

	std::istringstream lines(text);
	std::string line;
	bool inGroup = false;
	bool sawGroup = false;
	while (std::getline(lines, line)) {
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		std::string trimmed = Trim(line);
		if (trimmed.empty() || trimmed[0] == '#')
			continue;
		if (trimmed[0] == '[') {
			inGroup = trimmed == "[Desktop Entry]";
			sawGroup = sawGroup || inGroup;
			continue;
		}
		if (!inGroup)
			continue;
		size_t equals = trimmed.find('=');
		if (equals == std::string::npos)
			continue;
		std::string key = Trim(trimmed.substr(0, equals));
		if (key.empty())
			continue;
		// A repeated key is malformed; the first one counts.
		fValues.emplace(key, Trim(trimmed.substr(equals + 1)));
	}
	return sawGroup ? B_OK : B_BAD_DATA;
}


status_t
DesktopEntry::SetToFile(const std::string& hostPath)
{
	std::ifstream file(hostPath, std::ios::binary);
	if (!file)
		return StatusFromErrno(errno != 0 ? errno : ENOENT);
	std::string text;
	char buffer[4096];
	while (file.read(buffer, sizeof(buffer)) || file.gcount() > 0) {
		text.append(buffer, size_t(file.gcount()));
		if (text.size() > kMaxFileSize)
			return B_BAD_DATA;
	}
	return SetTo(text, hostPath);
}


std::string
DesktopEntry::Value(const std::string& key) const
{
	auto found = fValues.find(key);
	return found != fValues.end() ? UnescapeValue(found->second) : std::string();
}


std::string
DesktopEntry::LocalizedValue(const std::string& key, const std::string& locale) const
{
	std::string language = locale;
	std::string modifier;
	size_t at = language.find('@');
	if (at != std::string::npos) {
		modifier = language.substr(at);
		language.resize(at);
	}
	size_t dot = language.find('.');
	if (dot != std::string::npos)
		language.resize(dot);
	std::string country;
	size_t underscore = language.find('_');
	if (underscore != std::string::npos) {
		country = language.substr(underscore);
		language.resize(underscore);
	}

	std::vector<std::string> candidates;
	if (!language.empty() && language != "C" && language != "POSIX") {
		if (!country.empty() && !modifier.empty())
			candidates.push_back(language + country + modifier);
		if (!country.empty())
			candidates.push_back(language + country);
		if (!modifier.empty())
			candidates.push_back(language + modifier);
		candidates.push_back(language);
	}
	for (const std::string& candidate : candidates) {
		auto found = fValues.find(key + "[" + candidate + "]");
		if (found != fValues.end())
			return UnescapeValue(found->second);
	}
	return Value(key);
}


std::string
DesktopEntry::MessageLocale()
{
	for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
		const char* value = getenv(variable);
		if (value != nullptr && value[0] != '\0')
			return value;
	}
	return std::string();
}


status_t
DesktopEntry::Commands(const std::vector<std::string>& files,
	std::vector<ArgumentVector>* commands) const
{
	commands->clear();
	std::vector<std::string> words;
	status_t status = SplitExec(Value("Exec"), &words);
	if (status != B_OK)
		return status;
	if (words.empty())
		return B_BAD_VALUE;

	Expander expander{files, nullptr, LocalizedValue("Name", MessageLocale()), Value("Icon"),
		fFilePath};
	auto build = [&](const std::string* file) -> status_t {
		expander.currentFile = file;
		ArgumentVector command;
		for (const std::string& word : words)
			expander.Expand(word, &command);
		// The program itself must survive the expansion.
		if (command.empty() || command[0].empty())
			return B_BAD_VALUE;
		commands->push_back(std::move(command));
		return B_OK;
	};

	if (HasOneFileCode(words) && !files.empty()) {
		for (const std::string& file : files) {
			status = build(&file);
			if (status != B_OK) {
				commands->clear();
				return status;
			}
		}
		return B_OK;
	}
	return build(nullptr);
}


status_t
DesktopEntry::SplitExec(const std::string& exec, std::vector<std::string>* words)
{
	words->clear();
	std::string word;
	bool inWord = false;
	bool quoted = false;
	for (size_t i = 0; i < exec.size(); i++) {
		char c = exec[i];
		if (quoted) {
			if (c == '"') {
				quoted = false;
			} else if (c == '\\' && i + 1 < exec.size() && QuotedEscapable(exec[i + 1])) {
				word += exec[++i];
			} else {
				word += c;
			}
			continue;
		}
		if (IsExecSpace(c)) {
			if (inWord)
				words->push_back(std::move(word));
			word.clear();
			inWord = false;
			continue;
		}
		inWord = true;
		if (c == '"') {
			quoted = true;
		} else if (c == '\\') {
			// Reserved characters should be quoted; a backslash outside
			// quotes is still taken to make the next one literal.
			if (i + 1 == exec.size())
				return B_BAD_VALUE;
			word += exec[++i];
		} else {
			word += c;
		}
	}
	if (quoted)
		return B_BAD_VALUE;
	if (inWord)
		words->push_back(std::move(word));
	return B_OK;
}


std::string
DesktopEntry::UnescapeValue(const std::string& raw)
{
	std::string value;
	for (size_t i = 0; i < raw.size(); i++) {
		if (raw[i] != '\\' || i + 1 == raw.size()) {
			value += raw[i];
			continue;
		}
		switch (raw[i + 1]) {
			case 's': value += ' '; break;
			case 'n': value += '\n'; break;
			case 't': value += '\t'; break;
			case 'r': value += '\r'; break;
			case '\\': value += '\\'; break;
			default:
				// Not a string escape: left for the Exec quoting to read.
				value += raw[i];
				value += raw[i + 1];
				break;
		}
		i++;
	}
	return value;
}


std::string
DesktopEntry::FileUrl(const std::string& hostPath)
{
	static const char kHex[] = "0123456789ABCDEF";
	std::string url = "file://";
	for (unsigned char c : hostPath) {
		bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
			|| (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_'
			|| c == '.' || c == '~';
		if (plain) {
			url += char(c);
		} else {
			url += '%';
			url += kHex[c >> 4];
			url += kHex[c & 0xF];
		}
	}
	return url;
}

}	// namespace platform
