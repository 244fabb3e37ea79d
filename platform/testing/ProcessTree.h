// Processes of this machine as /proc shows them, for tests and benchmarks that watch what a
// program starts: a process's tree, whether a process still runs, and the program it runs.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

namespace qvtest {

// The process and every process below it (its children, theirs, ...), the process first.
std::vector<pid_t> ProcessTree(pid_t root);
// Every process below root, root not included.
std::set<pid_t> Descendants(pid_t root);
// The process exists and is no zombie.
bool IsAlive(pid_t pid);
// The path of the program the process runs ("" when it is gone).
std::string ProgramOf(pid_t pid);

}  // namespace qvtest
