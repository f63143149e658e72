// BLooper: the message loop, its handlers and its life and death.

#include "LooperPrivate.h"

#include <AppDefs.h>
#include <ProcessExitPrivate.h>

#include <cstdio>
#include <mutex>
#include <unistd.h>

using platform::LooperState;
using platform::Registry;


BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
	:
	BHandler(name),
	fState(std::make_shared<LooperState>(this)),
	fPriority(priority)
{
	(void)portCapacity;
	fState->token = BHandlerAccess::Token(this);
	Registry::Default().SetLooperOf(this, this);
	fHandlers.push_back(this);
	Registry::Default().AddLooper(fState);
}


BLooper::~BLooper()
{
	// Messengers stop being valid and lock waiters give up before anything
	// of the looper goes.
	fState->MarkQuitting();
	Registry::Default().RemoveLooper(fState->token);
	std::deque<std::unique_ptr<BMessage>> rest = fState->Close();
	rest.clear();
	RemoveAllHandlers();
}


void
BLooper::RemoveAllHandlers()
{
	for (BHandler* handler : fHandlers)
		Registry::Default().SetLooperOf(handler, nullptr);
	fHandlers.clear();
	fPreferred = nullptr;
}


status_t
BLooper::PostMessage(uint32 command, BHandler* target, BHandler* replyTo)
{
	return Enqueue(std::make_unique<BMessage>(command), target, replyTo);
}


status_t
BLooper::PostMessage(BMessage* message, BHandler* target, BHandler* replyTo)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	return Enqueue(std::make_unique<BMessage>(*message), target, replyTo);
}


status_t
BLooper::Enqueue(std::unique_ptr<BMessage> message, BHandler* target, BHandler* replyTo)
{
	if (target != nullptr && target->Looper() != this)
		return B_MISMATCHED_VALUES;
	if (fState->IsQuitting())
		return B_BAD_PORT_ID;
	message->fTargetToken = target != nullptr ? BHandlerAccess::Token(target) : 0;
	message->fReplyTo = replyTo != nullptr ? BMessenger(replyTo)
		: platform::ApplicationMessenger();
	return fState->Push(std::move(message));
}


void
BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		bool quit = QuitRequested();
		if (message->IsSourceWaiting()) {
			BMessage reply(B_REPLY);
			reply.AddBool("result", quit);
			// The sender may have stopped waiting; nothing to do then.
			(void)message->SendReply(&reply);
		}
		if (quit)
			Quit();
		return;
	}
	handler->MessageReceived(message);
}


void
BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}


BMessage*
BLooper::CurrentMessage() const
{
	return fCurrentMessage;
}


BMessage*
BLooper::DetachCurrentMessage()
{
	BMessage* message = fCurrentMessage;
	if (message != nullptr) {
		fCurrentDetached = true;
		fCurrentMessage = nullptr;
	}
	return message;
}


bool
BLooper::IsMessageWaiting() const
{
	return fState->IsMessageWaiting();
}


void
BLooper::AddHandler(BHandler* handler)
{
	if (handler == nullptr)
		return;
	if (handler->Looper() != nullptr) {
		fprintf(stderr, "BLooper::AddHandler: the handler already belongs to a looper\n");
		return;
	}
	Registry::Default().SetLooperOf(handler, this);
	fHandlers.push_back(handler);
}


bool
BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == nullptr || handler == this || handler->Looper() != this)
		return false;
	for (auto it = fHandlers.begin(); it != fHandlers.end(); ++it) {
		if (*it == handler) {
			fHandlers.erase(it);
			break;
		}
	}
	Registry::Default().SetLooperOf(handler, nullptr);
	if (fPreferred == handler)
		fPreferred = nullptr;
	for (BHandler* other : fHandlers) {
		if (other->NextHandler() == handler)
			other->SetNextHandler(handler->NextHandler());
	}
	return true;
}


int32
BLooper::CountHandlers() const
{
	return int32(fHandlers.size());
}


BHandler*
BLooper::HandlerAt(int32 index) const
{
	if (index < 0 || size_t(index) >= fHandlers.size())
		return nullptr;
	return fHandlers[size_t(index)];
}


int32
BLooper::IndexOf(BHandler* handler) const
{
	for (size_t i = 0; i < fHandlers.size(); i++) {
		if (fHandlers[i] == handler)
			return int32(i);
	}
	return -1;
}


BHandler*
BLooper::PreferredHandler() const
{
	return fPreferred;
}


void
BLooper::SetPreferredHandler(BHandler* handler)
{
	if (handler != nullptr && handler->Looper() != this)
		return;
	fPreferred = handler;
}


BHandler*
BLooper::ResolveTarget(int64 token) const
{
	if (token == 0)
		return fPreferred != nullptr ? fPreferred : const_cast<BLooper*>(this);
	if (token == fState->token)
		return const_cast<BLooper*>(this);
	return Registry::Default().HandlerIn(token, fState->token);
}


