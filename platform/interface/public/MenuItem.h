// BMenuItem: one entry of a menu: a label (or a submenu), a message sent to
// its target when the user chooses it, an optional shortcut, and the marked
// and enabled states. Subclasses that show more than a label override
// GetContentSize and DrawContent: the menu lays the item out from its
// content size and, before DrawContent, places its pen at the content's
// left top.
#pragma once

#include <Invoker.h>
#include <Rect.h>
#include <String.h>

#include <memory>

class BMenu;
class BMessage;

class BMenuItem : public BInvoker {
public:
	// Takes the message.
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	// Takes the submenu; the item's label is the submenu's name.
	explicit BMenuItem(BMenu* submenu, BMessage* message = nullptr);
	~BMenuItem() override;

	virtual void SetLabel(const char* label);
	virtual void SetEnabled(bool enabled);
	virtual void SetMarked(bool marked);
	virtual void SetTrigger(char trigger);
	virtual void SetShortcut(char shortcut, uint32 modifiers);

	const char* Label() const { return fLabel.String(); }
	// Disabled too when its menu is disabled.
	bool IsEnabled() const;
	bool IsMarked() const { return fMarked; }
	char Trigger() const { return fTrigger; }
	char Shortcut(uint32* modifiers = nullptr) const;

	BMenu* Submenu() const { return fSubmenu.get(); }
	BMenu* Menu() const { return fMenu; }
	// In the menu's coordinates.
	BRect Frame() const { return fFrame; }

	// Sends message (the item's own when null) with "when", "source" and
	// "index" (the item's place in its menu) added.
	status_t Invoke(BMessage* message = nullptr) override;

	// Content: what the menu lays out and what DrawContent fills.
	virtual void GetContentSize(float* width, float* height);
	virtual void TruncateLabel(float maxWidth, char* newLabel);
	virtual void DrawContent();
	// Background, mark, content, shortcut and submenu arrow.
	virtual void Draw();
	virtual void Highlight(bool highlight);
	bool IsSelected() const { return fSelected; }
	// Where the menu puts the pen for DrawContent (the menu's coordinates).
	BPoint ContentLocation() const;

private:
	friend class BMenu;

	BString fLabel;
	std::unique_ptr<BMenu> fSubmenu;
	BMenu* fMenu = nullptr;
	BRect fFrame;
	char fShortcut;
	uint32 fModifiers;
	char fTrigger = 0;
	bool fEnabled = true;
	bool fMarked = false;
	bool fSelected = false;
};
