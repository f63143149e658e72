#include "WindowCloser.h"

#include "Eventually.h"

#include <Looper.h>
#include <Messenger.h>

namespace testsupport {

void
WindowCloser::operator()(BLooper* looper) const
{
	const BMessenger messenger(looper);
	// A looper that is quitting by itself no longer locks; either way its
	// messengers go invalid from the moment it quits.
	if (looper->Lock())
		looper->Quit();
	EXPECT_TRUE(Eventually([&] { return !messenger.IsValid(); }, "the window (or looper) gone"));
}

}	// namespace testsupport
