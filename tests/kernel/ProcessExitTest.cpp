// The process's exit handler: its steps run newest first and once, before
// the static objects made until the handler was last registered go.
#include <ProcessExitPrivate.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

void
SayStepA()
{
	fputs("step A\n", stderr);
}


void
SayStepB()
{
	fputs("step B\n", stderr);
}


struct SaysWhenDestroyed {
	~SaysWhenDestroyed() { fputs("static destroyed\n", stderr); }
};


void
MakeStatic()
{
	static SaysWhenDestroyed object;
}

}	// namespace


TEST(ProcessExit, StepsRunOnceNewestFirstBeforeStaticsMadeBeforeTheLastRegistration)
{
	// Registered first by the first step, then again once the static exists:
	// only the later registration runs the steps, before the static goes.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			platform::AddExitStep(SayStepA);
			platform::AddExitStep(SayStepB);
			MakeStatic();
			platform::ReinstallExitHandler();
			exit(0);
		},
		::testing::ExitedWithCode(0), "^step B\nstep A\nstatic destroyed\n$");
}
