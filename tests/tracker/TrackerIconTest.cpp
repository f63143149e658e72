// Z::Tracker::GetTrackerIcon: which icon an entry shows, its pixels and
// shape, and calls from several threads at once.

#include "IconRendererPrivate.h"
#include "IconThemePrivate.h"
#include "RecordedRuns.h"
#include "TrackerIcon.h"

#include <testsupport/TemporaryBoot.h>

#include <AttributesXattr.h>
#include <Bitmap.h>
#include <Entry.h>
#include <Errors.h>
#include <Node.h>
#include <PathNamespace.h>
#include <StorageTesting.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <array>
#include <cstring>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

using Z::Tracker::GetTrackerIcon;

namespace {

// Left half opaque red, right half transparent.
const char kHalfRedSvg[] = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'>"
	"<rect x='0' y='0' width='8' height='16' fill='#ff0000'/></svg>";
// Twice as wide as high: drawn centred, leaving the top and bottom empty.
const char kWideBlueSvg[] = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 32 16'>"
	"<rect x='0' y='0' width='32' height='16' fill='#0000ff'/></svg>";

using Pixels = std::vector<uint8>;


// The bitmap's pixels, checking its shape on the way.
Pixels
PixelsOf(const BBitmap* bitmap, uint32 size)
{
	EXPECT_NE(bitmap, nullptr);
	if (bitmap == nullptr)
		return Pixels();
	EXPECT_EQ(bitmap->ColorSpace(), B_RGBA32);
	EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, size - 1, size - 1));
	Pixels pixels;
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	for (uint32 y = 0; y < size; y++) {
		const uint8* row = bits + size_t(y) * bitmap->BytesPerRow();
		pixels.insert(pixels.end(), row, row + size * 4);
	}
	return pixels;
}


Pixels
PixelsOf(const QImage& image)
{
	Pixels pixels;
	for (int y = 0; y < image.height(); y++) {
		const uint8* row = image.constScanLine(y);
		pixels.insert(pixels.end(), row, row + image.width() * 4);
	}
	return pixels;
}


// B, G, R, A of the pixel at (x, y).
std::array<uint8, 4>
PixelAt(const Pixels& pixels, uint32 size, uint32 x, uint32 y)
{
	size_t at = (size_t(y) * size + x) * 4;
	return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}


Pixels
ThemePixels(const std::vector<std::string>& names, uint32 size)
{
	std::string path = platform::IconTheme::Default().Find(names, size);
	EXPECT_FALSE(path.empty());
	return PixelsOf(platform::IconRenderer::LoadFile(path, size));
}


class TrackerIconTest : public testing::Test {
protected:
	void SetUp() override
	{
		fs::create_directories(platform::HostPath("/boot/home/icons"));
	}

	// A file at /boot/home/icons/<leaf>, with the given attributes.
	std::string MakeFile(const std::string& leaf, const char* svg = nullptr,
		const char* type = nullptr)
	{
		std::string platformPath = "/boot/home/icons/" + leaf;
		std::string host = platform::HostPath(platformPath);
		std::ofstream(host) << "some text\n";
		if (svg != nullptr) {
			EXPECT_EQ(platform::WriteAttrData({host, true}, "BEOS:V:STD_ICON", B_RAW_TYPE,
				std::string_view(svg, strlen(svg))), B_OK);
		}
		if (type != nullptr) {
			EXPECT_EQ(platform::WriteAttrData({host, true}, "BEOS:TYPE", B_MIME_STRING_TYPE,
				std::string_view(type, strlen(type) + 1)), B_OK);
		}
		return platformPath;
	}

	Pixels IconOf(const std::string& platformPath, uint32 size = 16)
	{
		BEntry entry(platformPath.c_str());
		return PixelsOf(GetTrackerIcon(entry, size), size);
	}

	testsupport::TemporaryBoot fBoot;
};

}	// namespace


TEST_F(TrackerIconTest, SvgAttributeIsDrawnAtTheSizeAsked)
{
	std::string path = MakeFile("drawn", kHalfRedSvg, "text/plain");
	for (uint32 size : {16u, 32u, 48u}) {
		Pixels pixels = IconOf(path, size);
		ASSERT_EQ(pixels.size(), size_t(size) * size * 4);
		EXPECT_EQ(PixelAt(pixels, size, size / 4, size / 2), (std::array<uint8, 4>{0, 0, 255, 255}))
			<< size;
		EXPECT_EQ(PixelAt(pixels, size, size * 3 / 4, size / 2)[3], 0) << size;
	}
}


