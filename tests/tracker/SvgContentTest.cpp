// The markup scan that decides whether an entry's SVG may be drawn.

#include "SvgContentPrivate.h"

#include <gtest/gtest.h>

using platform::SvgContent;

struct ContentCase {
	const char* svg;
	bool needsFonts;
	bool readsFiles;
};

void
PrintTo(const ContentCase& test, std::ostream* out)
{
	*out << (test.needsFonts ? "fonts" : "no fonts") << ", "
		<< (test.readsFiles ? "files" : "no files");
}

class SvgContentScan : public testing::TestWithParam<ContentCase> {};

TEST_P(SvgContentScan, TextAndFileReferencesAreFoundHoweverSpelled)
{
	SvgContent content(QByteArray(GetParam().svg));
	EXPECT_EQ(content.MayNeedFonts(), GetParam().needsFonts) << GetParam().svg;
	EXPECT_EQ(content.MayReadFiles(), GetParam().readsFiles) << GetParam().svg;
	EXPECT_FALSE(content.IsCompressed());
}

INSTANTIATE_TEST_SUITE_P(Cases, SvgContentScan, testing::Values(
	ContentCase{"<svg><rect width='2' height='2'/><path d='M0 0'/></svg>", false, false},
	ContentCase{"<svg><text>a</text></svg>", true, false},
	ContentCase{"<s:svg><s:text>a</s:text></s:svg>", true, false},
	ContentCase{"<svg>< \n tspan>a</tspan><textArea/></svg>", true, false},
	ContentCase{"<svg><font-face font-family='x'/></svg>", true, false},
	ContentCase{"<svg><textPathless/><texts/></svg>", false, false},
	ContentCase{"<svg><image href='data:image/png;base64,AAAA'/></svg>", false, false},
	ContentCase{"<svg><image xlink:href = \" data:image/png;base64,AAAA\"/></svg>", false, false},
	ContentCase{"<svg><image width='2' href='/tmp/fifo'/></svg>", false, true},
	ContentCase{"<svg><x:image x:href=\"icon.png\"/></svg>", false, true},
	ContentCase{"<svg><image href='data:,' xlink:href='other.png'/></svg>", false, true},
	ContentCase{"<!DOCTYPE svg [<!ENTITY e 'x'>]><svg>&e;</svg>", true, true}),
	[](const testing::TestParamInfo<ContentCase>& info) {
		return "Document" + std::to_string(info.index);
	});


TEST(SvgContent, CompressedDataCountsAsEverything)
{
	SvgContent content(QByteArray("\x1f\x8b\x08\x00", 4));
	EXPECT_TRUE(content.IsCompressed());
	EXPECT_TRUE(content.MayNeedFonts());
	EXPECT_TRUE(content.MayReadFiles());
}


TEST(SvgContent, OnlyMarkupOrCompressedDataLooksLikeSvg)
{
	auto looks = [](const char* text, size_t length) {
		return SvgContent::LooksLikeSvg(reinterpret_cast<const unsigned char*>(text), length);
	};
	EXPECT_TRUE(looks("<svg/>", 6));
	EXPECT_TRUE(looks("\xef\xbb\xbf \n<svg/>", 9));
	EXPECT_TRUE(looks("\x1f\x8b", 2));
	EXPECT_FALSE(looks("svg", 3));
	EXPECT_FALSE(looks("   ", 3));
	EXPECT_FALSE(looks("", 0));
}
