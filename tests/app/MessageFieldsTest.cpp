// Typed fields of BMessage: every type round-trips, lookups fail cleanly and
// leave out values alone, introspection and removal keep the store coherent.

#include <Message.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

TEST(MessageFields, EveryTypeReadsBackWhatWasAdded)
{
	BMessage message('test');
	int pointee = 0;
	entry_ref ref(3, 77, "leaf name");
	entry_ref unnamed(4, 5, nullptr);
	node_ref node(9, 123456789012345LL);
	BMessage nested('nest');
	nested.AddString("inner", "value");
	nested.AddInt32("number", -7);

	ASSERT_EQ(message.AddInt8("i8", -8), B_OK);
	ASSERT_EQ(message.AddInt16("i16", -16000), B_OK);
	ASSERT_EQ(message.AddInt32("i32", INT32_MIN), B_OK);
	ASSERT_EQ(message.AddInt64("i64", INT64_MAX), B_OK);
	ASSERT_EQ(message.AddUInt8("u8", 250), B_OK);
	ASSERT_EQ(message.AddUInt16("u16", 65000), B_OK);
	ASSERT_EQ(message.AddUInt32("u32", 4000000000u), B_OK);
	ASSERT_EQ(message.AddUInt64("u64", UINT64_MAX), B_OK);
	ASSERT_EQ(message.AddBool("bool", true), B_OK);
	ASSERT_EQ(message.AddFloat("float", 1.25f), B_OK);
	ASSERT_EQ(message.AddDouble("double", -2.5e300), B_OK);
	ASSERT_EQ(message.AddString("string", "text"), B_OK);
	ASSERT_EQ(message.AddString("bstring", BString("other")), B_OK);
	ASSERT_EQ(message.AddPointer("pointer", &pointee), B_OK);
	ASSERT_EQ(message.AddRef("ref", &ref), B_OK);
	ASSERT_EQ(message.AddRef("ref", &unnamed), B_OK);
	ASSERT_EQ(message.AddNodeRef("node", &node), B_OK);
	ASSERT_EQ(message.AddMessage("nested", &nested), B_OK);
	const char raw[] = {1, 0, 2, 0, 3};
	ASSERT_EQ(message.AddData("raw", B_RAW_TYPE, raw, sizeof(raw)), B_OK);

	int8 i8 = 0;
	int16 i16 = 0;
	int32 i32 = 0;
	int64 i64 = 0;
	uint8 u8 = 0;
	uint16 u16 = 0;
	uint32 u32 = 0;
	uint64 u64 = 0;
	bool b = false;
	float f = 0;
	double d = 0;
	const char* s = nullptr;
	BString bs;
	void* p = nullptr;
	entry_ref foundRef;
	node_ref foundNode;
	BMessage foundNested;
	EXPECT_EQ(message.FindInt8("i8", &i8), B_OK);
	EXPECT_EQ(i8, -8);
	EXPECT_EQ(message.FindInt16("i16", &i16), B_OK);
	EXPECT_EQ(i16, -16000);
	EXPECT_EQ(message.FindInt32("i32", &i32), B_OK);
	EXPECT_EQ(i32, INT32_MIN);
	EXPECT_EQ(message.FindInt64("i64", &i64), B_OK);
	EXPECT_EQ(i64, INT64_MAX);
	EXPECT_EQ(message.FindUInt8("u8", &u8), B_OK);
	EXPECT_EQ(u8, 250);
	EXPECT_EQ(message.FindUInt16("u16", &u16), B_OK);
	EXPECT_EQ(u16, 65000);
	EXPECT_EQ(message.FindUInt32("u32", &u32), B_OK);
	EXPECT_EQ(u32, 4000000000u);
	EXPECT_EQ(message.FindUInt64("u64", &u64), B_OK);
	EXPECT_EQ(u64, UINT64_MAX);
	EXPECT_EQ(message.FindBool("bool", &b), B_OK);
	EXPECT_TRUE(b);
	EXPECT_EQ(message.FindFloat("float", &f), B_OK);
	EXPECT_EQ(f, 1.25f);
	EXPECT_EQ(message.FindDouble("double", &d), B_OK);
	EXPECT_EQ(d, -2.5e300);
	EXPECT_EQ(message.FindString("string", &s), B_OK);
	EXPECT_STREQ(s, "text");
	EXPECT_EQ(message.FindString("bstring", &bs), B_OK);
	EXPECT_STREQ(bs.String(), "other");
	EXPECT_EQ(message.FindPointer("pointer", &p), B_OK);
	EXPECT_EQ(p, &pointee);
	EXPECT_EQ(message.FindRef("ref", &foundRef), B_OK);
	EXPECT_EQ(foundRef, ref);
	EXPECT_EQ(message.FindRef("ref", 1, &foundRef), B_OK);
	EXPECT_EQ(foundRef, unnamed);
	EXPECT_EQ(foundRef.name, nullptr);
	EXPECT_EQ(message.FindNodeRef("node", &foundNode), B_OK);
	EXPECT_EQ(foundNode, node);
	EXPECT_EQ(message.FindMessage("nested", &foundNested), B_OK);
	EXPECT_EQ(foundNested.what, uint32('nest'));
	EXPECT_STREQ(foundNested.GetString("inner", ""), "value");
	EXPECT_EQ(foundNested.GetInt32("number", 0), -7);
	const void* data = nullptr;
	ssize_t size = 0;
	EXPECT_EQ(message.FindData("raw", B_RAW_TYPE, &data, &size), B_OK);
	ASSERT_EQ(size, ssize_t(sizeof(raw)));
	EXPECT_EQ(memcmp(data, raw, sizeof(raw)), 0);
	EXPECT_EQ(message.FindData("raw", B_ANY_TYPE, 0, &data, &size), B_OK);
}


