// The exit handler and its steps.

#include "ProcessExitPrivate.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

struct ExitSteps {
	std::mutex lock;
	std::vector<void (*)()> steps;
	bool installed = false;
	std::atomic<bool> ran{false};
};


ExitSteps&
TheExitSteps()
{
	// Never destroyed: the handler may be registered after any static.
	static ExitSteps* steps = new ExitSteps;
	return *steps;
}


// Registered once or more; only the first call, the one registered last,
// does the work.
void
RunExitSteps()
{
	ExitSteps& table = TheExitSteps();
	if (table.ran.exchange(true))
		return;
	std::vector<void (*)()> steps;
	{
		std::lock_guard<std::mutex> guard(table.lock);
		steps = table.steps;
	}
	for (auto step = steps.rbegin(); step != steps.rend(); ++step)
		(*step)();
}

}	// namespace


void
platform::AddExitStep(void (*step)())
{
	ExitSteps& table = TheExitSteps();
	bool install;
	{
		std::lock_guard<std::mutex> guard(table.lock);
		table.steps.push_back(step);
		install = !table.installed;
		table.installed = true;
	}
	if (install)
		atexit(RunExitSteps);
}


void
platform::ReinstallExitHandler()
{
	ExitSteps& table = TheExitSteps();
	{
		std::lock_guard<std::mutex> guard(table.lock);
		table.installed = true;
	}
	atexit(RunExitSteps);
}