TEST_F(TrackerIconTest, SvgOfAnotherAspectIsFittedAndCentred)
{
	Pixels pixels = IconOf(MakeFile("wide", kWideBlueSvg), 16);
	EXPECT_EQ(PixelAt(pixels, 16, 8, 8), (std::array<uint8, 4>{255, 0, 0, 255}));
	EXPECT_EQ(PixelAt(pixels, 16, 8, 1)[3], 0);
	EXPECT_EQ(PixelAt(pixels, 16, 8, 14)[3], 0);
}


TEST_F(TrackerIconTest, TypeAttributeSelectsTheThemeIcon)
{
	// The content and name say nothing; the type attribute decides.
	Pixels expected = ThemePixels(platform::IconTheme::NamesForType("text/plain"), 16);
	EXPECT_EQ(IconOf(MakeFile("no-extension", nullptr, "text/plain")), expected);
	EXPECT_NE(expected, PixelsOf(platform::IconRenderer::GenericIcon(16)));
	EXPECT_NE(IconOf(MakeFile("picture", nullptr, "image/png")), expected);
}


TEST_F(TrackerIconTest, UntypedFileIsKnownByNameAndContent)
{
	EXPECT_EQ(IconOf(MakeFile("notes.txt")),
		ThemePixels(platform::IconTheme::NamesForType("text/plain"), 16));
}


TEST_F(TrackerIconTest, FolderShowsTheFolderIcon)
{
	Pixels folder = ThemePixels(platform::IconTheme::FolderNames(), 32);
	EXPECT_EQ(IconOf("/boot/home/icons", 32), folder);
}


TEST_F(TrackerIconTest, UnknownTypeFallsBackToTheGenericSheet)
{
	EXPECT_EQ(IconOf(MakeFile("odd", nullptr, "x-hollisk/nothing-like-it"), 24),
		PixelsOf(platform::IconRenderer::GenericIcon(24)));
}


TEST_F(TrackerIconTest, UnusableSvgDataFallsBackToTheTypeIcon)
{
	Pixels text = ThemePixels(platform::IconTheme::NamesForType("text/plain"), 16);
	// Raw bitmap bytes of an older icon format, and a broken document.
	EXPECT_EQ(IconOf(MakeFile("raw", "\x1b\x1b\x1b\x1b", "text/plain")), text);
	EXPECT_EQ(IconOf(MakeFile("broken", "<svg xmlns='http://www.w3.org/2000/svg'", "text/plain")),
		text);
}


TEST_F(TrackerIconTest, SvgWithTextDoesNotAbortWithoutAGuiApplication)
{
	// Qt aborts on text without a QGuiApplication, which this program lacks:
	// such icons must fall back, however the text is spelled.
	ASSERT_EQ(QCoreApplication::instance(), nullptr);
	Pixels text = ThemePixels(platform::IconTheme::NamesForType("text/plain"), 16);
	for (const char* svg : {
			"<svg xmlns='http://www.w3.org/2000/svg'><text y='9'>Hi</text></svg>",
			"<s:svg xmlns:s='http://www.w3.org/2000/svg'><s:text y='9'>Hi</s:text></s:svg>",
			"<svg xmlns='http://www.w3.org/2000/svg'>< textArea>Hi</textArea></svg>",
			"<!DOCTYPE svg [<!ENTITY t \"&#60;text>Hi&#60;/text>\">]>"
				"<svg xmlns='http://www.w3.org/2000/svg'>&t;</svg>"}) {
		EXPECT_EQ(IconOf(MakeFile("with-text", svg, "text/plain")), text) << svg;
	}
	// Shapes alone still draw.
	EXPECT_NE(IconOf(MakeFile("shapes", kHalfRedSvg, "text/plain")), text);
}


TEST_F(TrackerIconTest, SvgNamingOtherFilesIsNotDrawn)
{
	// Drawing would read the FIFO and wait for a writer for ever.
	std::string fifo = platform::HostPath("/boot/home/icons/pipe");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' "
		"xmlns:xlink='http://www.w3.org/1999/xlink' viewBox='0 0 16 16'>"
		"<rect width='16' height='16' fill='red'/>"
		"<image width='16' height='16' xlink:href='" + fifo + "'/></svg>";
	Pixels text = ThemePixels(platform::IconTheme::NamesForType("text/plain"), 16);
	EXPECT_EQ(IconOf(MakeFile("refers", svg.c_str(), "text/plain")), text);
}


