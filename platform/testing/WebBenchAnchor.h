// The anchor of the start-up benchmark: a bare web view of the window library's web engine, with
// an off-the-record profile as the layer's pages have, that shows one address; and what the
// benchmark reads of a process tree from outside.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qvtest {

// Shows the address in a plain window of cx x cy at (x, y) and runs the event loop until the
// process is ended. Returns only when the view cannot be made.
int RunBareWebView(const std::string& url, int x, int y, int cx, int cy);

// The process and every process below it (its children, theirs, ...), the process first.
std::vector<pid_t> ProcessTree(pid_t root);
// The proportional set size of the processes, in kilobytes (shared pages counted once in all).
long ProportionalKilobytes(const std::vector<pid_t>& pids);

}  // namespace qvtest
