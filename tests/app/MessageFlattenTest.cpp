// Flattened messages: random messages survive a round trip exactly, and
// corrupt input of every kind is refused without reading past the buffer.

#include <Message.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<char>
FlattenToVector(const BMessage& message)
{
	ssize_t size = message.FlattenedSize();
	EXPECT_GT(size, 0);
	std::vector<char> bytes(static_cast<size_t>(size));
	EXPECT_EQ(message.Flatten(bytes.data(), size), B_OK);
	return bytes;
}


// Unflattens from a heap block of exactly the given size, so a read past
// the end shows under AddressSanitizer.
status_t
UnflattenExact(BMessage* message, const char* data, size_t size)
{
	std::unique_ptr<char[]> exact(new char[size > 0 ? size : 1]);
	if (size > 0)
		memcpy(exact.get(), data, size);
	return message->Unflatten(exact.get(), ssize_t(size));
}


class RandomMessages {
public:
	explicit RandomMessages(uint32 seed) : fRandom(seed) {}

	// Big counts only at the top, so nesting stays small.
	BMessage Make(int depth, bool bigCounts = true)
	{
		BMessage message{uint32(fRandom())};
		int fields = Pick(0, 12);
		for (int i = 0; i < fields; i++) {
			std::string name = Name(i);
			int kind = Pick(0, depth > 0 ? 10 : 9);
			int items = bigCounts && kind < 10 && Pick(0, 4) == 0 ? Pick(100, 3000)
				: Pick(1, 3);
			for (int j = 0; j < items; j++)
				AddOne(message, name.c_str(), kind, depth);
		}
		return message;
	}

private:
	int Pick(int low, int high)
	{
		return std::uniform_int_distribution<int>(low, high)(fRandom);
	}

	std::string Bytes(int maxLength, bool allowNul)
	{
		std::string bytes;
		int length = Pick(0, maxLength);
		for (int i = 0; i < length; i++) {
			char c = char(Pick(allowNul ? 0 : 1, 255));
			bytes += c;
		}
		return bytes;
	}

	// Names are unique per message, may hold any byte but NUL.
	std::string Name(int index)
	{
		return std::to_string(index) + ":" + Bytes(20, false);
	}

	void AddOne(BMessage& message, const char* name, int kind, int depth)
	{
		switch (kind) {
			case 0:
				message.AddInt8(name, int8(fRandom()));
				break;
			case 1:
				message.AddInt32(name, int32(fRandom()));
				break;
			case 2:
				message.AddUInt64(name, (uint64(fRandom()) << 32) | fRandom());
				break;
			case 3:
				message.AddBool(name, Pick(0, 1) == 1);
				break;
			case 4:
				message.AddDouble(name, double(fRandom()) / 7.0);
				break;
			case 5:
				message.AddString(name, Bytes(300, false).c_str());
				break;
			case 6:
			{
				std::string leaf = Bytes(40, false);
				entry_ref ref(dev_t(Pick(0, 100)), ino_t(fRandom()),
					Pick(0, 5) == 0 ? nullptr : leaf.c_str());
				message.AddRef(name, &ref);
				break;
			}
			case 7:
			{
				node_ref node(dev_t(Pick(0, 100)), ino_t(fRandom()));
				message.AddNodeRef(name, &node);
				break;
			}
			case 8:
			{
				std::string raw = Bytes(64, true);
				message.AddData(name, 'RAND', raw.data(), ssize_t(raw.size()), false);
				break;
			}
			case 9:
				message.AddFloat(name, float(fRandom() % 1000) / 8.0f);
				break;
			default:
			{
				BMessage nested = Make(depth - 1, false);
				message.AddMessage(name, &nested);
				break;
			}
		}
	}

	std::mt19937 fRandom;
};


