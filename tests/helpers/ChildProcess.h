// Child processes for tests: a test re-runs the test binary with a named child main, so that two
// real processes (a crash with SIGKILL, a second instance) can be observed.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace qvtest {

using ChildMain = std::function<int(const std::vector<std::string>& args)>;

// Registers a child main under a name; use QV_CHILD_MAIN at namespace scope.
bool RegisterChildMain(const char* name, ChildMain fn);
int RunChildMain(const char* name, int argc, char** argv);

// Starts the child main NAME in a new process with the given arguments and the current
// environment (QUOVANTERO_ROOT included). Returns its pid, or -1.
pid_t StartChild(const std::string& name, const std::vector<std::string>& args = {});
// Starts a program (argv[0], looked up on PATH when it holds no slash) in the environment given
// (this process's when empty), its standard error into errPath. Returns its pid, or -1.
pid_t SpawnProgram(const std::vector<std::string>& argv, const std::string& errPath,
                   const std::vector<std::string>& env = {});
// Waits for a child at most timeoutMs; returns its exit code, 128+signal, or -1 on time-out.
int WaitChild(pid_t pid, int timeoutMs = 30000);
// Whether the condition holds within timeoutMs, asked every 50 ms without running this process's
// event loop: for what other processes do.
bool PollUntil(const std::function<bool()>& condition, int timeoutMs);

}  // namespace qvtest

#define QV_CHILD_MAIN(name)                                                           \
  static int qvChildMain_##name(const std::vector<std::string>& args);                \
  static const bool qvChildMainRegistered_##name =                                    \
      ::qvtest::RegisterChildMain(#name, qvChildMain_##name);                         \
  static int qvChildMain_##name([[maybe_unused]] const std::vector<std::string>& args)
