#include <NativeWindowQt.h>

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <InterfacePrivate.h>
#include <Message.h>
#include <MessageGeometry.h>
#include <OS.h>
#include <Window.h>

#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace platform {

namespace {

// Presses this close together (logical pixels) may make a double click.
constexpr qreal kClickSlop = 4;


Qt::WindowFlags
QtFlagsFor(const NativeWindowParams& params)
{
	Qt::WindowFlags flags;
	switch (params.kind) {
		case WindowKind::kPopUp:
			flags = Qt::Popup | Qt::FramelessWindowHint;
			break;
		case WindowKind::kDialog:
			flags = Qt::Dialog;
			break;
		case WindowKind::kPlain:
			flags = Qt::Window | Qt::FramelessWindowHint;
			break;
		case WindowKind::kNormal:
		default:
			flags = Qt::Window;
			break;
	}
	if (params.kind == WindowKind::kNormal || params.kind == WindowKind::kDialog) {
		flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
			| Qt::WindowMinimizeButtonHint;
		if ((params.flags & B_NOT_CLOSABLE) == 0)
			flags |= Qt::WindowCloseButtonHint;
		if ((params.flags & (B_NOT_ZOOMABLE | B_NOT_RESIZABLE)) == 0)
			flags |= Qt::WindowMaximizeButtonHint;
	}
	if ((params.flags & B_AVOID_FOCUS) != 0)
		flags |= Qt::WindowDoesNotAcceptFocus;
	return flags;
}


// Bytes and "key" for the keys that are not text.
struct SpecialKey {
	int qtKey;
	char byte;
	int32 key;		// 0: the host's scan code
};

constexpr SpecialKey kSpecialKeys[] = {
	{Qt::Key_Return, B_ENTER, 0}, {Qt::Key_Enter, B_ENTER, 0},
	{Qt::Key_Backspace, B_BACKSPACE, 0}, {Qt::Key_Tab, B_TAB, 0},
	{Qt::Key_Backtab, B_TAB, 0}, {Qt::Key_Escape, B_ESCAPE, 0},
	{Qt::Key_Left, B_LEFT_ARROW, 0}, {Qt::Key_Right, B_RIGHT_ARROW, 0},
	{Qt::Key_Up, B_UP_ARROW, 0}, {Qt::Key_Down, B_DOWN_ARROW, 0},
	{Qt::Key_Insert, B_INSERT, 0}, {Qt::Key_Delete, B_DELETE, 0},
	{Qt::Key_Home, B_HOME, 0}, {Qt::Key_End, B_END, 0},
	{Qt::Key_PageUp, B_PAGE_UP, 0}, {Qt::Key_PageDown, B_PAGE_DOWN, 0},
	{Qt::Key_Space, B_SPACE, 0},
	{Qt::Key_F1, B_FUNCTION_KEY, B_F1_KEY}, {Qt::Key_F2, B_FUNCTION_KEY, B_F2_KEY},
	{Qt::Key_F3, B_FUNCTION_KEY, B_F3_KEY}, {Qt::Key_F4, B_FUNCTION_KEY, B_F4_KEY},
	{Qt::Key_F5, B_FUNCTION_KEY, B_F5_KEY}, {Qt::Key_F6, B_FUNCTION_KEY, B_F6_KEY},
	{Qt::Key_F7, B_FUNCTION_KEY, B_F7_KEY}, {Qt::Key_F8, B_FUNCTION_KEY, B_F8_KEY},
	{Qt::Key_F9, B_FUNCTION_KEY, B_F9_KEY}, {Qt::Key_F10, B_FUNCTION_KEY, B_F10_KEY},
	{Qt::Key_F11, B_FUNCTION_KEY, B_F11_KEY}, {Qt::Key_F12, B_FUNCTION_KEY, B_F12_KEY},
	{Qt::Key_Print, B_FUNCTION_KEY, B_PRINT_KEY},
	{Qt::Key_ScrollLock, B_FUNCTION_KEY, B_SCROLL_KEY},
	{Qt::Key_Pause, B_FUNCTION_KEY, B_PAUSE_KEY},
};

}	// namespace


