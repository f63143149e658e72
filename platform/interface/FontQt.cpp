#include <Font.h>

#include <FontPrivate.h>
#include <GuiApplication.h>
#include <String.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace platform {

namespace {

constexpr BuiltInFace kFaces[] = {
	{"DejaVu Sans", "Book", "DejaVuSans.ttf", false, false, false},
	{"DejaVu Sans", "Bold", "DejaVuSans-Bold.ttf", true, false, false},
	{"DejaVu Sans", "Oblique", "DejaVuSans-Oblique.ttf", false, true, false},
	{"DejaVu Sans", "Bold Oblique", "DejaVuSans-BoldOblique.ttf", true, true, false},
	{"DejaVu Sans Mono", "Book", "DejaVuSansMono.ttf", false, false, true},
	{"DejaVu Sans Mono", "Bold", "DejaVuSansMono-Bold.ttf", true, false, true},
};
constexpr int32 kFaceCount = int32(sizeof(kFaces) / sizeof(kFaces[0]));
constexpr uint32 kPlainFace = 0;
constexpr uint32 kBoldFace = 1;
constexpr uint32 kFixedFace = 4;

void WarmUpFonts();

// Families as Qt knows them once the files are loaded (they may differ from
// the names we report if a file is missing and Qt substitutes).
std::once_flag sLoadOnce;
// Set once the main thread has measured and drawn with every face; no
// thread measures before.
std::atomic<bool> sFontsReady{false};
std::atomic<bool> sWarnedNoApplication{false};

}	// namespace


int
PixelSize(float size)
{
	return std::max(1, int(std::lround(size)));
}


bool
CanMeasure()
{
	if (sFontsReady.load(std::memory_order_acquire))
		return true;
	if (!sWarnedNoApplication.exchange(true)) {
		fprintf(stderr, "BFont: no QGuiApplication yet; call "
			"platform::EnsureGuiApplication() on the main thread first "
			"(estimating text sizes until then)\n");
	}
	return false;
}


// Code point boundaries of a UTF-8 string, so truncation never splits one.
std::vector<size_t>
CharStarts(const std::string& text)
{
	std::vector<size_t> starts;
	for (size_t i = 0; i < text.size(); i++) {
		if ((uint8(text[i]) & 0xc0) != 0x80)
			starts.push_back(i);
	}
	starts.push_back(text.size());
	return starts;
}


const BuiltInFace*
BuiltInFaces(int32* count)
{
	*count = kFaceCount;
	return kFaces;
}


void
LoadBuiltInFonts()
{
	std::call_once(sLoadOnce, [] {
		for (const BuiltInFace& face : kFaces) {
			std::string path = std::string(HOLLISK_FONT_DIR) + "/" + face.file;
			if (QFontDatabase::addApplicationFont(QString::fromStdString(path)) < 0) {
				fprintf(stderr, "BFont: cannot load %s (install fonts-dejavu-core); "
					"text is measured with a substitute\n", path.c_str());
			}
		}
		WarmUpFonts();
		sFontsReady.store(true, std::memory_order_release);
	});
}


namespace {

QFont
MakeQFont(const BFont& font)
{
	int32 count;
	const BuiltInFace* faces = BuiltInFaces(&count);
	const BuiltInFace& face = faces[font.FamilyAndStyle() % uint32(count)];
	QFont qfont(QString::fromLatin1(face.family));
	qfont.setPixelSize(PixelSize(font.Size()));
	qfont.setWeight(face.bold ? QFont::Bold : QFont::Normal);
	qfont.setItalic(face.italic);
	qfont.setFixedPitch(face.fixed);
	if (face.fixed)
		qfont.setStyleHint(QFont::Monospace);
	// Unhinted outlines give the same fractional advances whatever the
	// host's font configuration says.
	qfont.setHintingPreference(QFont::PreferNoHinting);
	qfont.setKerning(false);
	return qfont;
}

// Qt makes the statics behind text (its font engines' per-thread data among
// them) the first time any thread measures or draws, and they are destroyed
// at exit in the reverse order they were made. Making them here, on the
// main thread, before any other thread can measure, lets the process's exit
// wait for every thread while they still exist.
void
WarmUpFonts()
{
	QImage image(32, 16, QImage::Format_ARGB32_Premultiplied);
	image.fill(Qt::white);
	QPainter painter(&image);
	for (uint32 face = 0; face < uint32(kFaceCount); face++) {
		BFont kitFont;
		kitFont.SetFamilyAndStyle(face);
		QFont font = MakeQFont(kitFont);
		(void)QFontMetricsF(font).horizontalAdvance(QStringLiteral("Hollisk"));
		painter.setFont(font);
		painter.drawText(QPointF(0, 12), QStringLiteral("Hollisk"));
	}
}

}	// namespace


