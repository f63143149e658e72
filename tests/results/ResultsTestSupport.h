// What the result view's tests share: a private boot volume with the test
// file types installed, saved queries on it, a window to attach views to,
// field read-back as short text, and captured standard output.
#pragma once

#include "../app_browser/BrowserTestSupport.h"

#include <testsupport/TemporaryBoot.h>
#include <testsupport/WindowCloser.h>

#include <Bitmap.h>
#include <BitmapField.h>
#include <DateField.h>
#include <Entry.h>
#include <Field.h>
#include <IntegerField.h>
#include <Message.h>
#include <Messenger.h>
#include <MimeType.h>
#include <QueryColumnListView.h>
#include <Row.h>
#include <SizeField.h>
#include <StringField.h>
#include <TypeConstants.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace results_test {

using namespace browser_test;

// The file type a test's saved queries are made for, found by its short
// description, and a second type that only names the Kind of files.
constexpr const char* kResultType = "application/x-hollisk-result-test";
constexpr const char* kResultDescription = "Result Test";
constexpr const char* kNoteType = "text/x-hollisk-note";
constexpr const char* kNoteDescription = "Hollisk Note";

constexpr const char* kQueryPath = "/boot/home/queries/tagged";
constexpr const char* kDataFolder = "/boot/home/data";
// The attribute whose value decides whether a file matches the test query.
constexpr const char* kTagAttribute = "Test:tag";
constexpr const char* kTagPredicate = "Test:tag == \"hit\"";

constexpr uint32 kCountReport = FourCC("qw02");


// The descriptions are learnt once per process, by the first view that is
// attached, so every test installs the same types with the same texts, and
// does so before it attaches a view.
inline void
InstallTestTypes()
{
	ASSERT_EQ(BMimeType(kResultType).SetShortDescription(kResultDescription), B_OK);
	ASSERT_EQ(BMimeType(kNoteType).SetShortDescription(kNoteDescription), B_OK);
}


// One entry of a type's attribute information, as the MIME database holds it.
struct AttrInfo {
	const char* name;
	const char* publicName;
	uint32 type;
	bool viewable = true;
	int32 width = 80;
	int32 align = B_ALIGN_LEFT;
};


inline void
AddAttrInfo(BMessage* info, const AttrInfo& entry)
{
	info->AddString("attr:name", entry.name);
	info->AddString("attr:public_name", entry.publicName);
	info->AddInt32("attr:type", int32(entry.type));
	info->AddBool("attr:viewable", entry.viewable);
	info->AddInt32("attr:alignment", entry.align);
	info->AddInt32("attr:width", entry.width);
}


inline void
SetResultAttrInfo(const BMessage& info)
{
	ASSERT_EQ(BMimeType(kResultType).SetAttrInfo(&info), B_OK);
}


// A saved query for the result type, as the file manager writes it.
inline void
MakeResultQuery(const testsupport::TemporaryBoot& boot, const std::string& path = kQueryPath,
	const char* predicate = kTagPredicate, const BMessage* volumes = nullptr)
{
	MakeSavedQuery(boot, path, predicate, volumes);
	WriteBytes(path, "_trk/qryinitmime", WithNul(kResultDescription));
}


inline entry_ref
RefFor(const std::string& path)
{
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
	return ref;
}


// A view of the saved query at path; its count reports go to target.
inline QueryColumnListView*
MakeView(const std::string& path = kQueryPath, BMessenger target = BMessenger(),
	BMessage* reportTemplate = nullptr)
{
	return new QueryColumnListView(BRect(0, 0, 599, 299), path.c_str(), B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW, RefFor(path),
		reportTemplate != nullptr ? reportTemplate : new BMessage(kCountReport),
		new BMessenger(target), B_FANCY_BORDER, true);
}


inline testsupport::WindowPtr
MakeWindow()
{
	return testsupport::WindowPtr(new BWindow(BRect(50, 50, 649, 349), "results",
		B_TITLED_WINDOW, 0));
}


// A view of a saved query for the result type, attached to a window that
// never runs: its adder waits for an answer that comes only when the window
// goes, so nothing but the test touches the view.
class AttachedViewTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		InstallTestTypes();
		MakeFolders(fBoot.Host(kDataFolder));
	}

	// description: the query's "_trk/qryinitmime", none when null.
	QueryColumnListView* Attach(const BMessage& attrInfo,
		const char* description = kResultDescription)
	{
		SetResultAttrInfo(attrInfo);
		MakeResultQuery(fBoot);
		if (description != nullptr)
			WriteBytes(kQueryPath, "_trk/qryinitmime", WithNul(description));
		else
			BNode(kQueryPath).RemoveAttr("_trk/qryinitmime");
		fWindow = MakeWindow();
		QueryColumnListView* view = MakeView();
		fWindow->AddChild(view);
		return view;
	}

	testsupport::TemporaryBoot fBoot;
	testsupport::WindowPtr fWindow;
};


// A field as short text, so that a table of expectations reads as one:
// "int -1", "uint 7", "text abc", "size 0", "date 0", "bitmap 16x16", "none".
inline std::string
Describe(const BField* field)
{
	if (field == nullptr)
		return "none";
	if (auto* integer = dynamic_cast<const BIntegerField*>(field)) {
		return integer->IsUnsigned() ? "uint " + std::to_string(integer->UnsignedValue())
			: "int " + std::to_string(integer->Value());
	}
	if (auto* text = dynamic_cast<const BStringField*>(field))
		return std::string("text ") + text->String();
	if (auto* size = dynamic_cast<const BSizeField*>(field))
		return "size " + std::to_string(size->Size());
	if (auto* date = dynamic_cast<const BDateField*>(field))
		return "date " + std::to_string(date->UnixTime());
	if (auto* bitmap = dynamic_cast<const BBitmapField*>(field)) {
		if (bitmap->Bitmap() == nullptr)
			return "bitmap none";
		// BBitmap's bounds are inclusive.
		BRect bounds = bitmap->Bitmap()->Bounds();
		return "bitmap " + std::to_string(bounds.IntegerWidth() + 1) + "x"
			+ std::to_string(bounds.IntegerHeight() + 1);
	}
	return "other";
}


inline std::string
FieldText(const BRow* row, int32 index)
{
	return row != nullptr ? Describe(row->GetField(index)) : "no row";
}


// Standard output of what runs while the capture lives.
class StdoutCapture {
public:
	StdoutCapture()
	{
		fflush(stdout);
		testing::internal::CaptureStdout();
	}
	~StdoutCapture()
	{
		if (!fTaken)
			(void)Take();
	}
	StdoutCapture(const StdoutCapture&) = delete;
	StdoutCapture& operator=(const StdoutCapture&) = delete;

	std::string Take()
	{
		fflush(stdout);
		fTaken = true;
		return testing::internal::GetCapturedStdout();
	}

private:
	bool fTaken = false;
};

}	// namespace results_test
