// The push button of an alert: a label in a rounded frame, pressed by a
// click inside it (down and up); the default button has a heavier frame.
#pragma once

#include <String.h>
#include <View.h>

namespace platform {

class AlertButton : public BView {
public:
	AlertButton(BRect frame, const char* label, int32 index, bool isDefault);
	~AlertButton() override;

	const char* Label() const { return fLabel.String(); }
	int32 Index() const { return fIndex; }
	bool IsDefault() const { return fDefault; }

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;

	// Width a label needs at the usual size: its text plus room around it.
	static float LabelWidth(const char* label);

private:
	BString fLabel;
	int32 fIndex;
	bool fDefault;
	bool fPressed = false;
	bool fInside = false;
};

}	// namespace platform
