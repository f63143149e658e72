// The icon cache's keys: which icon data at which size, ordered by size
// first, so std::map keeps the entries of one size together.
#include <SVGCache.h>

#include <gtest/gtest.h>

#include <string>

namespace {

MD4Hash
DigestOf(const std::string& data)
{
	MD4Hash digest;
	digest.CalcHash(data.data(), int32(data.size()));
	return digest;
}

}	// namespace


TEST(BitmapCacheKeyTest, EqualOnlyWithTheSameDataAndSize)
{
	BitmapCacheKey key(DigestOf("icon"), 16);
	EXPECT_TRUE(key == BitmapCacheKey(DigestOf("icon"), 16));
	EXPECT_FALSE(key == BitmapCacheKey(DigestOf("icon"), 32));
	EXPECT_FALSE(key == BitmapCacheKey(DigestOf("other icon"), 16));
	// Data differing only in trailing zeros of its last block digests alike.
	EXPECT_TRUE(key == BitmapCacheKey(DigestOf(std::string("icon\0", 5)), 16));
}


TEST(BitmapCacheKeyTest, OrdersBySizeThenDigest)
{
	MD4Hash low = DigestOf("a");
	MD4Hash high = DigestOf("b");
	ASSERT_TRUE(low < high);

	const struct {
		BitmapCacheKey less;
		BitmapCacheKey greater;
	} cases[] = {
		// A smaller size comes first whatever the digests.
		{{high, 16}, {low, 32}},
		{{low, 16}, {high, 32}},
		{{high, -1}, {low, 0}},
		{{low, 16}, {high, 16}},
	};
	for (const auto& each : cases) {
		EXPECT_TRUE(each.less < each.greater) << each.less.Size() << " " << each.greater.Size();
		EXPECT_FALSE(each.greater < each.less) << each.less.Size() << " " << each.greater.Size();
	}
	BitmapCacheKey key(low, 16);
	EXPECT_FALSE(key < BitmapCacheKey(low, 16));
}


TEST(BitmapCacheKeyTest, CopiesKeepTheirOwnDigest)
{
	BitmapCacheKey original(DigestOf("icon"), 16);
	BitmapCacheKey copied(original);
	EXPECT_TRUE(copied == original);
	EXPECT_NE(copied.Digest().Value(), original.Digest().Value());

	BitmapCacheKey assigned(DigestOf("other"), 32);
	assigned = original;
	EXPECT_TRUE(assigned == original);
	EXPECT_EQ(assigned.Size(), 16);
}
