// Costs of the application kit: one looper's post-and-dispatch throughput,
// synchronous round trips between loopers, flattening a typical message.

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace {

class CallbackLooper : public BLooper {
public:
	explicit CallbackLooper(std::function<void(BMessage*)> received)
		:
		BLooper("bench looper"),
		fReceived(std::move(received))
	{
	}
	void MessageReceived(BMessage* message) override { fReceived(message); }

private:
	std::function<void(BMessage*)> fReceived;
};


void
QuitLooper(const BMessenger& messenger)
{
	BLooper* looper = nullptr;
	if (messenger.LockTarget()) {
		messenger.Target(&looper);
		looper->Quit();
	}
}


class Counter {
public:
	void Add()
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (++fCount >= fTarget)
			fChanged.notify_all();
	}
	void WaitFor(int64 target)
	{
		std::unique_lock<std::mutex> guard(fLock);
		fTarget = target;
		fChanged.wait(guard, [&] { return fCount >= fTarget; });
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	int64 fCount = 0;
	int64 fTarget = INT64_MAX;
};


// Each iteration posts a batch and waits until the looper dispatched it all.
void
BM_PostAndDispatch(benchmark::State& state)
{
	const int64 batch = state.range(0);
	Counter counter;
	auto* looper = new CallbackLooper([&](BMessage*) { counter.Add(); });
	BMessenger messenger(looper);
	looper->Run();
	BMessage message('post');
	message.AddInt32("index", 1);
	int64 posted = 0;
	for (auto _ : state) {
		for (int64 i = 0; i < batch; i++)
			looper->PostMessage(&message);
		posted += batch;
		counter.WaitFor(posted);
	}
	state.SetItemsProcessed(posted);
	QuitLooper(messenger);
}
BENCHMARK(BM_PostAndDispatch)->Arg(1)->Arg(1000)->UseRealTime();


BMessenger
StartEcho()
{
	auto* echo = new CallbackLooper([](BMessage* message) {
		BMessage reply(B_REPLY);
		reply.AddInt32("value", message->GetInt32("value", 0));
		message->SendReply(&reply);
	});
	BMessenger messenger(echo);
	echo->Run();
	return messenger;
}


void
BM_SyncRoundTripFromThread(benchmark::State& state)
{
	BMessenger echo = StartEcho();
	BMessage message('echo');
	message.AddInt32("value", 5);
	for (auto _ : state) {
		BMessage reply;
		echo.SendMessage(&message, &reply);
		benchmark::DoNotOptimize(reply.what);
	}
	state.SetItemsProcessed(state.iterations());
	QuitLooper(echo);
}
BENCHMARK(BM_SyncRoundTripFromThread)->UseRealTime();


// Looper A answers 'run' by sending "count" synchronous requests to B.
void
BM_SyncRoundTripBetweenLoopers(benchmark::State& state)
{
	constexpr int32 kBatch = 1000;
	BMessenger echo = StartEcho();
	auto* sender = new CallbackLooper([&](BMessage* message) {
		BMessage request('echo');
		request.AddInt32("value", 5);
		for (int32 i = 0; i < kBatch; i++) {
			BMessage reply;
			echo.SendMessage(&request, &reply);
		}
		message->SendReply(B_REPLY);
	});
	BMessenger toSender(sender);
	sender->Run();
	for (auto _ : state) {
		BMessage done;
		toSender.SendMessage('run!', &done);
	}
	state.SetItemsProcessed(state.iterations() * kBatch);
	QuitLooper(toSender);
	QuitLooper(echo);
}
BENCHMARK(BM_SyncRoundTripBetweenLoopers)->UseRealTime();


BMessage
TwentyFieldMessage()
{
	BMessage message('mixd');
	entry_ref ref(3, 123456, "a file name.txt");
	node_ref node(3, 654321);
	for (int i = 0; i < 4; i++) {
		std::string suffix = std::to_string(i);
		message.AddInt32(("int32:" + suffix).c_str(), i * 1000);
		message.AddString(("string:" + suffix).c_str(), "some attribute value");
		message.AddRef(("ref:" + suffix).c_str(), &ref);
		message.AddBool(("bool:" + suffix).c_str(), i % 2 == 0);
		if (i % 2 == 0)
			message.AddInt64(("int64:" + suffix).c_str(), 1LL << 40);
		else
			message.AddNodeRef(("node:" + suffix).c_str(), &node);
	}
	return message;
}


void
BM_Flatten20Fields(benchmark::State& state)
{
	BMessage message = TwentyFieldMessage();
	std::vector<char> buffer(static_cast<size_t>(message.FlattenedSize()));
	for (auto _ : state) {
		ssize_t size = message.FlattenedSize();
		message.Flatten(buffer.data(), size);
		benchmark::DoNotOptimize(buffer.data());
	}
	state.SetBytesProcessed(state.iterations() * int64(buffer.size()));
}
BENCHMARK(BM_Flatten20Fields);


void
BM_Unflatten20Fields(benchmark::State& state)
{
	BMessage message = TwentyFieldMessage();
	std::vector<char> buffer(static_cast<size_t>(message.FlattenedSize()));
	message.Flatten(buffer.data(), ssize_t(buffer.size()));
	for (auto _ : state) {
		BMessage copy;
		copy.Unflatten(buffer.data(), ssize_t(buffer.size()));
		benchmark::DoNotOptimize(copy.what);
	}
	state.SetBytesProcessed(state.iterations() * int64(buffer.size()));
}
BENCHMARK(BM_Unflatten20Fields);

// A node-monitor message as the index sends one to each of a file's
// watchers: built, copied for a target, read by the view and deleted.
void
BM_NodeMonitorMessageLife(benchmark::State& state)
{
	int64 node = 1000;
	for (auto _ : state) {
		BMessage message('NDMN');
		message.AddInt32("opcode", 2);
		message.AddInt32("device", 3);
		message.AddInt64("directory", 12);
		message.AddInt64("node", node++);
		message.AddString("name", "file12345.dat");
		auto sent = std::make_unique<BMessage>(message);
		int32 opcode = 0;
		int64 found = 0;
		const char* name = nullptr;
		(void)sent->FindInt32("opcode", &opcode);
		(void)sent->FindInt64("node", &found);
		(void)sent->FindString("name", &name);
		benchmark::DoNotOptimize(name);
	}
}
BENCHMARK(BM_NodeMonitorMessageLife);


}	// namespace

BENCHMARK_MAIN();
