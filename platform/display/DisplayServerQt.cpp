#include <DisplayServer.h>

#include <AppPrivate.h>
#include <DestroyedWindowsQt.h>
#include <DisplayConnectionPrivate.h>
#include <GuiApplication.h>
#include <NativeWindowQt.h>
#include <OS.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

#include <atomic>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// Lives on the main thread; every call from a window thread becomes a
// queued call on it, so native windows are only ever touched there.
class DisplayServerQt : public MainThreadLoop, public DisplayConnection {
public:
	DisplayServerQt()
		:
		fReceiver(std::make_unique<QObject>())
	{
		sCalled = this;
		UpdateScreen();
		if (QScreen* screen = QGuiApplication::primaryScreen()) {
			QObject::connect(screen, &QScreen::geometryChanged, fReceiver.get(),
				[this] { UpdateScreen(); });
		}
		QCoreApplication::instance()->installNativeEventFilter(&fDestroyedWindows);
	}

	// MainThreadLoop.
	void Run() override
	{
		if (fQuit.load())
			return;
		QCoreApplication::exec();
	}

	void Quit() override
	{
		fQuit.store(true);
		OnMainThread([] { QCoreApplication::exit(0); });
	}

	// DisplayConnection.
	void CreateWindow(int64 id, const NativeWindowParams& params, BMessenger target) override
	{
		OnMainThread([this, id, params, target] {
			fWindows[id] = std::make_unique<NativeWindow>(id, params, target);
		});
	}

	void DestroyWindow(int64 id) override
	{
		OnMainThread([this, id] { fWindows.erase(id); });
	}

	void ShowWindow(int64 id) override
	{
		OnWindow(id, [](NativeWindow* window) { window->show(); });
	}

	void HideWindow(int64 id) override
	{
		OnWindow(id, [](NativeWindow* window) { window->hide(); });
	}

	void ActivateWindow(int64 id) override
	{
		OnWindow(id, [](NativeWindow* window) {
			window->raise();
			window->requestActivate();
		});
	}

	void MoveWindow(int64 id, BPoint leftTop) override
	{
		OnWindow(id, [leftTop](NativeWindow* window) {
			window->setPosition(int(std::lround(leftTop.x)), int(std::lround(leftTop.y)));
		});
	}

	void ResizeWindow(int64 id, float width, float height) override
	{
		OnWindow(id, [width, height](NativeWindow* window) {
			window->resize(int(std::lround(width)) + 1, int(std::lround(height)) + 1);
		});
	}

	void SetTitle(int64 id, const std::string& title) override
	{
		OnWindow(id, [title](NativeWindow* window) {
			window->setTitle(QString::fromStdString(title));
		});
	}

	void SetSizeLimits(int64 id, float minWidth, float maxWidth, float minHeight,
		float maxHeight) override
	{
		OnWindow(id, [=](NativeWindow* window) {
			window->SetSizeLimits(minWidth, maxWidth, minHeight, maxHeight);
		});
	}

	void Present(int64 id, const QImage& buffer) override
	{
		OnWindow(id, [buffer](NativeWindow* window) { window->SetBuffer(buffer); });
	}

	float DevicePixelRatio(BRect) override { return fPixelRatio.load(); }

	BRect ScreenFrame() override
	{
		std::lock_guard<std::mutex> lock(fScreenLock);
		return fScreenFrame;
	}

	NativeWindow* WindowFor(int64 id)
	{
		auto found = fWindows.find(id);
		return found != fWindows.end() ? found->second.get() : nullptr;
	}

private:
	// Through a queue of its own: Qt hands a queued call over in code
	// ThreadSanitizer cannot see, so a call's captures read past it, and
	// Qt's own record of the call freed past it, would be ordered by nothing
	// it knows of. What Qt carries captures nothing, and is made under the
	// queue's lock, which the main thread takes before Qt frees it.
	template<typename Function>
	void OnMainThread(Function function)
	{
		std::lock_guard<std::mutex> lock(fCallsLock);
		fCalls.emplace_back(std::move(function));
		QMetaObject::invokeMethod(fReceiver.get(), [] { sCalled->RunNextCall(); },
			Qt::QueuedConnection);
	}

	void RunNextCall()
	{
		std::function<void()> call;
		{
			std::lock_guard<std::mutex> lock(fCallsLock);
			call = std::move(fCalls.front());
			fCalls.pop_front();
		}
		call();
	}

	template<typename Function>
	void OnWindow(int64 id, Function function)
	{
		OnMainThread([this, id, function] {
			if (NativeWindow* window = WindowFor(id))
				function(window);
		});
	}

	void UpdateScreen()
	{
		QScreen* screen = QGuiApplication::primaryScreen();
		if (screen == nullptr)
			return;
		fPixelRatio.store(float(screen->devicePixelRatio()));
		QRect geometry = screen->geometry();
		std::lock_guard<std::mutex> lock(fScreenLock);
		fScreenFrame = BRect(float(geometry.left()), float(geometry.top()),
			float(geometry.right()), float(geometry.bottom()));
	}

	// Made on the main thread, whose queued calls alone read it.
	static inline DisplayServerQt* sCalled = nullptr;
	std::unique_ptr<QObject> fReceiver;
	std::mutex fCallsLock;
	std::deque<std::function<void()>> fCalls;
	DestroyedWindowWatch fDestroyedWindows;
	std::map<int64, std::unique_ptr<NativeWindow>> fWindows;	// main thread only
	std::atomic<bool> fQuit{false};
	std::atomic<float> fPixelRatio{1.0f};
	std::mutex fScreenLock;
	BRect fScreenFrame = BRect(0, 0, 1023, 767);
};


// Never destroyed: window threads may still talk to it while the process
// exits.
DisplayServerQt* sServer = nullptr;


void
MakeApplication(int& argc, char** argv)
{
	// Deliberately never deleted, like the server: window threads may still
	// present while the process exits.
	new QApplication(argc, argv);
}

}	// namespace


void
UseDisplayServer(GuiMode mode)
{
	if (sServer != nullptr)
		return;
	if (EnsureGuiApplication(mode, &MakeApplication) != B_OK)
		return;
	sServer = new DisplayServerQt;
	SetMainThreadLoop(sServer);
	SetDisplayConnection(sServer);
}


bool
ProcessDisplayEventsUntil(bool (*condition)(void* data), void* data, bigtime_t timeout)
{
	bigtime_t deadline = system_time() + timeout;
	while (!condition(data)) {
		if (system_time() >= deadline)
			return false;
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		snooze(1000);
	}
	return true;
}

}	// namespace platform