thread_id
BLooper::Run()
{
	if (fState->Thread() >= 0) {
		fprintf(stderr, "BLooper::Run: the looper runs already\n");
		return B_ALREADY_RUNNING;
	}
	if (fState->IsQuitting())
		return B_BAD_VALUE;
	const char* name = Name() != nullptr ? Name() : "looper";
	thread_id thread = spawn_thread(&BLooper::ThreadEntry, name, fPriority, this);
	if (thread < 0)
		return thread;
	// Added after the kernel's own exit step (the spawn added it), so it
	// runs before it.
	static std::once_flag exitStep;
	std::call_once(exitStep, [] { platform::AddExitStep(&platform::EndLoopersAtExit); });
	fState->SetThread(thread);
	status_t status = resume_thread(thread);
	if (status != B_OK)
		return status;
	return thread;
}


int32
BLooper::ThreadEntry(void* looper)
{
	static_cast<BLooper*>(looper)->Loop();
	return B_OK;
}


void
BLooper::Loop()
{
	std::shared_ptr<LooperState> state = fState;
	if (state->Lock(B_INFINITE_TIMEOUT) == B_OK) {
		ThreadStarted();
		state->Unlock();
	}

	bool quit = false;
	while (!quit) {
		std::deque<std::unique_ptr<BMessage>> batch = state->TakeBatch();
		if (batch.empty())
			break;
		for (size_t i = 0; i < batch.size() && !quit; i++) {
			// Cannot fail on the looper's own thread.
			(void)state->Lock(B_INFINITE_TIMEOUT);
			if (state->QuitRequested()) {
				state->Unlock();
				break;
			}
			std::unique_ptr<BMessage> message = std::move(batch[i]);
			BHandler* handler = ResolveTarget(message->fTargetToken);
			if (handler != nullptr) {
				message->fWasDelivered = true;
				fCurrentMessage = message.get();
				fCurrentDetached = false;
				DispatchMessage(message.get(), handler);
				if (fCurrentDetached)
					(void)message.release();	// the handler owns it now
				fCurrentMessage = nullptr;
				fCurrentDetached = false;
			}
			// A message deleted unanswered tells its waiting sender so.
			message.reset();
			quit = state->QuitRequested();
			if (!quit && i + 1 == batch.size())
				DispatchBatchDone();
			state->Unlock();
		}
		// What is left of the batch when quitting goes with it.
	}
	EndThread();
}


void
BLooper::EndThread()
{
	std::shared_ptr<LooperState> state = fState;
	thread_id thread = state->Thread();
	(void)state->Lock(B_INFINITE_TIMEOUT);
	// Nobody waits for a looper that quit by itself: it is joined later.
	bool unwaited = !state->waitedFor.load() && !fIsApplication;
	if (unwaited)
		Registry::Default().BeginEnding(thread);
	state->MarkQuitting();
	Registry::Default().RemoveLooper(state->token);
	std::deque<std::unique_ptr<BMessage>> rest = state->Close();
	rest.clear();

	if (fIsApplication) {
		state->UnlockAll();
		platform::ApplicationLoopEnded();
		return;
	}
	delete this;
	state->UnlockAll();
	if (unwaited)
		Registry::Default().EndingDone(thread);
}


void
BLooper::Quit()
{
	std::shared_ptr<LooperState> state = fState;
	thread_id thread = state->Thread();
	thread_id caller = find_thread(nullptr);

	if (thread < 0) {
		// Never ran: nothing to stop, but another holder of the lock must be
		// done with the looper first.
		if (!state->IsLockedByCaller()) {
			fprintf(stderr, "BLooper::Quit: the looper must be locked by the calling thread\n");
			if (state->Lock(B_INFINITE_TIMEOUT) != B_OK)
				return;
		}
		state->MarkQuitting();
		delete this;
		state->UnlockAll();
		return;
	}
	if (thread == caller) {
		// Ends after the current message; the loop deletes the looper.
		state->MarkQuitting();
		state->RequestQuit();
		return;
	}
	if (!state->IsLockedByCaller()) {
		fprintf(stderr, "BLooper::Quit: the looper must be locked by the calling thread\n");
		if (state->Lock(B_INFINITE_TIMEOUT) != B_OK)
			return;
	}
	state->waitedFor = true;
	state->MarkQuitting();
	state->RequestQuit();
	state->UnlockAll();
	status_t exitValue;
	// The thread deletes the looper on its way out.
	(void)wait_for_thread(thread, &exitValue);
}


bool
BLooper::QuitRequested()
{
	return true;
}


bool
BLooper::Lock()
{
	return fState->Lock(B_INFINITE_TIMEOUT) == B_OK;
}


void
BLooper::Unlock()
{
	fState->Unlock();
}


status_t
BLooper::LockWithTimeout(bigtime_t timeout)
{
	return fState->Lock(timeout);
}


bool
BLooper::IsLocked() const
{
	return fState->IsLockedByCaller();
}


thread_id
BLooper::LockingThread() const
{
	return fState->Owner();
}


int32
BLooper::CountLocks() const
{
	return fState->Count();
}


thread_id
BLooper::Thread() const
{
	return fState->Thread();
}


team_id
BLooper::Team() const
{
	return team_id(getpid());
}


BLooper*
BLooper::LooperForThread(thread_id thread)
{
	std::shared_ptr<LooperState> state = Registry::Default().LooperForThread(thread);
	return state != nullptr ? state->looper : nullptr;
}


void
BLooper::DispatchBatchDone()
{
}


void
BLooper::ThreadStarted()
{
}
