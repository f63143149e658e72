// BApplication: the process's one application object, a looper whose thread
// runs ReadyToRun and the application's messages. Run() keeps the calling
// (main) thread for the display server and returns once the application has
// quit; other loopers still running then are asked to quit and waited for,
// and so are loopers that quit by themselves and are still ending, so no
// looper thread outlives the application object. The display server's loop
// is told to quit only after that. Should the process exit while the
// application runs (Qt exits when its display connection breaks), the
// application is sent B_QUIT_REQUESTED first and given a few seconds to end
// this way, its windows with it.
#pragma once

#include <Looper.h>
#include <Messenger.h>

#include <string>

class BApplication : public BLooper {
public:
	explicit BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	~BApplication() override;

	status_t InitCheck() const { return fInitStatus; }

	// Returns the application thread's id after the loop has ended.
	thread_id Run() override;
	// From any thread, any number of times; never deletes the object
	// (whoever made the application deletes it after Run returns).
	void Quit() override;
	bool QuitRequested() override;

	virtual void ReadyToRun();
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void RefsReceived(BMessage* message);
	virtual void AboutRequested();
	virtual void Pulse();

	void MessageReceived(BMessage* message) override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;

	const char* Signature() const { return fSignature.c_str(); }
	bool IsLaunching() const { return !fReadyToRunCalled; }

private:
	void Init(const char* signature, status_t* error);

	std::string fSignature;
	status_t fInitStatus = B_NO_INIT;
	bool fReadyToRunCalled = false;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;
