// What the platform's own code asks of its threads beyond the public calls.
#pragma once

#include <OS.h>

namespace platform {

// Says that `thread` ends by itself soon and nobody will wait for it (a
// helper thread whose owner has gone and told it so). The process waits for
// it at exit, a bounded while, so that it is not still ending while the
// process tears down.
void JoinAtExit(thread_id thread);

}	// namespace platform