TEST_F(TrackerIconTest, LinkShowsItsTargetsIcon)
{
	std::string drawn = MakeFile("drawn", kHalfRedSvg);
	std::string folder = platform::HostPath("/boot/home/icons");
	fs::create_symlink("drawn", folder + "/to-drawn");
	fs::create_symlink(folder, folder + "/to-folder");
	fs::create_symlink("gone", folder + "/dangling");

	// Named as a picture, holding text: only its name makes it a picture.
	MakeFile("photo.png");
	fs::create_symlink("photo.png", folder + "/shortcut");

	EXPECT_EQ(IconOf("/boot/home/icons/to-drawn"), IconOf(drawn));
	EXPECT_EQ(IconOf("/boot/home/icons/shortcut"), IconOf("/boot/home/icons/photo.png"));
	EXPECT_NE(IconOf("/boot/home/icons/shortcut"),
		ThemePixels(platform::IconTheme::NamesForType("text/plain"), 16));
	EXPECT_EQ(IconOf("/boot/home/icons/to-folder"), IconOf("/boot/home/icons"));
	EXPECT_EQ(IconOf("/boot/home/icons/dangling"),
		PixelsOf(platform::IconRenderer::GenericIcon(16)));
}


TEST_F(TrackerIconTest, EntriesWithNothingBehindThemGetTheSheet)
{
	Pixels sheet = PixelsOf(platform::IconRenderer::GenericIcon(16));
	EXPECT_EQ(IconOf("/boot/home/icons/not-there"), sheet);
	BEntry uninitialised;
	EXPECT_EQ(PixelsOf(GetTrackerIcon(uninitialised, 16), 16), sheet);
}


TEST_F(TrackerIconTest, SpecialFilesAreNeverOpenedToGuessTheirType)
{
	// Opening a FIFO without a writer would block this call for ever.
	std::string fifo = platform::HostPath("/boot/home/icons/pipe");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	Pixels pixels = IconOf("/boot/home/icons/pipe");
	EXPECT_EQ(pixels.size(), size_t(16 * 16 * 4));
	EXPECT_EQ(IconOf("/dev/null").size(), size_t(16 * 16 * 4));
}


TEST_F(TrackerIconTest, SizesWithoutABitmapGiveNull)
{
	BEntry entry(MakeFile("drawn", kHalfRedSvg).c_str());
	EXPECT_EQ(GetTrackerIcon(entry, 0), nullptr);
	EXPECT_EQ(GetTrackerIcon(entry, Z::Tracker::kMaxTrackerIconSize + 1), nullptr);
	EXPECT_NE(GetTrackerIcon(entry, Z::Tracker::kMaxTrackerIconSize), nullptr);
}