TEST(MessageFields, ItemsKeepTheirOrderUnderOneName)
{
	BMessage message;
	for (int32 i = 0; i < 50; i++)
		ASSERT_EQ(message.AddInt32("n", i * 3), B_OK);
	for (int32 i = 0; i < 50; i++)
		EXPECT_EQ(message.GetInt32("n", i, -1), i * 3);
	type_code type = 0;
	int32 count = 0;
	bool fixed = false;
	ASSERT_EQ(message.GetInfo("n", &type, &count, &fixed), B_OK);
	EXPECT_EQ(type, B_INT32_TYPE);
	EXPECT_EQ(count, 50);
	EXPECT_TRUE(fixed);
}


// Each case runs one failing lookup and says whether the out value moved.
struct FindCase {
	const char* what;
	std::function<status_t(const BMessage&, int32*)> find;
	status_t expected;
};


TEST(MessageFields, FailedFindLeavesOutValueUntouched)
{
	BMessage message;
	message.AddInt32("int", 5);
	message.AddString("text", "x");

	const std::vector<FindCase> cases = {
		{"missing name", [](const BMessage& m, int32* v) { return m.FindInt32("none", v); },
			B_NAME_NOT_FOUND},
		{"wrong type", [](const BMessage& m, int32* v) { return m.FindInt32("text", v); },
			B_BAD_TYPE},
		{"index past end",
			[](const BMessage& m, int32* v) { return m.FindInt32("int", 1, v); }, B_BAD_INDEX},
		{"negative index",
			[](const BMessage& m, int32* v) { return m.FindInt32("int", -1, v); },
			B_BAD_INDEX},
		{"null name",
			[](const BMessage& m, int32* v) { return m.FindInt32(nullptr, v); }, B_BAD_VALUE},
	};
	for (const FindCase& test : cases) {
		int32 value = 1234;
		EXPECT_EQ(test.find(message, &value), test.expected) << test.what;
		EXPECT_EQ(value, 1234) << test.what;
	}
}


TEST(MessageFields, FailedFindOfObjectsLeavesThemUntouched)
{
	BMessage message;
	message.AddInt32("int", 5);

	entry_ref ref(1, 2, "keep");
	EXPECT_EQ(message.FindRef("int", &ref), B_BAD_TYPE);
	EXPECT_EQ(message.FindRef("none", &ref), B_NAME_NOT_FOUND);
	EXPECT_EQ(ref, entry_ref(1, 2, "keep"));

	BString string("keep");
	const char* chars = "keep";
	EXPECT_EQ(message.FindString("int", &string), B_BAD_TYPE);
	EXPECT_EQ(message.FindString("int", &chars), B_BAD_TYPE);
	EXPECT_STREQ(string.String(), "keep");
	EXPECT_STREQ(chars, "keep");
	EXPECT_EQ(message.FindString("int", int32(0)), nullptr);

	BMessage nested('keep');
	nested.AddBool("flag", true);
	EXPECT_EQ(message.FindMessage("int", &nested), B_BAD_TYPE);
	EXPECT_EQ(nested.what, uint32('keep'));
	EXPECT_TRUE(nested.GetBool("flag", false));

	node_ref node(4, 5);
	EXPECT_EQ(message.FindNodeRef("int", &node), B_BAD_TYPE);
	EXPECT_EQ(node, node_ref(4, 5));

	void* pointer = &node;
	EXPECT_EQ(message.FindPointer("int", &pointer), B_BAD_TYPE);
	EXPECT_EQ(pointer, &node);

	bool flag = true;
	EXPECT_EQ(message.FindBool("int", &flag), B_BAD_TYPE);
	EXPECT_TRUE(flag);

	const void* data = &node;
	ssize_t size = 99;
	EXPECT_EQ(message.FindData("int", B_RAW_TYPE, &data, &size), B_BAD_TYPE);
	EXPECT_EQ(message.FindData("int", B_INT32_TYPE, 3, &data, &size), B_BAD_INDEX);
	EXPECT_EQ(data, &node);
	EXPECT_EQ(size, 99);
}