TEST(MessageFlatten, RandomMessagesRoundTripExactly)
{
	for (uint32 seed = 1; seed <= 60; seed++) {
		RandomMessages random(seed);
		BMessage original = random.Make(3);
		std::vector<char> bytes = FlattenToVector(original);

		BMessage copy;
		ASSERT_EQ(UnflattenExact(&copy, bytes.data(), bytes.size()), B_OK) << "seed " << seed;
		EXPECT_TRUE(copy.HasSameData(original)) << "seed " << seed;
		EXPECT_EQ(FlattenToVector(copy), bytes) << "seed " << seed;
	}
}


TEST(MessageFlatten, NestedMessagesComeBackFieldByField)
{
	BMessage inner('innr');
	inner.AddString("deep", "\xc3\x28 not utf-8 \xff");
	BMessage middle('midl');
	middle.AddMessage("inner", &inner);
	middle.AddInt64("size", 1LL << 40);
	BMessage outer('outr');
	outer.AddMessage("middle", &middle);
	outer.AddMessage("middle", &inner);

	std::vector<char> bytes = FlattenToVector(outer);
	BMessage copy;
	ASSERT_EQ(copy.Unflatten(bytes.data()), B_OK);
	BMessage foundMiddle, foundInner;
	ASSERT_EQ(copy.FindMessage("middle", &foundMiddle), B_OK);
	ASSERT_EQ(foundMiddle.FindMessage("inner", &foundInner), B_OK);
	EXPECT_EQ(foundMiddle.what, uint32('midl'));
	EXPECT_EQ(foundMiddle.GetInt64("size", 0), 1LL << 40);
	EXPECT_STREQ(foundInner.GetString("deep", ""), "\xc3\x28 not utf-8 \xff");
	ASSERT_EQ(copy.FindMessage("middle", 1, &foundInner), B_OK);
	EXPECT_EQ(foundInner.what, uint32('innr'));
}


TEST(MessageFlatten, StreamRoundTripAndSizeReport)
{
	BMessage message('strm');
	message.AddString("name", "value");
	message.AddInt32("n", 3);
	BMallocIO io;
	ssize_t written = 0;
	ASSERT_EQ(message.Flatten(&io, &written), B_OK);
	EXPECT_EQ(written, message.FlattenedSize());
	io.Seek(0, SEEK_SET);
	BMessage copy;
	ASSERT_EQ(copy.Unflatten(&io), B_OK);
	EXPECT_TRUE(copy.HasSameData(message));
}


TEST(MessageFlatten, FlattenIntoTooSmallBufferFails)
{
	BMessage message('smal');
	message.AddString("s", "some text");
	std::vector<char> buffer(size_t(message.FlattenedSize() - 1));
	EXPECT_EQ(message.Flatten(buffer.data(), ssize_t(buffer.size())), B_BUFFER_OVERFLOW);
}


BMessage
SampleMessage()
{
	BMessage message('samp');
	message.AddInt32("count", 3);
	message.AddString("text", "hello");
	message.AddString("text", "world");
	entry_ref ref(2, 99, "file");
	message.AddRef("refs", &ref);
	message.AddBool("flag", true);
	BMessage nested('nest');
	nested.AddDouble("x", 1.5);
	message.AddMessage("nested", &nested);
	return message;
}


TEST(MessageFlatten, TruncationAtEveryByteIsRefused)
{
	std::vector<char> bytes = FlattenToVector(SampleMessage());
	for (size_t size = 0; size < bytes.size(); size++) {
		BMessage message('keep');
		EXPECT_NE(UnflattenExact(&message, bytes.data(), size), B_OK) << size;
		EXPECT_EQ(message.what, uint32('keep'));
		EXPECT_TRUE(message.IsEmpty());
	}
	BMessage message;
	EXPECT_EQ(UnflattenExact(&message, bytes.data(), bytes.size()), B_OK);
}


