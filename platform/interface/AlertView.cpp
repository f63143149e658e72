#include <AlertView.h>

#include <AlertButton.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

constexpr float kStripeWidth = 30.0f;
constexpr float kIconLeft = 18.0f;
constexpr float kButtonGap = 10.0f;
constexpr float kUsualButtonWidth = 75.0f;
// B_OFFSET_SPACING keeps the first button this far from the others.
constexpr float kOffsetGap = 30.0f;

float
LineHeight()
{
	font_height fh;
	be_plain_font->GetHeight(&fh);
	return std::ceil(fh.ascent + fh.descent + fh.leading);
}


// Bytes of the UTF-8 character that starts at text.
int32
CharLength(const char* text)
{
	unsigned char c = static_cast<unsigned char>(*text);
	int32 length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
	for (int32 i = 1; i < length; i++) {
		if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
			return i;
	}
	return length;
}

}	// namespace


AlertView::AlertView(BRect frame, const char* text, alert_type type)
	:
	BView(frame, "alert", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
	fText(text),
	fType(type)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}


AlertView::~AlertView()
{
}


float
AlertView::TextLeft() const
{
	return fType == B_EMPTY_ALERT ? kMargin : kIconLeft + kIconSize + kMargin;
}


std::vector<BString>
AlertView::Wrap(const char* text, float width)
{
	std::vector<BString> lines;
	if (text == nullptr)
		return lines;
	const BFont* font = be_plain_font;
	width = std::max(width, 1.0f);
	std::string line;
	auto fits = [&](const std::string& candidate) {
		return font->StringWidth(candidate.c_str()) <= width;
	};
	auto flush = [&]() {
		lines.push_back(BString(line.c_str()));
		line.clear();
	};

	const char* p = text;
	while (true) {
		const char* wordEnd = p + strcspn(p, " \n");
		std::string word(p, wordEnd);
		if (!word.empty()) {
			std::string joined = line.empty() ? word : line + " " + word;
			if (fits(joined)) {
				line = joined;
			} else {
				if (!line.empty())
					flush();
				// A word wider than the line goes over several lines.
				while (!fits(word)) {
					size_t cut = 0;
					while (cut < word.size()) {
						size_t next = cut + CharLength(word.c_str() + cut);
						if (!fits(word.substr(0, next)))
							break;
						cut = next;
					}
					if (cut == 0)
						cut = CharLength(word.c_str());
					line = word.substr(0, cut);
					flush();
					word.erase(0, cut);
				}
				line = word;
			}
		}
		if (*wordEnd == '\0')
			break;
		if (*wordEnd == '\n')
			flush();
		p = wordEnd + 1;
	}
	if (!line.empty() || lines.empty())
		flush();
	return lines;
}


float
AlertView::Build(const char* const labels[3], button_width widthMode,
	button_spacing spacing, float width)
{
	float textLeft = TextLeft();
	fLines = Wrap(fText.String(), width - textLeft - kMargin);
	float textBottom = kMargin + fLines.size() * LineHeight();
	float contentBottom = std::max(textBottom,
		fType == B_EMPTY_ALERT ? 0.0f : kMargin + kIconSize);

	font_height fh;
	be_plain_font->GetHeight(&fh);
	float buttonHeight = std::ceil(fh.ascent + fh.descent + fh.leading) + 10;

	int32 count = 0;
	float widest = 0;
	for (int32 i = 0; i < 3 && labels[i] != nullptr; i++) {
		count++;
		widest = std::max(widest, AlertButton::LabelWidth(labels[i]));
	}
	std::vector<float> widths;
	for (int32 i = 0; i < count; i++) {
		float labelWidth = AlertButton::LabelWidth(labels[i]);
		switch (widthMode) {
			case B_WIDTH_FROM_WIDEST:
				widths.push_back(widest);
				break;
			case B_WIDTH_FROM_LABEL:
				widths.push_back(labelWidth);
				break;
			case B_WIDTH_AS_USUAL:
			default:
				widths.push_back(std::max(kUsualButtonWidth, labelWidth));
		}
	}

	float top = contentBottom + kMargin;
	float right = width - 1 - kMargin;
	for (int32 i = count - 1; i >= 0; i--) {
		BRect frame(right - widths[i] + 1, top, right, top + buttonHeight - 1);
		if (i == 0 && count > 1 && spacing == B_OFFSET_SPACING)
			frame.OffsetTo(std::min(frame.left - kOffsetGap, textLeft), top);
		auto* button = new AlertButton(frame, labels[i], i, i == count - 1);
		fButtons.insert(fButtons.begin(), button);
		AddChild(button);
		right = frame.left - kButtonGap;
	}
	return top + buttonHeight + kMargin - 1;
}