uint32
ModifiersFor(Qt::KeyboardModifiers modifiers)
{
	uint32 result = 0;
	if (modifiers & Qt::ShiftModifier)
		result |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
	// Control is the shortcut key on this host, so it also counts as the
	// platform's command key.
	if (modifiers & Qt::ControlModifier)
		result |= B_CONTROL_KEY | B_LEFT_CONTROL_KEY | B_COMMAND_KEY | B_LEFT_COMMAND_KEY;
	if (modifiers & Qt::AltModifier)
		result |= B_OPTION_KEY | B_LEFT_OPTION_KEY;
	if (modifiers & Qt::MetaModifier)
		result |= B_MENU_KEY;
	return result;
}


uint32
ButtonsFor(Qt::MouseButtons buttons)
{
	uint32 result = 0;
	if (buttons & Qt::LeftButton)
		result |= B_PRIMARY_MOUSE_BUTTON;
	if (buttons & Qt::RightButton)
		result |= B_SECONDARY_MOUSE_BUTTON;
	if (buttons & Qt::MiddleButton)
		result |= B_TERTIARY_MOUSE_BUTTON;
	return result;
}


NativeWindow::NativeWindow(int64 id, const NativeWindowParams& params, BMessenger target)
	:
	fId(id),
	fTarget(target),
	fFlags(params.flags)
{
	setFlags(QtFlagsFor(params));
	setTitle(QString::fromStdString(params.title));
	setGeometry(int(std::lround(params.frame.left)), int(std::lround(params.frame.top)),
		params.frame.IntegerWidth() + 1, params.frame.IntegerHeight() + 1);
	SetSizeLimits(params.minWidth, params.maxWidth, params.minHeight, params.maxHeight);
}


NativeWindow::~NativeWindow()
{
	ForgetPointerState(fId);
}


void
NativeWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	if ((fFlags & B_NOT_RESIZABLE) != 0) {
		setMinimumSize(size());
		setMaximumSize(size());
		return;
	}
	auto pixels = [](float value) { return int(std::min(value + 1, 16777215.0f)); };
	QSize minimum(pixels(minWidth), pixels(minHeight));
	QSize maximum(pixels(maxWidth), pixels(maxHeight));
	if ((fFlags & B_NOT_H_RESIZABLE) != 0) {
		minimum.setWidth(width());
		maximum.setWidth(width());
	}
	if ((fFlags & B_NOT_V_RESIZABLE) != 0) {
		minimum.setHeight(height());
		maximum.setHeight(height());
	}
	setMinimumSize(minimum);
	setMaximumSize(maximum);
}


void
NativeWindow::SetBuffer(const QImage& buffer)
{
	fBuffer = buffer;
	update();
}


void
NativeWindow::paintEvent(QPaintEvent*)
{
	QPainter painter(this);
	if (fBuffer.isNull()) {
		painter.fillRect(QRect(QPoint(0, 0), size()), Qt::white);
		return;
	}
	painter.drawImage(QPointF(0, 0), fBuffer);
	// The window may already be larger than the last buffer.
	QSizeF shown = fBuffer.deviceIndependentSize();
	if (shown.width() < width())
		painter.fillRect(QRectF(shown.width(), 0, width() - shown.width(), height()), Qt::white);
	if (shown.height() < height())
		painter.fillRect(QRectF(0, shown.height(), width(), height() - shown.height()), Qt::white);
}


void
NativeWindow::Send(BMessage* message)
{
	// A window that is gone just makes this fail.
	(void)fTarget.SendMessage(message);
}


void
NativeWindow::SendMouse(uint32 what, QMouseEvent* event, int32 clicks)
{
	SetCurrentModifiers(ModifiersFor(event->modifiers()));
	BMessage message(what);
	message.AddInt64("when", system_time());
	QPointF where = event->position();
	BPoint point(float(where.x()), float(where.y()));
	SetPointerState(fId, point, ButtonsFor(event->buttons()));
	(void)AddPoint(&message, "where", point);
	(void)AddPoint(&message, "be:view_where", point);
	message.AddInt32("buttons", int32(ButtonsFor(event->buttons())));
	message.AddInt32("modifiers", int32(ModifiersFor(event->modifiers())));
	if (what == B_MOUSE_DOWN)
		message.AddInt32("clicks", clicks);
	Send(&message);
}