TEST(MessageFields, AddingAnotherTypeToANameIsRefused)
{
	BMessage message;
	ASSERT_EQ(message.AddInt32("name", 1), B_OK);
	EXPECT_EQ(message.AddString("name", "x"), B_BAD_TYPE);
	EXPECT_EQ(message.AddInt64("name", 1), B_BAD_TYPE);
	int32 count = 0;
	type_code type = 0;
	ASSERT_EQ(message.GetInfo("name", &type, &count), B_OK);
	EXPECT_EQ(type, B_INT32_TYPE);
	EXPECT_EQ(count, 1);
}


TEST(MessageFields, FixedSizeDataRefusesItemsOfAnotherSize)
{
	BMessage message;
	char four[4] = {}, five[5] = {};
	ASSERT_EQ(message.AddData("fixed", 'FIXD', four, 4, true), B_OK);
	EXPECT_EQ(message.AddData("fixed", 'FIXD', five, 5, true), B_BAD_VALUE);
	EXPECT_EQ(message.ReplaceData("fixed", 'FIXD', five, 5), B_BAD_VALUE);
	ASSERT_EQ(message.AddData("var", 'VARD', four, 4, false), B_OK);
	EXPECT_EQ(message.AddData("var", 'VARD', five, 5, false), B_OK);
	EXPECT_EQ(message.ReplaceData("var", 'VARD', 0, five, 5), B_OK);
	// A known type must have its own width.
	EXPECT_EQ(message.AddData("int", B_INT32_TYPE, five, 5), B_BAD_VALUE);
}


TEST(MessageFields, ReplaceChangesOnlyTheNamedItem)
{
	BMessage message;
	message.AddInt32("n", 1);
	message.AddInt32("n", 2);
	message.AddString("s", "short");
	message.AddString("s", "second");
	entry_ref a(1, 1, "a"), b(2, 2, "a much longer name");
	message.AddRef("r", &a);

	EXPECT_EQ(message.ReplaceInt32("n", 1, 20), B_OK);
	EXPECT_EQ(message.ReplaceString("s", 0, "a much longer string"), B_OK);
	EXPECT_EQ(message.ReplaceRef("r", &b), B_OK);
	EXPECT_EQ(message.ReplaceInt32("n", 2, 0), B_BAD_INDEX);
	EXPECT_EQ(message.ReplaceInt32("s", 0), B_BAD_TYPE);
	EXPECT_EQ(message.ReplaceInt32("none", 0), B_NAME_NOT_FOUND);

	EXPECT_EQ(message.GetInt32("n", 0, 0), 1);
	EXPECT_EQ(message.GetInt32("n", 1, 0), 20);
	EXPECT_STREQ(message.GetString("s", 0, ""), "a much longer string");
	EXPECT_STREQ(message.GetString("s", 1, ""), "second");
	entry_ref found;
	ASSERT_EQ(message.FindRef("r", &found), B_OK);
	EXPECT_EQ(found, b);
}


TEST(MessageFields, RemovingTheLastItemRemovesTheName)
{
	BMessage message;
	message.AddInt32("n", 1);
	message.AddInt32("n", 2);
	message.AddBool("b", true);
	EXPECT_EQ(message.RemoveData("n", 5), B_BAD_INDEX);
	EXPECT_EQ(message.RemoveData("n", 0), B_OK);
	EXPECT_EQ(message.GetInt32("n", 0, 0), 2);
	EXPECT_EQ(message.RemoveData("n"), B_OK);
	EXPECT_FALSE(message.HasInt32("n"));
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 1);
	EXPECT_EQ(message.RemoveName("b"), B_OK);
	EXPECT_EQ(message.RemoveName("b"), B_NAME_NOT_FOUND);
	EXPECT_TRUE(message.IsEmpty());
}


