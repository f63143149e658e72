// Launching from a running result view, recorded by the argument recorder
// (the actions link to it, and it stands in for the desktop opener): Enter
// opens each selected file with the default action of its own type; an
// action chosen from a row's menu gets, in one launch, the selected files
// whose type is the row's.
#include "CommandsTestSupport.h"

#include <testsupport/Eventually.h>

#include <Entry.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace commands_test;

namespace {

class ResultLaunch : public CommandsTest {
protected:
	void SetUp() override
	{
		CommandsTest::SetUp();
		setenv("HOLLISK_OPENER", RecordedRuns::Program().c_str(), 1);
	}

	void TearDown() override
	{
		CommandsTest::TearDown();
		unsetenv("HOLLISK_OPENER");
	}

	// Every run recorded once the launches are over: the window has
	// handled everything, and every process it started has ended.
	std::vector<std::vector<std::string>> Launched(const RecordedRuns& runs, size_t atLeast)
	{
		(void)runs.WaitFor(atLeast);
		Settle();
		EXPECT_EVENTUALLY(NoChildrenLeft());
		std::vector<std::vector<std::string>> arguments;
		for (const RecordedRun& run : runs.Current())
			arguments.push_back(run.arguments);
		return arguments;
	}
};


TEST_F(ResultLaunch, EnterOpensEachFileWithTheDefaultOfItsOwnType)
{
	MakeRecorderAction("text_plain/_DEFAULT_");
	MakeRecorderAction("image_png/_DEFAULT_");
	OpenWith(std::vector<File>{{"notes", "text/plain"}, {"photo", "image/png"},
		{"plain", "application/x-hollisk-unknown"}, {"unselected", "text/plain"}});
	Select({"notes", "photo", "plain"});

	RecordedRuns runs;
	Type(B_ENTER);

	// One launch per file; a type without a default goes to the file
	// manager, which hands the file to the desktop opener.
	const std::vector<std::vector<std::string>> expected = {
		{HostOf(Action("image_png/_DEFAULT_")), HostOf(Data("photo"))},
		{HostOf(Action("text_plain/_DEFAULT_")), HostOf(Data("notes"))},
		{RecordedRuns::Program(), HostOf(Data("plain"))},
	};
	std::vector<std::vector<std::string>> sorted = expected;
	std::sort(sorted.begin(), sorted.end());
	EXPECT_EQ(Launched(runs, 3), sorted);
}


TEST_F(ResultLaunch, AChosenActionGetsTheSelectedFilesOfTheTargetsType)
{
	MakeRecorderAction("text_plain/Viewer");
	OpenWith(std::vector<File>{{"text1", "text/plain"}, {"text2", "text/plain"},
		{"image", "image/png"}, {"shouting", "TEXT/PLAIN"}, {"untyped", ""}});
	const std::string viewer = HostOf(Action("text_plain/Viewer"));

	struct ChoiceCase {
		const char* name;
		std::vector<std::string> selected;
		std::vector<std::string> expected;	// after the action itself
	};
	const ChoiceCase cases[] = {
		// The type compares exactly, case and all.
		{"two text files and an image", {"text1", "text2", "image", "shouting", "untyped"},
			{HostOf(Data("text1")), HostOf(Data("text2"))}},
		// The target goes only when its own row is selected.
		{"target not selected", {"text2", "image"}, {HostOf(Data("text2"))}},
		{"nothing selected", {}, {}},
	};
	for (const ChoiceCase& each : cases) {
		SCOPED_TRACE(each.name);
		Select(each.selected);
		RecordedRuns runs;
		BMessage choice(kLaunchActionMessage);
		entry_ref action = RefFor(Action("text_plain/Viewer"));
		entry_ref target = RefFor(Data("text1"));
		choice.AddRef("actionRef", &action);
		choice.AddRef("targetRef", &target);
		Post(choice);

		std::vector<std::string> expected = {viewer};
		expected.insert(expected.end(), each.expected.begin(), each.expected.end());
		EXPECT_EQ(Launched(runs, 1), std::vector<std::vector<std::string>>{expected});
	}
}

}	// namespace
