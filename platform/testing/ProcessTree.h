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
// Whether one of the processes runs a program whose path holds name.
bool AnyRuns(const std::set<pid_t>& pids, const std::string& name);
// Whether every one of the processes is gone (or a zombie).
bool AllGone(const std::set<pid_t>& pids);
// Ends those of the processes that still run, with SIGKILL.
void KillAlive(const std::set<pid_t>& pids);

}  // namespace qvtest
