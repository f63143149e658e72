// NativeWindow: the Qt window showing one BWindow's latest buffer; its input
// goes to the BWindow as messages.
#pragma once

#include <DisplayConnectionPrivate.h>
#include <Messenger.h>

#include <QImage>
#include <QPoint>
#include <QRasterWindow>

class QKeyEvent;
class QMouseEvent;

namespace platform {

class NativeWindow : public QRasterWindow {
public:
	NativeWindow(int64 id, const NativeWindowParams& params, BMessenger target);
	~NativeWindow() override;

	int64 Id() const { return fId; }
	void SetBuffer(const QImage& buffer);
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	const QImage& Buffer() const { return fBuffer; }
	// B_QUIT_REQUESTED to the BWindow, which decides; it destroys this
	// window when it quits.
	void AskToQuit();
	// Another client destroyed the native window: asks to quit as a close
	// does, once however often the server tells of it.
	void DestroyedOutside();

protected:
	void paintEvent(QPaintEvent* event) override;
	void mousePressEvent(QMouseEvent* event) override;
	void mouseReleaseEvent(QMouseEvent* event) override;
	void mouseMoveEvent(QMouseEvent* event) override;
	void wheelEvent(QWheelEvent* event) override;
	void keyPressEvent(QKeyEvent* event) override;
	void keyReleaseEvent(QKeyEvent* event) override;
	void resizeEvent(QResizeEvent* event) override;
	void moveEvent(QMoveEvent* event) override;
	void focusInEvent(QFocusEvent* event) override;
	void focusOutEvent(QFocusEvent* event) override;
	bool event(QEvent* event) override;

private:
	void SendMouse(uint32 what, QMouseEvent* event, int32 clicks);
	void SendKey(uint32 what, QKeyEvent* event);
	void Send(BMessage* message);

	int64 fId;
	BMessenger fTarget;
	uint32 fFlags;
	QImage fBuffer;
	bool fDestroyedOutside = false;
	// Click counting.
	uint64 fLastPressTime = 0;
	Qt::MouseButton fLastPressButton = Qt::NoButton;
	QPointF fLastPressWhere;
	int32 fClicks = 0;
};

// Kit values of Qt's input state.
uint32 ModifiersFor(Qt::KeyboardModifiers modifiers);
uint32 ButtonsFor(Qt::MouseButtons buttons);

}	// namespace platform
