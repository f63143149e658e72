#include <Bitmap.h>
#include <BitmapPrivate.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

TEST(Bitmap, LayoutFollowsTheColourSpaceWithRowsPaddedToFourBytes)
{
	struct Case {
		color_space space;
		BRect bounds;
		int32 bytesPerRow;
		int32 length;
	} cases[] = {
		{B_RGBA32, BRect(0, 0, 15, 15), 64, 64 * 16},
		{B_RGB32, BRect(0, 0, 2, 1), 12, 24},
		{B_CMAP8, BRect(0, 0, 15, 15), 16, 256},
		{B_CMAP8, BRect(0, 0, 4, 2), 8, 24},		// 5 bytes padded to 8
		{B_RGBA32, BRect(10, 20, 10, 20), 4, 4},	// one pixel, offset bounds
	};
	for (const Case& c : cases) {
		BBitmap bitmap(c.bounds, c.space);
		SCOPED_TRACE(testing::Message() << "space " << c.space);
		ASSERT_EQ(bitmap.InitCheck(), B_OK);
		EXPECT_TRUE(bitmap.IsValid());
		EXPECT_EQ(bitmap.BytesPerRow(), c.bytesPerRow);
		EXPECT_EQ(bitmap.BitsLength(), c.length);
		EXPECT_EQ(bitmap.Bounds(), c.bounds);
		EXPECT_EQ(bitmap.ColorSpace(), c.space);
		ASSERT_NE(bitmap.Bits(), nullptr);
	}
}