void
NativeWindow::mousePressEvent(QMouseEvent* event)
{
	uint64 now = event->timestamp();
	QPointF where = event->position();
	bool again = event->button() == fLastPressButton
		&& now - fLastPressTime <= uint64(kDoubleClickInterval / 1000)
		&& std::abs(where.x() - fLastPressWhere.x()) <= kClickSlop
		&& std::abs(where.y() - fLastPressWhere.y()) <= kClickSlop;
	fClicks = again ? fClicks + 1 : 1;
	fLastPressTime = now;
	fLastPressButton = event->button();
	fLastPressWhere = where;
	SendMouse(B_MOUSE_DOWN, event, fClicks);
}


void
NativeWindow::mouseReleaseEvent(QMouseEvent* event)
{
	SendMouse(B_MOUSE_UP, event, 0);
}


void
NativeWindow::mouseMoveEvent(QMouseEvent* event)
{
	SendMouse(B_MOUSE_MOVED, event, 0);
}


void
NativeWindow::wheelEvent(QWheelEvent* event)
{
	SetCurrentModifiers(ModifiersFor(event->modifiers()));
	BMessage message(B_MOUSE_WHEEL_CHANGED);
	message.AddInt64("when", system_time());
	// One notch is 120 eighths of a degree; positive scrolls down or right.
	QPoint angle = event->angleDelta();
	message.AddFloat("be:wheel_delta_x", float(-angle.x()) / 120.0f);
	message.AddFloat("be:wheel_delta_y", float(-angle.y()) / 120.0f);
	QPointF where = event->position();
	(void)AddPoint(&message, "where", BPoint(float(where.x()), float(where.y())));
	Send(&message);
}


void
NativeWindow::SendKey(uint32 what, QKeyEvent* event)
{
	uint32 modifiers = ModifiersFor(event->modifiers());
	SetCurrentModifiers(modifiers);
	std::string bytes;
	int32 key = int32(event->nativeScanCode());
	for (const SpecialKey& special : kSpecialKeys) {
		if (special.qtKey == event->key()) {
			bytes.assign(1, special.byte);
			if (special.key != 0)
				key = special.key;
			break;
		}
	}
	if (bytes.empty())
		bytes = event->text().toStdString();
	if (bytes.empty())
		return;		// a modifier on its own
	int32 rawChar = uint8(bytes[0]);
	if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
		rawChar = 'a' + (event->key() - Qt::Key_A);

	BMessage message(what);
	message.AddInt64("when", system_time());
	message.AddString("bytes", bytes.c_str());
	for (char byte : bytes)
		message.AddInt8("byte", int8(byte));
	message.AddInt32("key", key);
	message.AddInt32("modifiers", int32(modifiers));
	message.AddInt32("raw_char", rawChar);
	if (event->isAutoRepeat())
		message.AddInt32("be:key_repeat", 1);
	Send(&message);
}


void
NativeWindow::keyPressEvent(QKeyEvent* event)
{
	SendKey(B_KEY_DOWN, event);
}


void
NativeWindow::keyReleaseEvent(QKeyEvent* event)
{
	if (!event->isAutoRepeat())
		SendKey(B_KEY_UP, event);
}


void
NativeWindow::resizeEvent(QResizeEvent*)
{
	BMessage message(B_WINDOW_RESIZED);
	message.AddInt64("when", system_time());
	message.AddFloat("width", float(width() - 1));
	message.AddFloat("height", float(height() - 1));
	Send(&message);
}


void
NativeWindow::moveEvent(QMoveEvent*)
{
	BMessage message(B_WINDOW_MOVED);
	message.AddInt64("when", system_time());
	(void)AddPoint(&message, "where", BPoint(float(x()), float(y())));
	Send(&message);
}


void
NativeWindow::focusInEvent(QFocusEvent*)
{
	BMessage message(B_WINDOW_ACTIVATED);
	message.AddBool("active", true);
	Send(&message);
}


void
NativeWindow::focusOutEvent(QFocusEvent*)
{
	BMessage message(B_WINDOW_ACTIVATED);
	message.AddBool("active", false);
	Send(&message);
}


bool
NativeWindow::event(QEvent* event)
{
	if (event->type() == QEvent::Close) {
		event->ignore();
		AskToQuit();
		return true;
	}
	return QRasterWindow::event(event);
}


void
NativeWindow::AskToQuit()
{
	BMessage message(B_QUIT_REQUESTED);
	Send(&message);
}


void
NativeWindow::DestroyedOutside()
{
	if (fDestroyedOutside)
		return;
	fDestroyedOutside = true;
	AskToQuit();
}

}	// namespace platform