TEST(MessageFlatten, TruncatedStreamIsRefused)
{
	std::vector<char> bytes = FlattenToVector(SampleMessage());
	for (size_t size = 0; size < bytes.size(); size += 7) {
		BMallocIO io;
		io.Write(bytes.data(), size);
		io.Seek(0, SEEK_SET);
		BMessage message;
		EXPECT_NE(message.Unflatten(&io), B_OK) << size;
	}
}


TEST(MessageFlatten, StreamClaimingHugeSizeFailsWithoutTrustingIt)
{
	std::vector<char> bytes = FlattenToVector(SampleMessage());
	uint32 huge = 0xfffffff0u;
	memcpy(bytes.data() + 8, &huge, sizeof(huge));
	BMallocIO io;
	io.Write(bytes.data(), bytes.size());
	io.Seek(0, SEEK_SET);
	BMessage message;
	EXPECT_EQ(message.Unflatten(&io), B_BAD_DATA);
}


TEST(MessageFlatten, EverySingleByteFlipIsRefusedOrCanonical)
{
	std::vector<char> bytes = FlattenToVector(SampleMessage());
	for (size_t at = 0; at < bytes.size(); at++) {
		for (uint8 flip : {uint8(0x01), uint8(0x80), uint8(0xff)}) {
			std::vector<char> changed = bytes;
			changed[at] = char(uint8(changed[at]) ^ flip);
			BMessage message;
			if (UnflattenExact(&message, changed.data(), changed.size()) == B_OK) {
				// Whatever is accepted is a message of its own that
				// flattens back to the same bytes.
				EXPECT_EQ(FlattenToVector(message), changed) << at;
			}
		}
	}
}


TEST(MessageFlatten, RandomBytesAreRefused)
{
	std::mt19937 random(7);
	for (int round = 0; round < 2000; round++) {
		std::vector<char> bytes(size_t(random() % 200));
		for (char& byte : bytes)
			byte = char(random());
		// Half of them start like a message, to get past the magic.
		if (round % 2 == 0 && bytes.size() >= 12) {
			memcpy(bytes.data(), "HMsg\x01\0\0\0", 8);
			uint32 size = uint32(bytes.size());
			memcpy(bytes.data() + 8, &size, sizeof(size));
		}
		BMessage message;
		EXPECT_NE(UnflattenExact(&message, bytes.data(), bytes.size()), B_OK) << round;
	}
}


TEST(MessageFlatten, CommittedCorruptCorpusIsRefused)
{
	namespace fs = std::filesystem;
	fs::path folder = HOLLISK_APP_CORPUS_DIR;
	bool any = false;
	for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
		if (entry.path().extension() != ".bin")
			continue;
		any = true;
		std::ifstream in(entry.path(), std::ios::binary);
		std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
			std::istreambuf_iterator<char>());
		BMessage message;
		EXPECT_NE(UnflattenExact(&message, bytes.data(), bytes.size()), B_OK)
			<< entry.path().filename();
		BMallocIO io;
		io.Write(bytes.data(), bytes.size());
		io.Seek(0, SEEK_SET);
		EXPECT_NE(message.Unflatten(&io), B_OK) << entry.path().filename();
	}
	EXPECT_TRUE(any) << "no corpus in " << folder;
}


