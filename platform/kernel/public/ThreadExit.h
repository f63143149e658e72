// Helper threads that end by themselves with nobody waiting for them: the
// process still waits for them at exit, so none is ending while it tears down.
#pragma once

#include <OS.h>

namespace platform {

// Says that `thread` ends by itself soon and nobody will wait for it (a
// helper thread whose owner has gone and told it so). The process waits for
// it at exit, a bounded while, so that it is not still ending while the
// process tears down.
void JoinAtExit(thread_id thread);

}	// namespace platform
