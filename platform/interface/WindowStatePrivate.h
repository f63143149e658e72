// A window's private state, and what views and the display side may reach.
#pragma once

#include <Messenger.h>
#include <Point.h>
#include <Rect.h>
#include <Window.h>
#include <WindowPrivate.h>

#include <QImage>
#include <QPainter>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class BView;

namespace platform {

// Posts B_PULSE to a window at its pulse rate, from a thread of its own.
class PulseTimer {
public:
	PulseTimer() = default;
	~PulseTimer();
	PulseTimer(const PulseTimer&) = delete;
	PulseTimer& operator=(const PulseTimer&) = delete;

	// Restarts with the new rate; rate <= 0 stops.
	void Start(BMessenger target, bigtime_t rate);
	void Stop();

private:
	void Run(BMessenger target, bigtime_t rate);

	std::mutex fLock;
	std::condition_variable fChanged;
	bool fStopping = false;
	bigtime_t fRate = 0;
	std::thread fThread;
};


struct WindowState {
	std::string title;
	BRect frame;				// content area, screen coordinates
	int32 hideCount = 1;		// windows start hidden
	bool running = false;
	bool active = false;
	WindowKind kind = WindowKind::kNormal;
	int64 id = 0;
	float minWidth = 0, maxWidth = 32768, minHeight = 0, maxHeight = 32768;

	// Input.
	BView* focus = nullptr;
	BView* mouseView = nullptr;		// gets moves and the up while buttons are held
	BView* lastMovedView = nullptr;	// under the pointer at the last move
	BPoint mouseWhere;				// window coordinates
	uint32 mouseButtons = 0;

	// Pulse.
	bigtime_t pulseRate = 500000;
	PulseTimer pulse;

	// Drawing.
	BRect invalid;					// window coordinates; invalid: nothing to draw
	bool wakePosted = false;		// a B_INVALIDATE is on its way
	int32 updatesDisabled = 0;
	QImage buffer;					// at the device pixel ratio
	float pixelRatio = 1;
	QPainter* passPainter = nullptr;	// while a drawing pass runs
	bool bufferChanged = false;			// drawn outside Draw, not yet presented
	int64 drawCount = 0;
	bool created = false;				// the display server knows the window
};

}	// namespace platform


struct BWindowAccess {
	static platform::WindowState& State(const BWindow* window) { return *window->fState; }
	static BView* TopView(const BWindow* window) { return window->fTopView; }
	static void ViewDetaching(BWindow* window, BView* view) { window->ViewDetaching(view); }
	static void InvalidateWindowRect(BWindow* window, BRect rect)
	{
		window->InvalidateWindowRect(rect);
	}
	static void PulseNeedChanged(BWindow* window) { window->StartPulse(); }
	static void Draw(BWindow* window) { window->DrawInvalid(); }
	static void Present(BWindow* window) { window->Present(); }
	static void Wake(BWindow* window) { window->WakeForDrawing(); }
	// Not yet running, or locked by the caller: the view tree may be touched.
	static bool CanBeTouched(const BWindow* window) { return window->CanBeTouched(); }
};
