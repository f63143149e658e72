// Desktop entry parsing and Exec expansion: what reaches the argument vector.

#include "DesktopEntryPrivate.h"

#include <Errors.h>

#include <gtest/gtest.h>

using platform::ArgumentVector;
using platform::DesktopEntry;

namespace {

std::vector<ArgumentVector>
CommandsFor(const std::string& exec, const std::vector<std::string>& files,
	const std::string& extraKeys = std::string())
{
	DesktopEntry entry;
	EXPECT_EQ(entry.SetTo("[Desktop Entry]\nType=Application\nExec=" + exec + "\n" + extraKeys,
		"/apps/viewer.desktop"), B_OK);
	std::vector<ArgumentVector> commands;
	EXPECT_EQ(entry.Commands(files, &commands), B_OK) << exec;
	return commands;
}

}	// namespace


struct SplitCase {
	const char* exec;
	std::vector<std::string> words;
};

// Keeps the discovered test names short: the case is in the source.
void
PrintTo(const SplitCase& test, std::ostream* out)
{
	*out << test.words.size() << " words";
}

class ExecSplitting : public testing::TestWithParam<SplitCase> {};

TEST_P(ExecSplitting, QuotingRulesDecideTheWords)
{
	std::vector<std::string> words;
	ASSERT_EQ(DesktopEntry::SplitExec(GetParam().exec, &words), B_OK);
	EXPECT_EQ(words, GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExecSplitting, testing::Values(
	SplitCase{"app  a\tb", {"app", "a", "b"}},
	SplitCase{"app \"two words\"", {"app", "two words"}},
	SplitCase{"app \"say \\\"hi\\\"\"", {"app", "say \"hi\""}},
	SplitCase{"app \"\\$HOME \\`x\\` \\\\\"", {"app", "$HOME `x` \\"}},
	SplitCase{"app pre\"fix\"post", {"app", "prefixpost"}},
	SplitCase{"app \"\"", {"app", ""}},
	SplitCase{"app ; rm -rf $(x)", {"app", ";", "rm", "-rf", "$(x)"}},
	SplitCase{"  ", {}}),
	[](const testing::TestParamInfo<SplitCase>& info) {
		return "Line" + std::to_string(info.index);
	});


TEST(DesktopEntry, UnbalancedQuoteIsRefusedNotGuessed)
{
	std::vector<std::string> words;
	EXPECT_EQ(DesktopEntry::SplitExec("app \"open", &words), B_BAD_VALUE);
	EXPECT_EQ(DesktopEntry::SplitExec("app trailing\\", &words), B_BAD_VALUE);

	DesktopEntry entry;
	ASSERT_EQ(entry.SetTo("[Desktop Entry]\nExec=app \"open %f\n", "/x.desktop"), B_OK);
	std::vector<ArgumentVector> commands;
	EXPECT_EQ(entry.Commands({"/a"}, &commands), B_BAD_VALUE);
	EXPECT_TRUE(commands.empty());
}


TEST(DesktopEntry, StringEscapesApplyBeforeExecQuoting)
{
	// In the file, a quoted literal backslash takes four backslashes, and
	// an escaped space is a space by the time the words are split.
	EXPECT_EQ(CommandsFor("app \"a\\\\\\\\b\" x\\sy \"x\\sy\"", {}),
		(std::vector<ArgumentVector>{{"app", "a\\b", "x", "y", "x y"}}));
}


TEST(DesktopEntry, OneFileCodeStartsOneProcessPerFile)
{
	EXPECT_EQ(CommandsFor("viewer --open=%f", {"/a b", "/c"}),
		(std::vector<ArgumentVector>{{"viewer", "--open=/a b"}, {"viewer", "--open=/c"}}));
	EXPECT_EQ(CommandsFor("viewer %f", {}), (std::vector<ArgumentVector>{{"viewer"}}));
}


TEST(DesktopEntry, FileListCodeGivesOneArgumentPerFile)
{
	EXPECT_EQ(CommandsFor("viewer -x %F -y", {"/a b", "/c;d"}),
		(std::vector<ArgumentVector>{{"viewer", "-x", "/a b", "/c;d", "-y"}}));
	EXPECT_EQ(CommandsFor("viewer %F", {}), (std::vector<ArgumentVector>{{"viewer"}}));
}


TEST(DesktopEntry, UrlCodesPercentEncodeLocalPaths)
{
	EXPECT_EQ(CommandsFor("viewer %U", {"/a b/ü%.txt", "/c"}),
		(std::vector<ArgumentVector>{{"viewer", "file:///a%20b/%C3%BC%25.txt", "file:///c"}}));
	EXPECT_EQ(CommandsFor("viewer %u", {"/a", "/b"}),
		(std::vector<ArgumentVector>{{"viewer", "file:///a"}, {"viewer", "file:///b"}}));
}


TEST(DesktopEntry, FileNamesAreNeverReexpanded)
{
	// A file called "%F" or "%k" is a name, not a code.
	EXPECT_EQ(CommandsFor("viewer %F", {"/x/%k", "/x/\"%F\""}),
		(std::vector<ArgumentVector>{{"viewer", "/x/%k", "/x/\"%F\""}}));
}


TEST(DesktopEntry, IconNameAndLocationCodes)
{
	EXPECT_EQ(CommandsFor("viewer %i --title=%c %k 100%%", {}, "Name=Big Viewer\nIcon=viewer\n"),
		(std::vector<ArgumentVector>{{"viewer", "--icon", "viewer", "--title=Big Viewer",
			"/apps/viewer.desktop", "100%"}}));
	// No Icon key: %i vanishes instead of leaving "--icon" alone.
	EXPECT_EQ(CommandsFor("viewer %i", {}), (std::vector<ArgumentVector>{{"viewer"}}));
}


TEST(DesktopEntry, UnknownAndMisplacedCodesAreDropped)
{
	EXPECT_EQ(CommandsFor("viewer %d %D %n %N %v %m %z pre%Fpost %", {"/a"}),
		(std::vector<ArgumentVector>{{"viewer", "prepost"}}));
}


TEST(DesktopEntry, ExecWithoutFileCodeRunsOnceWithoutFiles)
{
	EXPECT_EQ(CommandsFor("viewer --new-window", {"/a", "/b"}),
		(std::vector<ArgumentVector>{{"viewer", "--new-window"}}));
}


TEST(DesktopEntry, OnlyTheDesktopEntryGroupCounts)
{
	DesktopEntry entry;
	ASSERT_EQ(entry.SetTo("# comment\n[Desktop Action New]\nExec=wrong\n"
		"[Desktop Entry]\r\nName = Viewer \r\nExec=right %f\nExec=second\n"
		"[Other]\nIcon=nope\n", "/v.desktop"), B_OK);
	EXPECT_EQ(entry.Value("Exec"), "right %f");
	EXPECT_EQ(entry.Value("Name"), "Viewer");
	EXPECT_EQ(entry.Value("Icon"), "");

	EXPECT_EQ(entry.SetTo("[Desktop Action New]\nExec=wrong\n", "/v.desktop"), B_BAD_DATA);
	EXPECT_EQ(entry.SetTo("", "/v.desktop"), B_BAD_DATA);
}


TEST(DesktopEntry, MissingOrEmptyExecIsAnError)
{
	for (const char* text : {"[Desktop Entry]\nName=x\n", "[Desktop Entry]\nExec=\n",
			"[Desktop Entry]\nExec=%f\n", "[Desktop Entry]\nExec=\"\" a\n"}) {
		DesktopEntry entry;
		ASSERT_EQ(entry.SetTo(text, "/v.desktop"), B_OK);
		std::vector<ArgumentVector> commands;
		EXPECT_EQ(entry.Commands({}, &commands), B_BAD_VALUE) << text;
	}
}


TEST(DesktopEntry, NameFollowsTheMostSpecificLocaleKey)
{
	DesktopEntry entry;
	ASSERT_EQ(entry.SetTo("[Desktop Entry]\nName=Viewer\nName[de]=Betrachter\n"
		"Name[de_CH]=Luegi\nName[sr@latin]=Pregledac\n", "/v.desktop"), B_OK);
	struct Case {
		const char* locale;
		const char* name;
	};
	for (Case test : {Case{"de_CH.UTF-8", "Luegi"}, Case{"de_AT.UTF-8", "Betrachter"},
			Case{"de", "Betrachter"}, Case{"sr_RS@latin", "Pregledac"}, Case{"fr_FR", "Viewer"},
			Case{"C", "Viewer"}, Case{"", "Viewer"}})
		EXPECT_EQ(entry.LocalizedValue("Name", test.locale), test.name) << test.locale;
}