QFont
QFontFor(const BFont& font)
{
	// Per thread: QFont shares its engine data, and every draw asks.
	thread_local std::map<std::pair<uint32, int>, QFont> cache;
	auto key = std::make_pair(font.FamilyAndStyle(), PixelSize(font.Size()));
	auto found = cache.find(key);
	if (found == cache.end())
		found = cache.emplace(key, MakeQFont(font)).first;
	return found->second;
}


const QFontMetricsF&
MetricsFor(const BFont& font)
{
	thread_local std::map<std::pair<uint32, int>, std::unique_ptr<QFontMetricsF>> cache;
	auto key = std::make_pair(font.FamilyAndStyle(), PixelSize(font.Size()));
	auto found = cache.find(key);
	if (found == cache.end()) {
		found = cache.emplace(key, std::make_unique<QFontMetricsF>(MakeQFont(font))).first;
	}
	return *found->second;
}

}	// namespace platform


using platform::kBoldFace;
using platform::kFixedFace;
using platform::kPlainFace;


struct BFontAccess {
	static BFont Make(uint32 face, float size)
	{
		BFont font;
		font.fFamilyStyle = face;
		font.fSize = size;
		return font;
	}
};

namespace {

const BFont sPlainFont = BFontAccess::Make(kPlainFace, 12.0f);
const BFont sBoldFont = BFontAccess::Make(kBoldFace, 12.0f);
const BFont sFixedFont = BFontAccess::Make(kFixedFace, 12.0f);

}	// namespace

const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;
const BFont* be_fixed_font = &sFixedFont;


BFont::BFont()
	:
	fFamilyStyle(kPlainFace),
	fSize(12.0f)
{
}


BFont::BFont(const BFont& font) = default;


BFont::BFont(const BFont* font)
	:
	BFont(font != nullptr ? *font : sPlainFont)
{
}


BFont&
BFont::operator=(const BFont& font) = default;


bool
BFont::operator==(const BFont& font) const
{
	return fFamilyStyle == font.fFamilyStyle && fSize == font.fSize
		&& fShear == font.fShear && fRotation == font.fRotation
		&& fSpacing == font.fSpacing && fFlags == font.fFlags;
}


status_t
BFont::SetFamilyAndStyle(const font_family family, const font_style style)
{
	int32 count;
	const platform::BuiltInFace* faces = platform::BuiltInFaces(&count);
	const char* currentFamily = faces[fFamilyStyle].family;
	for (int32 i = 0; i < count; i++) {
		bool familyMatches = family == nullptr
			? strcmp(faces[i].family, currentFamily) == 0
			: strcmp(faces[i].family, family) == 0;
		bool styleMatches = style == nullptr
			? !faces[i].bold && !faces[i].italic
			: strcmp(faces[i].style, style) == 0;
		if (familyMatches && styleMatches) {
			fFamilyStyle = uint32(i);
			return B_OK;
		}
	}
	return B_NAME_NOT_FOUND;
}


void
BFont::SetFamilyAndStyle(uint32 code)
{
	int32 count;
	platform::BuiltInFaces(&count);
	if (code < uint32(count))
		fFamilyStyle = code;
}


status_t
BFont::SetFamilyAndFace(const font_family family, uint16 face)
{
	int32 count;
	const platform::BuiltInFace* faces = platform::BuiltInFaces(&count);
	const char* wanted = family != nullptr ? family : faces[fFamilyStyle].family;
	bool bold = (face & B_BOLD_FACE) != 0;
	bool italic = (face & B_ITALIC_FACE) != 0;
	for (int32 i = 0; i < count; i++) {
		if (strcmp(faces[i].family, wanted) == 0 && faces[i].bold == bold
			&& faces[i].italic == italic) {
			fFamilyStyle = uint32(i);
			return B_OK;
		}
	}
	return B_NAME_NOT_FOUND;
}


void
BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	int32 count;
	const platform::BuiltInFace* faces = platform::BuiltInFaces(&count);
	if (family != nullptr)
		snprintf(*family, sizeof(font_family), "%s", faces[fFamilyStyle].family);
	if (style != nullptr)
		snprintf(*style, sizeof(font_style), "%s", faces[fFamilyStyle].style);
}


uint32
BFont::FamilyAndStyle() const
{
	return fFamilyStyle;
}


void
BFont::SetSize(float size)
{
	if (size > 0 && std::isfinite(size))
		fSize = std::min(size, 10000.0f);
}


void
BFont::SetFace(uint16 face)
{
	// Failing keeps the current face, as for an unknown family.
	(void)SetFamilyAndFace(nullptr, face);
}