TEST_F(TrackerIconTest, ConcurrentCallersGetTheSameIconsAsOneCaller)
{
	std::vector<std::string> paths{MakeFile("drawn", kHalfRedSvg), MakeFile("wide", kWideBlueSvg),
		MakeFile("typed", nullptr, "text/plain"), MakeFile("notes.txt"),
		MakeFile("odd", nullptr, "x-hollisk/nothing-like-it"), "/boot/home/icons",
		"/boot/home/icons/not-there"};
	const std::vector<uint32> sizes{16, 32};
	std::vector<std::vector<Pixels>> expected;
	for (const std::string& path : paths) {
		expected.emplace_back();
		for (uint32 size : sizes)
			expected.back().push_back(IconOf(path, size));
	}

	constexpr int kThreads = 8;
	constexpr int kRounds = 20;
	std::vector<std::thread> threads;
	std::vector<int> mismatches(kThreads, 0);
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([&, t] {
			for (int round = 0; round < kRounds; round++) {
				for (size_t p = 0; p < paths.size(); p++) {
					size_t s = size_t(round + t) % sizes.size();
					BEntry entry(paths[(p + size_t(t)) % paths.size()].c_str());
					const BBitmap* icon = GetTrackerIcon(entry, sizes[s]);
					if (icon == nullptr || icon->ColorSpace() != B_RGBA32
						|| icon->Bounds() != BRect(0, 0, sizes[s] - 1, sizes[s] - 1)) {
						mismatches[t]++;
						continue;
					}
					Pixels pixels;
					const uint8* bits = static_cast<const uint8*>(icon->Bits());
					for (uint32 y = 0; y < sizes[s]; y++) {
						const uint8* row = bits + size_t(y) * icon->BytesPerRow();
						pixels.insert(pixels.end(), row, row + sizes[s] * 4);
					}
					if (pixels != expected[(p + size_t(t)) % paths.size()][s])
						mismatches[t]++;
				}
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	for (int t = 0; t < kThreads; t++)
		EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}


TEST_F(TrackerIconTest, IconStaysValidWhileOtherThreadsAsk)
{
	std::string drawn = MakeFile("drawn", kHalfRedSvg);
	BEntry entry(drawn.c_str());
	const BBitmap* mine = GetTrackerIcon(entry, 16);
	Pixels before = PixelsOf(mine, 16);

	std::thread other([this] {
		std::string wide = MakeFile("wide", kWideBlueSvg);
		for (int i = 0; i < 50; i++) {
			BEntry otherEntry(wide.c_str());
			(void)GetTrackerIcon(otherEntry, 16);
		}
	});
	other.join();
	EXPECT_EQ(PixelsOf(mine, 16), before);
}


namespace {

// Desktop entry files in the test's icons folder, naming their icons.
class DesktopEntryIconTest : public TrackerIconTest {
protected:
	// A desktop entry at /boot/home/icons/<leaf>; iconLine is its Icon line
	// (none when empty).
	std::string MakeDesktopEntry(const std::string& leaf, const std::string& iconLine)
	{
		std::string platformPath = "/boot/home/icons/" + leaf;
		std::ofstream file(platform::HostPath(platformPath));
		file << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %F\n";
		if (!iconLine.empty())
			file << iconLine << "\n";
		return platformPath;
	}

	// A host file of the icons folder holding data.
	std::string MakeHostFile(const std::string& leaf, const std::string& data)
	{
		std::string host = platform::HostPath("/boot/home/icons/" + leaf);
		std::ofstream(host, std::ios::binary) << data;
		return host;
	}

	std::string MakeRedPng(const std::string& leaf)
	{
		QImage red(8, 8, QImage::Format_ARGB32);
		red.fill(QColor(255, 0, 0));
		std::string host = platform::HostPath("/boot/home/icons/" + leaf);
		EXPECT_TRUE(red.save(QString::fromStdString(host), "PNG"));
		return host;
	}
};

}	// namespace


TEST_F(DesktopEntryIconTest, IconKeyNamingAPictureShowsThePicture)
{
	const std::array<uint8, 4> red{0, 0, 255, 255};
	std::string png = MakeRedPng("red.png");
	std::string svg = MakeHostFile("half.svg", kHalfRedSvg);
	// Scaled to the size asked, whatever its own.
	Pixels fromPng = IconOf(MakeDesktopEntry("png.desktop", "Icon=" + png), 32);
	EXPECT_EQ(PixelAt(fromPng, 32, 16, 16), red);
	EXPECT_EQ(PixelAt(fromPng, 32, 31, 31), red);
	Pixels fromSvg = IconOf(MakeDesktopEntry("svg.desktop", "Icon=" + svg));
	EXPECT_EQ(PixelAt(fromSvg, 16, 4, 8), red);
	EXPECT_EQ(PixelAt(fromSvg, 16, 12, 8)[3], 0);

	// An action is often a link to the entry, under a name of its own.
	std::string folder = platform::HostPath("/boot/home/icons");
	fs::create_symlink("png.desktop", folder + "/_DEFAULT_");
	EXPECT_EQ(IconOf("/boot/home/icons/_DEFAULT_"), IconOf("/boot/home/icons/png.desktop"));
	// The entry's own icon data still comes first.
	std::string own = MakeDesktopEntry("own.desktop", "Icon=" + png);
	ASSERT_EQ(platform::WriteAttrData({platform::HostPath(own), true}, "BEOS:V:STD_ICON",
		B_RAW_TYPE, std::string_view(kWideBlueSvg)), B_OK);
	EXPECT_EQ(IconOf(own), IconOf(MakeFile("wide", kWideBlueSvg)));
}


TEST_F(DesktopEntryIconTest, IconKeyNamingAThemeIconShowsTheThemesIcon)
{
	std::string themeFile = platform::IconTheme::Default().FindNamed("folder", 16);
	ASSERT_FALSE(themeFile.empty());
	Pixels folder = PixelsOf(platform::IconRenderer::LoadFile(themeFile, 16));
	EXPECT_EQ(IconOf(MakeDesktopEntry("named.desktop", "Icon=folder")), folder);
	EXPECT_EQ(IconOf(MakeDesktopEntry("file-name.desktop", "Icon=folder.png")), folder);
	EXPECT_NE(IconOf(MakeDesktopEntry("plain.desktop", "")), folder);
}


TEST_F(DesktopEntryIconTest, IconKeysThatNameNothingUsableShowTheDesktopEntrysTypeIcon)
{
	Pixels fallback = IconOf(MakeDesktopEntry("plain.desktop", ""));
	std::string fifo = platform::HostPath("/boot/home/icons/pipe");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	// Larger than any icon file has reason to be, and sparse.
	std::string huge = MakeHostFile("huge.png", "");
	ASSERT_EQ(truncate(huge.c_str(), 64 << 20), 0);
	std::string svgNamingAFile = MakeHostFile("refers.svg",
		"<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
		"viewBox='0 0 16 16'><rect width='16' height='16' fill='red'/>"
		"<image width='16' height='16' xlink:href='" + fifo + "'/></svg>");
	std::string relative = std::string("Icon=") + "icons/" + "red.png";
	MakeRedPng("red.png");
	const std::string lines[] = {
		"Icon=",
		"Icon=" + fifo,		// would block the drawing thread for ever
		"Icon=/dev/zero",
		"Icon=" + platform::HostPath("/boot/home/icons"),
		"Icon=" + huge,
		"Icon=" + MakeHostFile("words.png", "not a picture at all"),
		"Icon=" + svgNamingAFile,
		"Icon=/nonexistent/icon.png",
		relative,
		"Icon=../../../usr/share/icons/Adwaita/16x16/places/folder",
		"Icon=no-theme-has-an-icon-called-this",
	};
	int count = 0;
	for (const std::string& line : lines) {
		std::string entry = MakeDesktopEntry("odd" + std::to_string(count++) + ".desktop", line);
		EXPECT_EQ(IconOf(entry), fallback) << line;
	}
	// Not a desktop entry at all, only named like one.
	std::string text = MakeFile("notes.desktop");
	EXPECT_EQ(IconOf(text).size(), size_t(16 * 16 * 4));
}


// An open node stands for its entry: every kind of entry shows the icon it
// shows by its path alone.
TEST_F(TrackerIconTest, ANodeOpenOnTheEntryShowsTheEntrysIcon)
{
	const std::string folder = platform::HostPath("/boot/home/icons");
	const std::string paths[] = {
		MakeFile("drawn", kHalfRedSvg, "text/plain"),
		MakeFile("typed", nullptr, "image/png"),
		MakeFile("notes.txt"),
		MakeFile("odd", nullptr, "x-hollisk/nothing-like-it"),
		MakeFile("broken", "<svg xmlns='http://www.w3.org/2000/svg'", "text/plain"),
		"/boot/home/icons",
	};
	fs::create_symlink("drawn", folder + "/to-drawn");
	MakeFile("photo.png");
	fs::create_symlink("photo.png", folder + "/shortcut");
	fs::create_symlink("gone", folder + "/dangling");
	std::vector<std::string> all(std::begin(paths), std::end(paths));
	for (const char* link : {"/boot/home/icons/to-drawn", "/boot/home/icons/shortcut",
			"/boot/home/icons/dangling", "/boot/home/icons/not-there"})
		all.emplace_back(link);
	for (const std::string& path : all) {
		const BNode node(path.c_str());
		EXPECT_EQ(PixelsOf(GetTrackerIcon(node, path.c_str(), 16), 16), IconOf(path)) << path;
	}
	// A node opened from the entry speaks for it as it was then; one opened
	// another way (here through a second hard link) only while the entry
	// still holds it, so not once the entry is replaced.
	const Pixels drawn = IconOf(paths[0]);
	const std::string secondLink = "/boot/home/icons/drawn-too";
	ASSERT_EQ(link(platform::HostPath(paths[0]).c_str(), platform::HostPath(secondLink).c_str()),
		0);
	const BNode fromEntry(paths[0].c_str());
	const BNode fromElsewhere(secondLink.c_str());
	EXPECT_EQ(PixelsOf(GetTrackerIcon(fromElsewhere, paths[0].c_str(), 16), 16), drawn);
	ASSERT_EQ(rename(platform::HostPath(paths[1]).c_str(), platform::HostPath(paths[0]).c_str()),
		0);
	EXPECT_EQ(PixelsOf(GetTrackerIcon(fromEntry, paths[0].c_str(), 16), 16), drawn);
	EXPECT_EQ(PixelsOf(GetTrackerIcon(fromElsewhere, paths[0].c_str(), 16), 16),
		IconOf(paths[0]));
	EXPECT_NE(IconOf(paths[0]), drawn);
	EXPECT_EQ(GetTrackerIcon(fromEntry, paths[0].c_str(), 0), nullptr);
}