AlertButton*
AlertView::ButtonAt(int32 index) const
{
	if (index < 0 || index >= CountButtons())
		return nullptr;
	return fButtons[index];
}


void
AlertView::ButtonPressed(int32 index)
{
	if (BAlert* alert = dynamic_cast<BAlert*>(Window()))
		alert->Press(index);
}


void
AlertView::Draw(BRect)
{
	BRect bounds = Bounds();
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	if (fType != B_EMPTY_ALERT) {
		SetHighColor(tint_color(panel, B_DARKEN_1_TINT));
		FillRect(BRect(bounds.left, bounds.top, bounds.left + kStripeWidth - 1, bounds.bottom));
		DrawIcon(BRect(kIconLeft, kMargin, kIconLeft + kIconSize - 1,
			kMargin + kIconSize - 1));
	}
	font_height fh;
	GetFontHeight(&fh);
	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
	SetDrawingMode(B_OP_OVER);
	float baseline = kMargin + std::round(fh.ascent);
	for (const BString& line : fLines) {
		DrawString(line.String(), BPoint(TextLeft(), baseline));
		baseline += LineHeight();
	}
	SetDrawingMode(B_OP_COPY);
}


void
AlertView::DrawIcon(BRect frame)
{
	float l = frame.left, t = frame.top, r = frame.right, b = frame.bottom;
	float cx = std::floor((l + r) / 2);
	rgb_color white = {255, 255, 255, 255};
	rgb_color black = {0, 0, 0, 255};
	switch (fType) {
		case B_STOP_ALERT: {
			// A stop sign: a red octagon with a white rim and a white bar.
			float c = 9;
			BPoint octagon[8] = {BPoint(l + c, t), BPoint(r - c, t), BPoint(r, t + c),
				BPoint(r, b - c), BPoint(r - c, b), BPoint(l + c, b), BPoint(l, b - c),
				BPoint(l, t + c)};
			SetHighColor(white);
			FillPolygon(octagon, 8);
			BPoint inner[8];
			float d = 2;
			float ic = c - 1;
			inner[0] = BPoint(l + d + ic, t + d);
			inner[1] = BPoint(r - d - ic, t + d);
			inner[2] = BPoint(r - d, t + d + ic);
			inner[3] = BPoint(r - d, b - d - ic);
			inner[4] = BPoint(r - d - ic, b - d);
			inner[5] = BPoint(l + d + ic, b - d);
			inner[6] = BPoint(l + d, b - d - ic);
			inner[7] = BPoint(l + d, t + d + ic);
			SetHighColor(200, 20, 20);
			FillPolygon(inner, 8);
			SetHighColor(white);
			FillRect(BRect(l + 7, t + 13, r - 7, b - 13));
			break;
		}
		case B_WARNING_ALERT:
			SetHighColor(255, 203, 0);
			FillTriangle(BPoint(cx, t), BPoint(r, b), BPoint(l, b));
			SetHighColor(black);
			StrokeTriangle(BPoint(cx, t), BPoint(r, b), BPoint(l, b));
			FillRect(BRect(cx - 1, t + 10, cx + 1, b - 10));
			FillRect(BRect(cx - 1, b - 6, cx + 1, b - 4));
			break;
		case B_INFO_ALERT:
			SetHighColor(40, 90, 200);
			FillEllipse(frame);
			SetHighColor(white);
			FillRect(BRect(cx - 2, t + 13, cx + 2, b - 6));
			FillRect(BRect(cx - 2, t + 6, cx + 2, t + 10));
			break;
		case B_IDEA_ALERT:
			SetHighColor(255, 230, 60);
			FillEllipse(BRect(l + 4, t, r - 4, b - 8));
			SetHighColor(black);
			StrokeEllipse(BRect(l + 4, t, r - 4, b - 8));
			SetHighColor(120, 120, 120);
			FillRect(BRect(cx - 5, b - 7, cx + 5, b));
			break;
		case B_EMPTY_ALERT:
			break;
	}
}

}	// namespace platform
