// What the command tests share: the live result view of a running window
// with rows for named files of the data folder, real key messages with
// their modifiers, the selection and focus read back as one line, actions
// in the Actions folder, and launches recorded by the argument recorder.
#pragma once

#include "../results/LiveViewTestSupport.h"

#include "RecordedRuns.h"

#include <InterfaceDefs.h>
#include <Row.h>
#include <StringField.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace commands_test {

using namespace results_test;
namespace fs = std::filesystem;

constexpr const char* kActionsFolder = "/boot/home/config/settings/Morvane/Hollisk/Actions";
constexpr const char* kFileManager = "/boot/beos/system/Tracker";


// A path inside the Actions folder.
inline std::string
Action(const std::string& relative)
{
	return std::string(kActionsFolder) + "/" + relative;
}


// True once no process started by this one is left, reaped included: every
// launch has then recorded what it was given.
inline bool
NoChildrenLeft()
{
	std::error_code error;
	for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
		std::ifstream children(task.path() / "children");
		std::string pid;
		if (children >> pid)
			return false;
	}
	return true;
}


class CommandsTest : public LiveViewTest {
protected:
	// Matching files, each with its type ("" for none), listed in the view
	// once its rows are there. madeBefore: the matches the test made itself
	// (a folder, a file elsewhere), as paths inside the data folder.
	struct File {
		std::string leaf;
		std::string type;
	};

	void OpenWith(const std::vector<File>& files,
		const std::vector<std::string>& madeBefore = {})
	{
		std::vector<std::string> leaves = madeBefore;
		for (const File& file : files) {
			MakeMatch(file.leaf);
			if (!file.type.empty())
				WriteBytes(Data(file.leaf), "BEOS:TYPE", WithNul(file.type.c_str()));
			leaves.push_back(file.leaf);
		}
		AwaitIndex(leaves.size());
		Open();
		std::sort(leaves.begin(), leaves.end());
		std::string listed;
		for (const std::string& leaf : leaves)
			listed += " " + leaf;
		ASSERT_TRUE(Reaches("rows" + listed + " | records" + listed));
		ASSERT_TRUE(Locked([&] {
			fView->MakeFocus(true);
			return true;
		}));
	}

	void OpenWith(const std::vector<std::string>& leaves,
		const std::vector<std::string>& madeBefore = {})
	{
		std::vector<File> files;
		for (const std::string& leaf : leaves)
			files.push_back({leaf, ""});
		OpenWith(files, madeBefore);
	}

	// A key typed into the window, handled before this returns, and
	// whatever the key sent to the view handled too.
	void Type(char key, uint32 modifiers = 0)
	{
		BMessage message(B_KEY_DOWN);
		message.AddString("bytes", std::string(1, key).c_str());
		message.AddInt32("key", 0);
		message.AddInt32("modifiers", int32(modifiers));
		ASSERT_EQ(fWindow->PostMessage(&message), B_OK);
		Settle();
		Settle();
	}

	// Leaves exactly these rows selected, and the focus on focus when given.
	void Select(const std::vector<std::string>& leaves, const char* focus = nullptr)
	{
		ASSERT_TRUE(Locked([&] {
			fView->DeselectAll();
			for (const std::string& leaf : leaves) {
				BRow* row = RowNamed(leaf);
				EXPECT_NE(row, nullptr) << leaf;
				fView->AddToSelection(row);
			}
			if (focus != nullptr)
				fView->SetFocusRow(RowNamed(focus), false);
			return true;
		}));
	}

	// "selected a c | focus b", rows in display order, "focus none" without one.
	std::string Selection()
	{
		return Locked([&] {
			std::string text = "selected";
			for (BRow* row = fView->CurrentSelection(); row != nullptr;
					row = fView->CurrentSelection(row))
				text += " " + NameOf(row);
			BRow* focus = fView->FocusRow();
			return text + " | focus " + (focus != nullptr ? NameOf(focus) : "none");
		});
	}

	// The rows' part of State(): what the list shows, whatever the records say.
	std::string Rows()
	{
		const std::string state = State();
		return state.substr(0, state.find(" | records"));
	}

	// A host path as the launcher gives it: its folder made canonical.
	std::string HostOf(const std::string& platformPath) const
	{
		const fs::path host = fBoot.Host(platformPath);
		return (fs::canonical(host.parent_path()) / host.filename()).string();
	}

	// An action in the Actions folder that is the argument recorder.
	void MakeRecorderAction(const std::string& relative)
	{
		const std::string host = fBoot.Host(Action(relative));
		MakeFolders(fs::path(host).parent_path());
		std::error_code error;
		fs::create_symlink(RecordedRuns::Program(), host, error);
		ASSERT_FALSE(error) << host << ": " << error.message();
	}

private:
	BRow* RowNamed(const std::string& leaf) const
	{
		for (int32 i = 0; i < fView->CountRows(); i++) {
			if (NameOf(fView->RowAt(i)) == leaf)
				return fView->RowAt(i);
		}
		return nullptr;
	}

	static std::string NameOf(const BRow* row)
	{
		auto* name = dynamic_cast<const BStringField*>(row->GetField(1));
		return name != nullptr ? name->String() : "?";
	}
};

}	// namespace commands_test
