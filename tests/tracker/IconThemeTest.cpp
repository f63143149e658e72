// Finding theme icons by hand: names for types, the nearest size, and
// names that try to leave the theme.

#include "IconRendererPrivate.h"
#include "IconThemePrivate.h"
#include "RecordedRuns.h"

#include <testsupport/TemporaryFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

using platform::IconRenderer;
using platform::IconTheme;

namespace {

bool
Contains(const std::vector<std::string>& names, const std::string& name)
{
	return std::find(names.begin(), names.end(), name) != names.end();
}

}	// namespace


TEST(IconTheme, TypeNamesGoFromOwnToGeneric)
{
	std::vector<std::string> names = IconTheme::NamesForType("text/plain");
	ASSERT_FALSE(names.empty());
	EXPECT_EQ(names[0], "text-plain");
	EXPECT_TRUE(Contains(names, "text-x-generic"));

	// C sources derive from text/plain: its names come after their own.
	names = IconTheme::NamesForType("text/x-csrc");
	ASSERT_FALSE(names.empty());
	EXPECT_EQ(names[0], "text-x-csrc");
	EXPECT_TRUE(Contains(names, "text-x-generic"));
}


TEST(IconTheme, TypesTheHostDoesNotKnowGetConventionalNames)
{
	EXPECT_EQ(IconTheme::NamesForType("application/x-vnd.Morvane-notes"),
		(std::vector<std::string>{"application-x-vnd.morvane-notes", "application-x-generic"}));
	EXPECT_EQ(IconTheme::NamesForType("weird"), (std::vector<std::string>{"weird"}));
	EXPECT_TRUE(IconTheme::NamesForType("").empty());
}


TEST(IconTheme, PlatformTypesGetTheIconOfWhatTheyStandFor)
{
	// In any letter case, as type names are compared.
	EXPECT_EQ(IconTheme::NamesForType("application/x-vnd.Be-query"),
		(std::vector<std::string>{"system-search", "edit-find"}));
	for (const char* type : {"application/x-vnd.Be-query", "application/x-person"}) {
		std::string path = IconTheme::Default().Find(IconTheme::NamesForType(type), 16);
		EXPECT_FALSE(path.empty()) << type;
		EXPECT_EQ(path.find("generic"), std::string::npos) << path;
	}
}


TEST(IconTheme, HostThemeHasTheIconsTheKitRelieson)
{
	// adwaita-icon-theme and hicolor-icon-theme are part of the set-up.
	for (const char* type : {"text/plain", "image/png", "application/x-executable"}) {
		std::string path = IconTheme::Default().Find(IconTheme::NamesForType(type), 16);
		EXPECT_FALSE(path.empty()) << type;
		EXPECT_FALSE(IconRenderer::LoadFile(path, 16).isNull()) << path;
	}
	EXPECT_FALSE(IconTheme::Default().Find(IconTheme::FolderNames(), 16).empty());
}


struct SizeCase {
	uint32 size;
	const char* folder;
};

void
PrintTo(const SizeCase& test, std::ostream* out)
{
	*out << test.size << " px";
}

class ThemeSizes : public testing::TestWithParam<SizeCase> {
protected:
	void SetUp() override
	{
		for (const char* folder : {"16x16", "32x32", "48x48", "16x16@2"}) {
			fs::path places = fs::path(fIcons.Path()) / "Adwaita" / folder / "places";
			fs::create_directories(places);
			std::ofstream(places / "folder.png") << "png";
		}
		fs::create_directories(fs::path(fIcons.Path()) / "Adwaita/scalable/places");
		std::ofstream(fs::path(fIcons.Path()) / "Adwaita/scalable/places/folder.svg") << "svg";
	}

	testsupport::TemporaryFolder fIcons;
};

TEST_P(ThemeSizes, NearestLargerSizeWinsThenSmaller)
{
	IconTheme theme({fIcons.Path()});
	EXPECT_EQ(theme.Find({"folder"}, GetParam().size),
		(fs::path(fIcons.Path()) / "Adwaita" / GetParam().folder / "places/folder.png").string());
}

INSTANTIATE_TEST_SUITE_P(Cases, ThemeSizes, testing::Values(
	SizeCase{16, "16x16"}, SizeCase{8, "16x16"}, SizeCase{20, "32x32"},
	SizeCase{32, "32x32"}, SizeCase{64, "48x48"}),
	[](const testing::TestParamInfo<SizeCase>& info) {
		return "Size" + std::to_string(info.param.size);
	});


