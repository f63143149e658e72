// The live result view's fixture: real files on a boot volume and a second
// query volume, a running window that never draws (so that the threads are
// all the test looks at), a looper that records the count reports, and the
// view's rows and records read back under the window's lock as one line.
#pragma once

#include "ResultsTestSupport.h"

#include <testsupport/Eventually.h>
#include <testsupport/MessageRecorder.h>
#include <testsupport/TemporaryBoot.h>
#include <testsupport/TemporaryFolder.h>
#include <testsupport/WindowCloser.h>

#include <AppDefs.h>
#include <Node.h>
#include <NodeMonitor.h>
#include <Path.h>
#include <Query.h>
#include <SVGCache.h>
#include <Volume.h>
#include <fs_info.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace results_test {

// Icon data every file of these tests carries. The test renders it once
// before any view is opened, so that the views' rows take it from the icon
// cache and no thread of theirs draws: drawing through Qt on several
// threads at once is out of ThreadSanitizer's sight.
constexpr const char* kIconAttribute = "BEOS:V:STD_ICON";
constexpr const char* kIcon = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'>"
	"<rect x='2' y='2' width='12' height='12' fill='#4e9a06'/></svg>";


class LiveViewTest : public ::testing::Test {
protected:
	LiveViewTest()
		:
		fBoot({fExtra.Path()})
	{
	}

	void SetUp() override
	{
		InstallTestTypes();
		MakeFolders(fBoot.Host(kDataFolder));
		BMessage info;
		AddAttrInfo(&info, {kTagAttribute, "Tag", B_STRING_TYPE});
		AddAttrInfo(&info, {"Test:note", "Note", B_STRING_TYPE});
		SetResultAttrInfo(info);
		MakeResultQuery(fBoot);

		MakeFile(fBoot.Host(Data("icon")));
		WriteBytes(Data("icon"), kIconAttribute, kIcon, B_RAW_TYPE);
		delete getBitmap(Data("icon").c_str(), 16, true);
		ASSERT_TRUE(unlink(fBoot.Host(Data("icon")).c_str()) == 0);
	}

	void TearDown() override
	{
		ResetWindow();
	}

	// Quits the window, then waits for its views' adders, which end once
	// their views are gone: none is still ending when the process exits.
	void ResetWindow()
	{
		std::vector<thread_id> adders;
		if (fWindow != nullptr && fWindow->Lock()) {
			CollectAdders(fWindow->ChildAt(0), adders);
			fWindow->Unlock();
		}
		fWindow.reset();
		for (thread_id adder : adders) {
			status_t ignored;
			(void)wait_for_thread(adder, &ignored);
		}
	}

	static void CollectAdders(BView* view, std::vector<thread_id>& adders)
	{
		for (; view != nullptr; view = view->NextSibling()) {
			if (auto* results = dynamic_cast<QueryColumnListView*>(view);
					results != nullptr && results->AdderThread() >= 0)
				adders.push_back(results->AdderThread());
			CollectAdders(view->ChildAt(0), adders);
		}
	}

	static std::string Data(const std::string& leaf)
	{
		return std::string(kDataFolder) + "/" + leaf;
	}

	// A file with the icon, at a platform path on the boot volume or a
	// host path anywhere else.
	void MakeIconFile(const std::string& path)
	{
		MakeFile(path.rfind("/boot/", 0) == 0 ? fBoot.Host(path) : path);
		WriteBytes(path, kIconAttribute, kIcon, B_RAW_TYPE);
	}

	// A file of the data folder that the query matches.
	void MakeMatch(const std::string& leaf)
	{
		MakeIconFile(Data(leaf));
		WriteBytes(Data(leaf), kTagAttribute, WithNul("hit"));
	}

	// One match, "changing", with the note "first", listed by a view opened
	// once the index has it.
	void OpenOnAChangingMatch()
	{
		MakeMatch("changing");
		WriteBytes(Data("changing"), "Test:note", WithNul("first"));
		AwaitIndex(1);
		Open();
		ASSERT_TRUE(Reaches("rows changing | records changing"));
	}

	// What a fresh query of the boot volume lists, each as a path inside the
	// data folder (a path elsewhere whole, "?" where it has none), in no
	// order; "no query" alone where the query could not run.
	static std::vector<std::string> IndexedMatches()
	{
		BVolume boot(dev_for_path("/boot"));
		BQuery query;
		if (query.SetVolume(&boot) != B_OK || query.SetPredicate(kTagPredicate) != B_OK
			|| query.Fetch() != B_OK)
			return {"no query"};
		const std::string prefix = std::string(kDataFolder) + "/";
		std::vector<std::string> paths;
		entry_ref ref;
		while (query.GetNextRef(&ref) == B_OK) {
			BPath path(&ref);
			const std::string text = path.Path() != nullptr ? path.Path() : "?";
			paths.push_back(text.compare(0, prefix.size(), prefix) == 0
				? text.substr(prefix.size()) : text);
		}
		return paths;
	}

	// Waits until the boot volume's index lists this many matches, so that a
	// view opened next finds them in its fetch rather than as updates.
	void AwaitIndex(size_t matches)
	{
		ASSERT_EVENTUALLY(IndexedMatches().size() == matches)
			<< IndexedMatches().size() << " matches, not " << matches;
	}

	void Rename(const std::string& from, const std::string& to)
	{
		std::error_code error;
		std::filesystem::rename(fBoot.Host(Data(from)), fBoot.Host(Data(to)), error);
		ASSERT_FALSE(error) << from << ": " << error.message();
	}