uint16
BFont::Face() const
{
	int32 count;
	const platform::BuiltInFace& face = platform::BuiltInFaces(&count)[fFamilyStyle];
	uint16 result = 0;
	if (face.bold)
		result |= B_BOLD_FACE;
	if (face.italic)
		result |= B_ITALIC_FACE;
	return result != 0 ? result : uint16(B_REGULAR_FACE);
}


bool
BFont::IsFixed() const
{
	int32 count;
	return platform::BuiltInFaces(&count)[fFamilyStyle].fixed;
}


void
BFont::GetHeight(font_height* height) const
{
	if (height == nullptr)
		return;
	if (!platform::CanMeasure()) {
		height->ascent = std::ceil(fSize * 0.93f);
		height->descent = std::ceil(fSize * 0.24f);
		height->leading = 0;
		return;
	}
	const QFontMetricsF& metrics = platform::MetricsFor(*this);
	height->ascent = float(metrics.ascent());
	height->descent = float(metrics.descent());
	height->leading = float(metrics.leading());
}


float
BFont::StringWidth(const char* string) const
{
	if (string == nullptr)
		return 0;
	return StringWidth(string, int32(strlen(string)));
}


float
BFont::StringWidth(const char* string, int32 length) const
{
	if (string == nullptr || length <= 0)
		return 0;
	size_t size = strnlen(string, size_t(length));
	if (!platform::CanMeasure()) {
		size_t chars = 0;
		for (size_t i = 0; i < size; i++)
			chars += (uint8(string[i]) & 0xc0) != 0x80;
		return float(chars) * fSize * 0.6f;
	}
	// Shaping costs microseconds and lists measure the same labels on every
	// draw: remember recent widths per thread, forgetting all now and then.
	struct Key {
		uint32 face;
		int pixels;
		std::string text;
		bool operator==(const Key& other) const
		{
			return face == other.face && pixels == other.pixels && text == other.text;
		}
	};
	struct KeyHash {
		size_t operator()(const Key& key) const
		{
			return std::hash<std::string>()(key.text) ^ (size_t(key.face) << 20)
				^ size_t(key.pixels);
		}
	};
	constexpr size_t kRememberedWidths = 4096;
	thread_local std::unordered_map<Key, float, KeyHash> widths;
	Key key{fFamilyStyle, platform::PixelSize(fSize), std::string(string, size)};
	auto found = widths.find(key);
	if (found != widths.end())
		return found->second;
	float width = float(platform::MetricsFor(*this).horizontalAdvance(
		QString::fromUtf8(string, qsizetype(size))));
	if (widths.size() >= kRememberedWidths)
		widths.clear();
	widths.emplace(std::move(key), width);
	return width;
}


void
BFont::GetStringWidths(const char* strings[], const int32 lengths[], int32 count,
	float widths[]) const
{
	for (int32 i = 0; i < count; i++)
		widths[i] = StringWidth(strings[i], lengths[i]);
}


void
BFont::TruncateString(BString* string, uint32 mode, float width) const
{
	if (string == nullptr)
		return;
	std::string text(string->String());
	if (StringWidth(text.c_str()) <= width)
		return;
	static const std::string kEllipsis = "\xe2\x80\xa6";
	std::vector<size_t> starts = platform::CharStarts(text);
	size_t chars = starts.size() - 1;

	// The text with `keep` characters left around the ellipsis.
	auto shortened = [&](size_t keep) {
		switch (mode) {
			case B_TRUNCATE_BEGINNING:
				return kEllipsis + text.substr(starts[chars - keep]);
			case B_TRUNCATE_MIDDLE:
			case B_TRUNCATE_SMART: {
				size_t head = (keep + 1) / 2;
				size_t tail = keep - head;
				return text.substr(0, starts[head]) + kEllipsis
					+ text.substr(starts[chars - tail]);
			}
			case B_TRUNCATE_END:
			default:
				return text.substr(0, starts[keep]) + kEllipsis;
		}
	};

	// Widths grow with the characters kept: the longest that fits.
	size_t low = 0;
	size_t high = chars;
	while (low < high) {
		size_t middle = (low + high + 1) / 2;
		if (StringWidth(shortened(middle).c_str()) <= width)
			low = middle;
		else
			high = middle - 1;
	}
	std::string result = shortened(low);
	if (StringWidth(result.c_str()) > width)
		result.clear();
	string->SetTo(result.c_str());
}


void
BFont::PrintToStream() const
{
	font_family family;
	font_style style;
	GetFamilyAndStyle(&family, &style);
	printf("BFont(family: \"%s\", style: \"%s\", size: %.1f)\n", family, style, fSize);
}
