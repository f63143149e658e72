// The token registry of handlers and loopers.

#include "LooperPrivate.h"

#include <ThreadExit.h>

#include <chrono>

namespace platform {

Registry&
Registry::Default()
{
	static Registry* registry = new Registry;
	return *registry;
}


int64
Registry::AddHandler(BHandler* handler)
{
	std::lock_guard<std::mutex> guard(lock);
	int64 token = fNextToken++;
	fHandlers[token] = handler;
	return token;
}


void
Registry::RemoveHandler(int64 token)
{
	std::lock_guard<std::mutex> guard(lock);
	fHandlers.erase(token);
}


void
Registry::AddLooper(const std::shared_ptr<LooperState>& state)
{
	std::lock_guard<std::mutex> guard(lock);
	fLoopers[state->token] = state;
}


void
Registry::RemoveLooper(int64 token)
{
	std::shared_ptr<LooperState> removed;
	std::lock_guard<std::mutex> guard(lock);
	auto found = fLoopers.find(token);
	if (found != fLoopers.end()) {
		removed = std::move(found->second);
		fLoopers.erase(found);
	}
}


std::shared_ptr<LooperState>
Registry::LooperFor(int64 token)
{
	std::lock_guard<std::mutex> guard(lock);
	auto found = fLoopers.find(token);
	return found != fLoopers.end() ? found->second : nullptr;
}


std::shared_ptr<LooperState>
Registry::LooperForThread(thread_id thread)
{
	std::lock_guard<std::mutex> guard(lock);
	for (const auto& [token, state] : fLoopers) {
		std::lock_guard<std::mutex> stateGuard(state->lock);
		if (state->thread == thread)
			return state;
	}
	return nullptr;
}


std::shared_ptr<LooperState>
Registry::LooperOf(const BHandler* handler)
{
	std::lock_guard<std::mutex> guard(lock);
	BLooper* looper = BHandlerAccess::Looper(handler);
	if (looper == nullptr)
		return nullptr;
	auto found = fLoopers.find(BHandlerAccess::Token(looper));
	return found != fLoopers.end() ? found->second : nullptr;
}


BHandler*
Registry::HandlerIn(int64 handlerToken, int64 looperToken)
{
	std::lock_guard<std::mutex> guard(lock);
	auto found = fHandlers.find(handlerToken);
	if (found == fHandlers.end())
		return nullptr;
	BLooper* looper = BHandlerAccess::Looper(found->second);
	if (looper == nullptr || BHandlerAccess::Token(looper) != looperToken)
		return nullptr;
	return found->second;
}


bool
Registry::IsValid(int64 looperToken, int64 handlerToken)
{
	std::lock_guard<std::mutex> guard(lock);
	auto looper = fLoopers.find(looperToken);
	if (looper == fLoopers.end())
		return false;
	{
		std::lock_guard<std::mutex> stateGuard(looper->second->lock);
		if (looper->second->quitting)
			return false;
	}
	if (handlerToken == 0 || handlerToken == looperToken)
		return true;
	auto handler = fHandlers.find(handlerToken);
	if (handler == fHandlers.end())
		return false;
	BLooper* in = BHandlerAccess::Looper(handler->second);
	return in != nullptr && BHandlerAccess::Token(in) == looperToken;
}


void
Registry::SetLooperOf(BHandler* handler, BLooper* looper)
{
	std::lock_guard<std::mutex> guard(lock);
	BHandlerAccess::SetLooper(handler, looper);
}


std::vector<std::shared_ptr<LooperState>>
Registry::RunningLoopers()
{
	std::vector<std::shared_ptr<LooperState>> running;
	std::lock_guard<std::mutex> guard(lock);
	for (const auto& [token, state] : fLoopers) {
		std::lock_guard<std::mutex> stateGuard(state->lock);
		if (state->thread >= 0 && !state->quitting)
			running.push_back(state);
	}
	return running;
}


std::vector<thread_id>
Registry::LooperThreads()
{
	std::vector<thread_id> threads;
	std::lock_guard<std::mutex> guard(lock);
	for (const auto& [token, state] : fLoopers) {
		thread_id thread = state->Thread();
		if (thread >= 0)
			threads.push_back(thread);
	}
	return threads;
}


void
Registry::BeginEnding(thread_id thread)
{
	// Should the process exit first, it waits for the thread all the same.
	platform::JoinAtExit(thread);
	std::vector<thread_id> finished;
	{
		std::lock_guard<std::mutex> guard(fEndingLock);
		// Join what ended before, so a long session keeps no dead threads.
		for (auto it = fEnding.begin(); it != fEnding.end();) {
			if (it->done) {
				finished.push_back(it->thread);
				it = fEnding.erase(it);
			} else {
				++it;
			}
		}
		fEnding.push_back(Ending{thread, false});
	}
	for (thread_id done : finished) {
		status_t exitValue;
		(void)wait_for_thread(done, &exitValue);	// gone already is fine
	}
}


void
Registry::EndingDone(thread_id thread)
{
	std::lock_guard<std::mutex> guard(fEndingLock);
	for (Ending& ending : fEnding) {
		if (ending.thread == thread)
			ending.done = true;
	}
	fEndingChanged.notify_all();
}


bool
Registry::JoinEnding(bigtime_t timeout)
{
	std::vector<thread_id> finished;
	bool allDone;
	{
		std::unique_lock<std::mutex> guard(fEndingLock);
		auto done = [this] {
			for (const Ending& ending : fEnding) {
				if (!ending.done)
					return false;
			}
			return true;
		};
		allDone = fEndingChanged.wait_for(guard, std::chrono::microseconds(timeout), done);
		for (auto it = fEnding.begin(); it != fEnding.end();) {
			if (it->done) {
				finished.push_back(it->thread);
				it = fEnding.erase(it);
			} else {
				++it;
			}
		}
	}
	for (thread_id done : finished) {
		status_t exitValue;
		(void)wait_for_thread(done, &exitValue);
	}
	return allDone;
}

}	// namespace platform