	// Opens the window with a view of each saved query (the first is fView)
	// and waits for nothing. Each view's report template says which view
	// it is ("view", its position).
	void Open(const std::vector<std::string>& queries = {kQueryPath}, bool hidden = false)
	{
		fWindow = MakeWindow();
		// Unless the test is about drawing, a window that runs but never
		// draws: what Qt does when it paints is no part of it.
		if (!fDraws)
			fWindow->DisableUpdates();
		for (size_t i = 0; i < queries.size(); i++) {
			auto* report = new BMessage(kCountReport);
			report->AddInt32("view", int32(i));
			report->AddString("query", queries[i].c_str());
			QueryColumnListView* view = MakeView(queries[i], BMessenger(fRecorder.Get()),
				report);
			fWindow->AddChild(view);
			if (hidden)
				view->Hide();
			fViews.push_back(view);
		}
		fView = fViews.front();
		fWindow->Show();
	}

	// Quits the window and returns once it and its views are gone, so that
	// nothing of theirs arrives afterwards.
	void Close()
	{
		BMessenger window(fWindow.get());
		ResetWindow();
		fViews.clear();
		fView = nullptr;
		ASSERT_EVENTUALLY(!window.IsValid());
	}

	template<typename Function>
	auto Locked(Function function) -> decltype(function())
	{
		if (!fWindow->Lock()) {
			ADD_FAILURE() << "the window did not lock";
			return decltype(function())();
		}
		auto result = function();
		fWindow->Unlock();
		return result;
	}

	// The rows' entries and the records' entries, each sorted, as paths
	// inside the data folder: "rows a sub/b | records a sub/b".
	std::string State(QueryColumnListView* view = nullptr)
	{
		if (view == nullptr)
			view = fView;
		return Locked([&] {
			const std::string prefix = std::string(kDataFolder) + "/";
			auto inData = [&](std::string path) {
				return path.compare(0, prefix.size(), prefix) == 0
					? path.substr(prefix.size()) : path;
			};
			std::vector<std::string> rows;
			for (int32 i = 0; i < view->CountRows(); i++) {
				const BRow* row = view->RowAt(i);
				auto* folder = dynamic_cast<const BStringField*>(row->GetField(6));
				auto* name = dynamic_cast<const BStringField*>(row->GetField(1));
				rows.push_back(folder != nullptr && name != nullptr
					? inData(std::string(folder->String()) + "/" + name->String()) : "?");
			}
			std::vector<std::string> records;
			for (const auto& [ref, entry] : view->Results()) {
				BPath path(&ref);
				records.push_back(path.Path() != nullptr ? inData(path.Path())
					: std::string("?") + (ref.name != nullptr ? ref.name : ""));
			}
			std::sort(rows.begin(), rows.end());
			std::sort(records.begin(), records.end());
			std::string text = "rows";
			for (const std::string& each : rows)
				text += " " + each;
			text += " | records";
			for (const std::string& each : records)
				text += " " + each;
			// The list and the view's own row table must agree.
			if (view->CountShownRows() != size_t(view->CountRows()))
				text += " | table " + std::to_string(view->CountShownRows());
			return text;
		});
	}

	// Waits until the state is as expected; false (with the state seen)
	// when the deadline passed first.
	::testing::AssertionResult Reaches(const std::string& expected,
		QueryColumnListView* view = nullptr)
	{
		if (testsupport::WaitUntil([&] { return State(view) == expected; }))
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << "expected \"" << expected << "\", have \""
			<< State(view) << "\"";
	}

	// The counts of the reports received so far, of one view or all.
	std::vector<int32> Counts(int32 view = -1)
	{
		std::vector<int32> counts;
		for (const BMessage& message : fRecorder->Messages()) {
			if (message.what != kCountReport
				|| (view >= 0 && message.GetInt32("view", -1) != view))
				continue;
			counts.push_back(message.GetInt32("qclvCount", -1));
		}
		return counts;
	}

	::testing::AssertionResult ReportsReach(size_t count, int32 view = -1)
	{
		if (testsupport::WaitUntil([&] { return Counts(view).size() >= count; }))
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << Counts(view).size() << " reports, not "
			<< count;
	}

	// Returns once the window and then the recorder have handled what was
	// sent to them before: nothing the window did is still on its way.
	void Settle()
	{
		BMessage ping(FourCC("ping"));
		BMessage reply;
		// Nobody answers a ping: B_BAD_REPLY once it was handled.
		const status_t status = BMessenger(fWindow.get()).SendMessage(&ping, &reply);
		ASSERT_TRUE(status == B_OK || status == B_BAD_REPLY) << status;
		fRecorder->Sync();
	}

	// A live query's update about an entry, as the view's queries send it.
	static BMessage QueryUpdate(int32 opcode, const std::string& path)
	{
		entry_ref ref = RefFor(path);
		node_ref node;
		EXPECT_EQ(BNode(path.c_str()).GetNodeRef(&node), B_OK) << path;
		BMessage update(B_QUERY_UPDATE);
		update.AddInt32("opcode", opcode);
		update.AddInt32("device", int32(ref.device));
		update.AddInt64("directory", int64(ref.directory));
		update.AddInt64("node", int64(node.node));
		if (opcode == B_ENTRY_CREATED)
			update.AddString("name", ref.name);
		return update;
	}

	void Post(BMessage message, QueryColumnListView* view = nullptr)
	{
		ASSERT_EQ(BMessenger(view != nullptr ? view : fView).SendMessage(&message), B_OK);
	}

	testsupport::TemporaryFolder fExtra;
	testsupport::TemporaryBoot fBoot;
	testsupport::ScopedRecorder fRecorder;
	testsupport::WindowPtr fWindow;
	std::vector<QueryColumnListView*> fViews;
	QueryColumnListView* fView = nullptr;
	bool fDraws = false;
};

}	// namespace results_test
