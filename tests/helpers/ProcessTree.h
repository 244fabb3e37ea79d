// Processes of this machine as /proc shows them: a process's descendants, whether it still runs, and the program it
// runs.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>

namespace qvtest {

// Every process below root (its children, theirs, ...), root not included.
std::set<pid_t> Descendants(pid_t root);
// The process exists and is no zombie.
bool IsAlive(pid_t pid);
// The path of the program the process runs ("" when it is gone).
std::string ProgramOf(pid_t pid);

}  // namespace qvtest
