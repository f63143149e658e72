// Makes sure a window a test made, or any other looper, is quit and gone
// when the test ends, whether it ever ran or not.
#pragma once

#include <memory>

class BLooper;
class BWindow;

namespace testsupport {

struct WindowCloser {
	void operator()(BLooper* looper) const;
};

using WindowPtr = std::unique_ptr<BWindow, WindowCloser>;

}	// namespace testsupport
