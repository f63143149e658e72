// The contents of an alert: the stripe with the icon of the alert's kind,
// the text wrapped to the width, and the buttons right-aligned below.
#pragma once

#include <Alert.h>
#include <String.h>
#include <View.h>

#include <vector>

namespace platform {

class AlertButton;

class AlertView : public BView {
public:
	AlertView(BRect frame, const char* text, alert_type type);
	~AlertView() override;

	// Lays out the text for width and adds the buttons; returns the height
	// that everything needs.
	float Build(const char* const labels[3], button_width widthMode,
		button_spacing spacing, float width);

	const char* Text() const { return fText.String(); }
	const std::vector<BString>& Lines() const { return fLines; }
	AlertButton* ButtonAt(int32 index) const;
	int32 CountButtons() const { return int32(fButtons.size()); }
	void ButtonPressed(int32 index);

	void Draw(BRect updateRect) override;

	// Text lines of at most width pixels in the plain font: breaks at blanks
	// and newlines, a word longer than the width on a line of its own, cut.
	static std::vector<BString> Wrap(const char* text, float width);

	static constexpr float kMargin = 12.0f;
	static constexpr float kIconSize = 32.0f;

private:
	void DrawIcon(BRect frame);
	float TextLeft() const;

	BString fText;
	alert_type fType;
	std::vector<BString> fLines;
	std::vector<AlertButton*> fButtons;	// children
};

}	// namespace platform
