// The anchor of the start-up benchmark: a bare web view of the window library's web engine, with
// an off-the-record profile as the layer's pages have, that shows one address; and the memory of a
// process tree (found with ProcessTree.h), read from outside.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "testing/ProcessTree.h"

namespace qvtest {

// Shows the address in a plain window of cx x cy at (x, y) and runs the event loop until the
// process is ended. Returns only when the view cannot be made.
int RunBareWebView(const std::string& url, int x, int y, int cx, int cy);

// The proportional set size of the processes, in kilobytes (shared pages counted once in all).
long ProportionalKilobytes(const std::vector<pid_t>& pids);

}  // namespace qvtest