// The seeds were written by hand from the layout documented in Message.h.
TEST(MessageFlatten, BytesWrittenByTheDocumentedLayoutAreAccepted)
{
	namespace fs = std::filesystem;
	bool any = false;
	for (const fs::directory_entry& entry : fs::directory_iterator(HOLLISK_APP_SEED_DIR)) {
		if (entry.path().extension() != ".bin")
			continue;
		any = true;
		std::ifstream in(entry.path(), std::ios::binary);
		std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
			std::istreambuf_iterator<char>());
		BMessage message;
		ASSERT_EQ(UnflattenExact(&message, bytes.data(), bytes.size()), B_OK)
			<< entry.path().filename();
		EXPECT_EQ(FlattenToVector(message), bytes) << entry.path().filename();
	}
	EXPECT_TRUE(any);

	std::ifstream in(fs::path(HOLLISK_APP_SEED_DIR) / "refs.bin", std::ios::binary);
	std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
		std::istreambuf_iterator<char>());
	BMessage refs;
	ASSERT_EQ(refs.Unflatten(bytes.data()), B_OK);
	EXPECT_EQ(refs.what, uint32(FourCC("_RRC")));
	entry_ref ref;
	ASSERT_EQ(refs.FindRef("refs", 0, &ref), B_OK);
	EXPECT_EQ(ref, entry_ref(1, 2, "file"));
	ASSERT_EQ(refs.FindRef("refs", 1, &ref), B_OK);
	EXPECT_EQ(ref, entry_ref(3, 4, nullptr));
}


TEST(MessageFlatten, FlattenedMessengerRoundTripsInProcess)
{
	BMessenger none;
	BMessage message;
	message.AddMessenger("target", none);
	std::vector<char> bytes = FlattenToVector(message);
	BMessage copy;
	ASSERT_EQ(copy.Unflatten(bytes.data(), ssize_t(bytes.size())), B_OK);
	BMessenger found;
	ASSERT_EQ(copy.FindMessenger("target", &found), B_OK);
	EXPECT_EQ(found, none);
	EXPECT_FALSE(found.IsValid());
}


TEST(MessagePrint, NestedMessageIsIndented)
{
	BMessage inner('in01');
	inner.AddString("name", "leaf");
	BMessage message('qw02');
	message.AddInt32("qclvCount", 3);
	message.AddBool("flag", false);
	message.AddMessage("inner", &inner);
	message.AddInt8("pair", 1);
	message.AddInt8("pair", -1);

	testing::internal::CaptureStdout();
	message.PrintToStream();
	std::string printed = testing::internal::GetCapturedStdout();
	EXPECT_EQ(printed,
		"BMessage('qw02') {\n"
		"        qclvCount = int32: 3 (0x00000003)\n"
		"        flag = bool: false\n"
		"        inner = BMessage('in01') {\n"
		"                name = string: \"leaf\"\n"
		"        }\n"
		"        pair[0] = int8: 1 (0x01)\n"
		"        pair[1] = int8: -1 (0xff)\n"
		"}\n");
}


TEST(MessagePrint, GeometryAndRefsAreReadable)
{
	BMessage message('geom');
	float point[2] = {1.5f, -2.0f};
	float rect[4] = {0, 10, 99.5f, 20};
	message.AddData("where", B_POINT_TYPE, point, sizeof(point));
	message.AddData("frame", B_RECT_TYPE, rect, sizeof(rect));
	entry_ref ref(3, 42, "name");
	message.AddRef("refs", &ref);
	message.AddData("blob", 'BLOB', "\x01\x02", 2);
	message.AddData("odd", B_POINT_TYPE, "\x03", 1);
	testing::internal::CaptureStdout();
	message.PrintToStream();
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		"BMessage('geom') {\n"
		"        where = BPoint: (1.5, -2.0)\n"
		"        frame = BRect: (0.0, 10.0, 99.5, 20.0)\n"
		"        refs = entry_ref: device=3, directory=42, name=\"name\"\n"
		"        blob = type 'BLOB', 2 bytes: 01 02\n"
		"        odd = type 'BPNT', 1 bytes: 03\n"
		"}\n");
}


TEST(MessagePrint, UnprintableCodesAndBytesAreEscaped)
{
	BMessage message(0x01020304);
	message.AddString("s", "a\x01\"b");
	testing::internal::CaptureStdout();
	message.PrintToStream();
	std::string printed = testing::internal::GetCapturedStdout();
	EXPECT_EQ(printed,
		"BMessage(0x01020304) {\n"
		"        s = string: \"a\\x01\\\"b\"\n"
		"}\n");
}

}	// namespace
