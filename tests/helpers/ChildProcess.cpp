/*
 * Starts, awaits and polls other processes for tests. Child mains are kept by name in one
 * registry; StartChild runs this same executable again with a --qv-child= flag, and in the new
 * process RunChildMain finds the function and passes it the arguments after that flag.
 * SpawnProgram starts other programs instead, and WaitChild collects the exit of either kind.
 */
#include "helpers/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

extern char** environ;

namespace qvtest {

namespace {
std::map<std::string, ChildMain>& Registry() {
  // Built on first use, because registrations run while globals are initialised, in no fixed order
  // between source files.
  static std::map<std::string, ChildMain> registry;
  return registry;
}

std::string SelfPath() {
  char buf[4096];
  // readlink writes no terminating zero, so one byte of the buffer is kept back for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = 0;
  return buf;
}
}  // namespace

bool RegisterChildMain(const char* name, ChildMain fn) {
  Registry()[name] = std::move(fn);
  return true;
}

int RunChildMain(const char* name, int argc, char** argv) {
  auto it = Registry().find(name);
  if (it == Registry().end()) {
    std::fprintf(stderr, "unknown child main %s\n", name);
    return 99;
  }
  std::vector<std::string> args;
  bool after = false;
  for (int i = 1; i < argc; ++i) {
    // Tested before the flag is looked for, so the flag itself is not passed on, while a later
    // argument that looks like it is.
    if (after) args.emplace_back(argv[i]);
    if (std::string(argv[i]).rfind("--qv-child=", 0) == 0) after = true;
  }
  return it->second(args);
}

pid_t StartChild(const std::string& name, const std::vector<std::string>& args) {
  std::string self = SelfPath();
  std::string flag = "--qv-child=" + name;
  std::vector<char*> argv;
  argv.push_back(self.data());
  argv.push_back(flag.data());
  // The argument array needs writable char pointers, so it points into these copies, which must
  // live until the spawn call returns.
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

pid_t SpawnProgram(const std::vector<std::string>& argv, const std::string& errPath, const std::vector<std::string>& env) {
  std::vector<std::string> args = argv, vars = env;
  std::vector<char*> argp, envp;
  for (auto& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);
  for (auto& e : vars) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  // The closing null is always in argp, so a size below 2 means that no program was named.
  if (argp.size() < 2 ||
      posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), vars.empty() ? environ : envp.data()) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int WaitChild(pid_t pid, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return -1;
    }
    if (r < 0) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The killed child is still waited for, or it would stay behind as a zombie.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool PollUntil(const std::function<bool()>& condition, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // One last look after the time is up, so a condition that came true during the final sleep
  // counts, and a time-out of 0 still asks once.
  return condition();
}

}  // namespace qvtest
