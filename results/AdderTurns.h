// AdderTurns: how many background adders may work at once on one kind of
// work (fetching, building rows), with the adder of a view on screen served
// before the others.
//
// At start-up a hundred views fill at once. Left to themselves they would
// keep every core busy, and an adder holding the window's lock would wait for
// a core while the window waits for it; and the view the user looks at would
// wait its turn behind views nobody sees.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace results_private {

class AdderTurns {
public:
	// With first, an adder that is not urgent also waits while any adder
	// waits for a turn of first or holds one.
	explicit AdderTurns(std::ptrdiff_t turns, const AdderTurns* first = nullptr);

	// Waits for a turn; while urgent is false, adders whose urgent is true
	// go first. Urgency is looked at again while waiting.
	void Acquire(const std::atomic<bool>& urgent);
	void Release();
	// Whether an adder waits for a turn or holds one.
	bool Busy() const { return fBusy.load() > 0; }

	// Half as many turns as the machine has cores, at least one.
	static std::ptrdiff_t Default();

private:
	const AdderTurns* fFirst;
	std::mutex fLock;
	std::condition_variable fChanged;
	std::ptrdiff_t fFree;
	int fUrgentWaiting = 0;
	std::atomic<int> fBusy{0};
};


// One turn, for as long as it lives.
class AdderTurn {
public:
	AdderTurn(AdderTurns& turns, const std::atomic<bool>& urgent)
		:
		fTurns(turns)
	{
		fTurns.Acquire(urgent);
	}
	~AdderTurn() { fTurns.Release(); }
	AdderTurn(const AdderTurn&) = delete;
	AdderTurn& operator=(const AdderTurn&) = delete;

private:
	AdderTurns& fTurns;
};

}	// namespace results_private