TEST(IconTheme, FullColourBeatsSymbolicAndNamesKeepTheirOrder)
{
	testsupport::TemporaryFolder icons;
	fs::path scalable = fs::path(icons.Path()) / "Adwaita/scalable/mimetypes";
	fs::path hicolor = fs::path(icons.Path()) / "hicolor/16x16/mimetypes";
	fs::create_directories(scalable);
	fs::create_directories(hicolor);
	std::ofstream(scalable / "text-plain-symbolic.svg") << "svg";
	std::ofstream(hicolor / "text-x-generic.png") << "png";
	IconTheme theme({icons.Path()});

	// The first name only has a symbolic icon: the second name's full-colour
	// one wins, even from the later theme.
	EXPECT_EQ(theme.Find({"text-plain", "text-x-generic"}, 16),
		(hicolor / "text-x-generic.png").string());
	EXPECT_EQ(theme.Find({"text-plain"}, 16), (scalable / "text-plain-symbolic.svg").string());
	EXPECT_EQ(theme.Find({"nothing-here"}, 16), "");
}


TEST(IconTheme, NamesCannotLeaveTheTheme)
{
	testsupport::TemporaryFolder icons;
	fs::create_directories(fs::path(icons.Path()) / "Adwaita/16x16/places");
	std::ofstream(fs::path(icons.Path()) / "secret.png") << "png";
	IconTheme theme({icons.Path()});
	for (const char* name : {"../../secret", "/etc/passwd", "..", ".hidden", ""})
		EXPECT_EQ(theme.Find({name}, 16), "") << name;
}


TEST(IconRenderer, ImagesAreSquareStraightAlphaAtEverySize)
{
	std::string png = IconTheme::Default().Find(IconTheme::FolderNames(), 16);
	for (uint32 size : {1u, 7u, 16u, 33u, 128u}) {
		for (const QImage& image : {IconRenderer::GenericIcon(size),
				IconRenderer::LoadFile(png, size)}) {
			ASSERT_FALSE(image.isNull()) << size;
			EXPECT_EQ(image.width(), int(size));
			EXPECT_EQ(image.height(), int(size));
			EXPECT_EQ(image.format(), QImage::Format_ARGB32);
		}
	}
	EXPECT_TRUE(IconRenderer::GenericIcon(0).isNull());
}


TEST(IconRenderer, DataThatIsNotSvgIsRefused)
{
	const char garbage[] = "\x01\x02 not an icon";
	EXPECT_TRUE(IconRenderer::RenderSvg(garbage, sizeof(garbage), 16).isNull());
	EXPECT_TRUE(IconRenderer::RenderSvg("<svg", 4, 16).isNull());
	EXPECT_TRUE(IconRenderer::RenderSvg(nullptr, 0, 16).isNull());
	EXPECT_TRUE(IconRenderer::LoadFile("/nonexistent/icon.png", 16).isNull());
}


TEST(IconTheme, NamedIconsComeFromAnyContextThenThePixmapsFolders)
{
	testsupport::TemporaryFolder data;
	fs::path icons = fs::path(data.Path()) / "icons";
	fs::path apps = icons / "hicolor/16x16/apps";
	fs::path devices = icons / "hicolor/scalable/devices";
	fs::path pixmaps = fs::path(data.Path()) / "pixmaps";
	for (const fs::path& folder : {apps, devices, pixmaps})
		fs::create_directories(folder);
	std::ofstream(apps / "org.example.Viewer.png") << "png";
	std::ofstream(devices / "printer.svg") << "svg";
	std::ofstream(pixmaps / "oldtool.xpm") << "xpm";
	std::ofstream(fs::path(data.Path()) / "secret.png") << "png";
	IconTheme theme({icons.string()});

	struct Case {
		const char* name;
		std::string path;
	};
	const Case cases[] = {
		{"org.example.Viewer", (apps / "org.example.Viewer.png").string()},
		// A file name in place of an icon name still finds the icon.
		{"org.example.Viewer.png", (apps / "org.example.Viewer.png").string()},
		{"printer", (devices / "printer.svg").string()},
		{"oldtool", (pixmaps / "oldtool.xpm").string()},
		{"oldtool.xpm", (pixmaps / "oldtool.xpm").string()},
		{"nothing-like-it", ""},
		// Names that would leave the theme and the pixmaps folder.
		{"../secret", ""}, {"../../secret.png", ""}, {"/etc/passwd", ""}, {"..", ""},
		{".png", ""}, {".hidden", ""}, {"", ""},
	};
	for (const Case& test : cases)
		EXPECT_EQ(theme.FindNamed(test.name, 16), test.path) << test.name;
	// A type's icon is never an application's.
	EXPECT_EQ(theme.Find({"org.example.Viewer"}, 16), "");
}