TEST(Bitmap, BadBoundsOrSpaceGiveAnErrorNotACrash)
{
	BBitmap inverted(BRect(0, 0, -1, -1), B_RGBA32);
	EXPECT_EQ(inverted.InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(inverted.Bits(), nullptr);
	EXPECT_EQ(inverted.BitsLength(), 0);
	BBitmap huge(BRect(0, 0, 1e9f, 1e9f), B_RGBA32);
	EXPECT_NE(huge.InitCheck(), B_OK);
	BBitmap unknown(BRect(0, 0, 3, 3), color_space(0x7777));
	EXPECT_EQ(unknown.InitCheck(), B_BAD_VALUE);
	// Copies of invalid bitmaps stay invalid.
	BBitmap copy(inverted);
	EXPECT_FALSE(copy.IsValid());
}

TEST(Bitmap, CopiesAreIndependentAndAssignmentReplacesTheLayout)
{
	BBitmap original(BRect(0, 0, 3, 3), B_RGBA32);
	memset(original.Bits(), 0x5a, size_t(original.BitsLength()));
	BBitmap copy(original);
	ASSERT_TRUE(copy.IsValid());
	ASSERT_NE(copy.Bits(), original.Bits());
	EXPECT_EQ(memcmp(copy.Bits(), original.Bits(), size_t(original.BitsLength())), 0);
	static_cast<uint8*>(original.Bits())[0] = 1;
	EXPECT_EQ(static_cast<uint8*>(copy.Bits())[0], 0x5a);

	BBitmap other(BRect(0, 0, 0, 0), B_CMAP8);
	other = original;
	EXPECT_EQ(other.ColorSpace(), B_RGBA32);
	EXPECT_EQ(other.BitsLength(), original.BitsLength());
	EXPECT_EQ(static_cast<uint8*>(other.Bits())[0], 1);
	other = other;	// self-assignment keeps the pixels
	EXPECT_EQ(static_cast<uint8*>(other.Bits())[0], 1);
}

// A copy holds its original's pixels until either asks for them to write:
// then that one gets pixels of its own, and the other's stay as they were.
TEST(Bitmap, CopiesSharePixelsUntilEitherIsWrittenThrough)
{
	using platform::BitmapAccess;
	BBitmap original(BRect(0, 0, 3, 3), B_RGBA32);
	memset(original.Bits(), 0x5a, size_t(original.BitsLength()));
	auto first = std::make_unique<BBitmap>(original);
	BBitmap second(BRect(0, 0, 0, 0), B_CMAP8);
	second = *first;
	EXPECT_EQ(BitmapAccess::Pixels(*first), BitmapAccess::Pixels(original));
	EXPECT_EQ(BitmapAccess::Pixels(second), BitmapAccess::Pixels(original));

	// Written through the copy: the copy alone changes.
	static_cast<uint8*>(first->Bits())[0] = 1;
	EXPECT_NE(BitmapAccess::Pixels(*first), BitmapAccess::Pixels(original));
	EXPECT_EQ(BitmapAccess::Pixels(original)[0], 0x5a);
	EXPECT_EQ(BitmapAccess::Pixels(second)[0], 0x5a);

	// Written through the original, by every way in: the copy that still
	// shared its pixels keeps them.
	const uint8 red[4] = {0, 0, 255, 255};
	original.SetBits(red, 4, 0, B_RGBA32);
	EXPECT_EQ(BitmapAccess::Pixels(original)[2], 255);
	EXPECT_EQ(BitmapAccess::Pixels(second)[2], 0x5a);
	BBitmap third(second);
	ASSERT_EQ(second.ImportBits(&original), B_OK);
	EXPECT_EQ(BitmapAccess::Pixels(second)[2], 255);
	EXPECT_EQ(BitmapAccess::Pixels(third)[2], 0x5a);

	// The last holder of shared pixels writes in place; they outlive the
	// bitmap that made them.
	first.reset();
	const uint8* shared = BitmapAccess::Pixels(third);
	EXPECT_EQ(third.Bits(), shared);
}


// One copy read by several threads at once, each asking for its pixels
// (which takes them off the original the first time): every thread reads
// the same pixels, none freed under another.
TEST(Bitmap, ThreadsReadingOneSharedCopySeeItsPixels)
{
	BBitmap original(BRect(0, 0, 63, 63), B_RGBA32);
	memset(original.Bits(), 0x5a, size_t(original.BitsLength()));
	const std::vector<uint8> expected(size_t(original.BitsLength()), 0x5a);
	for (int round = 0; round < 200; round++) {
		const BBitmap copy(original);
		std::atomic<int> wrong{0};
		std::vector<std::thread> readers;
		for (int t = 0; t < 8; t++) {
			readers.emplace_back([&] {
				for (int i = 0; i < 20; i++) {
					if (memcmp(copy.Bits(), expected.data(), expected.size()) != 0)
						wrong++;
				}
			});
		}
		for (std::thread& reader : readers)
			reader.join();
		ASSERT_EQ(wrong.load(), 0) << "round " << round;
	}
}


TEST(Bitmap, ImportingRgbaIntoCmap8MapsTransparencyToTheMagicIndex)
{
	// Two pixels: opaque white, fully transparent.
	const uint8 pixels[] = {255, 255, 255, 255, 0, 0, 0, 0};
	BBitmap bitmap(BRect(0, 0, 1, 0), B_CMAP8);
	ASSERT_EQ(bitmap.ImportBits(pixels, sizeof(pixels), 8, 0, B_RGBA32), B_OK);
	const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
	EXPECT_EQ(system_colors()[bits[0]], make_color(255, 255, 255));
	EXPECT_EQ(bits[1], B_TRANSPARENT_MAGIC_CMAP8);
}

TEST(Bitmap, SetBitsCopiesNoMoreThanTheBitmapHolds)
{
	BBitmap bitmap(BRect(0, 0, 1, 1), B_RGBA32);
	std::vector<uint8> tooMuch(1000, 0xee);
	bitmap.SetBits(tooMuch.data(), int32(tooMuch.size()), 0, B_RGBA32);
	const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
	for (int32 i = 0; i < bitmap.BitsLength(); i++)
		ASSERT_EQ(bits[i], 0xee);
	// Out-of-range offsets are ignored.
	bitmap.SetBits(tooMuch.data(), 4, bitmap.BitsLength(), B_RGBA32);
	bitmap.SetBits(tooMuch.data(), 4, -1, B_RGBA32);
}