// A field keeps its first item apart from the others: removing from any
// place keeps the order, and equal items compare equal however they came.
TEST(MessageFields, ItemsKeepTheirOrderThroughRemovalsFromAnyPlace)
{
	BMessage message;
	for (const char* each : {"a", "b", "c", "d"})
		message.AddString("s", each);
	EXPECT_EQ(message.RemoveData("s", 2), B_OK);
	EXPECT_EQ(message.RemoveData("s", 0), B_OK);
	message.AddString("s", "e");
	std::vector<std::string> left;
	const char* item = nullptr;
	for (int32 i = 0; message.FindString("s", i, &item) == B_OK; i++)
		left.emplace_back(item);
	EXPECT_EQ(left, (std::vector<std::string>{"b", "d", "e"}));

	BMessage same;
	for (const char* each : {"b", "d", "e"})
		same.AddString("s", each);
	EXPECT_TRUE(message.HasSameData(same));
	EXPECT_EQ(same.RemoveData("s", 2), B_OK);
	EXPECT_FALSE(message.HasSameData(same));

	BMessage copy(message);
	ssize_t size = message.FlattenedSize();
	std::vector<char> flat(size_t(size > 0 ? size : 0));
	ASSERT_EQ(message.Flatten(flat.data(), size), B_OK);
	BMessage back;
	ASSERT_EQ(back.Unflatten(flat.data()), B_OK);
	EXPECT_TRUE(back.HasSameData(copy));
}


TEST(MessageFields, GetInfoByIndexWalksNamesOfOneType)
{
	BMessage message;
	message.AddInt32("first", 1);
	message.AddString("text", "t");
	message.AddInt32("second", 2);
	message.AddInt32("second", 3);

	EXPECT_EQ(message.CountNames(B_INT32_TYPE), 2);
	EXPECT_EQ(message.CountNames(B_STRING_TYPE), 1);
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 3);
	EXPECT_EQ(message.CountNames(B_RECT_TYPE), 0);

	char* name = nullptr;
	type_code type = 0;
	int32 count = 0;
	ASSERT_EQ(message.GetInfo(B_INT32_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "second");
	EXPECT_EQ(type, B_INT32_TYPE);
	EXPECT_EQ(count, 2);
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 1, &name, &type), B_OK);
	EXPECT_STREQ(name, "text");
	EXPECT_EQ(message.GetInfo(B_INT32_TYPE, 2, &name, &type), B_BAD_INDEX);
	EXPECT_EQ(message.GetInfo(B_RECT_TYPE, 0, &name, &type), B_BAD_TYPE);
	EXPECT_EQ(message.GetInfo("missing", &type), B_NAME_NOT_FOUND);
}


TEST(MessageFields, CopyIsIndependentOfTheOriginal)
{
	BMessage original('orig');
	original.AddString("s", "one");
	BMessage copy(original);
	BMessage assigned;
	assigned.AddInt32("gone", 1);
	assigned = original;
	original.ReplaceString("s", "changed");
	original.AddInt32("added", 1);

	for (const BMessage* message : {&copy, &assigned}) {
		EXPECT_EQ(message->what, uint32('orig'));
		EXPECT_STREQ(message->GetString("s", ""), "one");
		EXPECT_FALSE(message->HasInt32("added"));
		EXPECT_FALSE(message->HasInt32("gone"));
	}
	// Self-assignment through a reference, as generic code does it.
	BMessage& same = assigned;
	assigned = same;
	EXPECT_STREQ(assigned.GetString("s", ""), "one");
}


TEST(MessageFields, GettersFallBackToTheDefault)
{
	BMessage message;
	message.AddInt32("n", 4);
	EXPECT_EQ(message.GetInt32("n", 9), 4);
	EXPECT_EQ(message.GetInt32("n", 1, 9), 9);
	EXPECT_EQ(message.GetInt64("n", 9), 9);
	EXPECT_STREQ(message.GetString("n", "default"), "default");
	EXPECT_TRUE(message.GetBool("none", true));
	EXPECT_EQ(message.GetPointer("none", &message), &message);
}


TEST(MessageFields, StringsMayHoldAnyBytesButNul)
{
	BMessage message;
	const char bytes[] = "\xff\xfe caf\xc3\xa9 \x01";
	ASSERT_EQ(message.AddString("s", bytes), B_OK);
	ASSERT_EQ(message.AddString("empty", ""), B_OK);
	EXPECT_STREQ(message.GetString("s", ""), bytes);
	EXPECT_STREQ(message.GetString("empty", "x"), "");
	EXPECT_EQ(message.AddString("null", static_cast<const char*>(nullptr)), B_BAD_VALUE);
}


TEST(MessageFields, BadNamesAreRefused)
{
	BMessage message;
	EXPECT_EQ(message.AddInt32(nullptr, 1), B_BAD_VALUE);
	EXPECT_EQ(message.AddInt32("", 1), B_BAD_VALUE);
	EXPECT_FALSE(message.HasInt32(nullptr));
	EXPECT_TRUE(message.IsEmpty());
}

}	// namespace
