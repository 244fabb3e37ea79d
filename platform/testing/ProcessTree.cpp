#include "testing/ProcessTree.h"

#include <dirent.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace qvtest {

namespace {

// The state letter and the parent of a process, from /proc/PID/stat. The command name in
// parentheses may itself hold spaces and parentheses, so the fields are read after the last ")".
bool ReadStat(pid_t pid, char& state, pid_t& parent) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", (long)pid);
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  // The name holds at most 64 bytes: the fields after it fit well within the buffer.
  char buf[512] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  const char* close = std::strrchr(buf, ')');
  int ppid = 0;
  if (!close || std::sscanf(close + 1, " %c %d", &state, &ppid) != 2) return false;
  parent = (pid_t)ppid;
  return true;
}

}  // namespace

std::vector<pid_t> ProcessTree(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* e = readdir(proc)) {
      char* end = nullptr;
      long pid = std::strtol(e->d_name, &end, 10);
      if (pid <= 0 || *end) continue;
      char state = 0;
      pid_t parent = 0;
      if (ReadStat((pid_t)pid, state, parent)) children.emplace(parent, (pid_t)pid);
    }
    closedir(proc);
  }
  std::vector<pid_t> tree{root};
  for (size_t i = 0; i < tree.size(); ++i) {
    auto range = children.equal_range(tree[i]);
    for (auto it = range.first; it != range.second; ++it) tree.push_back(it->second);
  }
  return tree;
}

std::set<pid_t> Descendants(pid_t root) {
  std::vector<pid_t> tree = ProcessTree(root);
  return std::set<pid_t>(tree.begin() + 1, tree.end());
}

bool IsAlive(pid_t pid) {
  char state = 0;
  pid_t parent = 0;
  return ReadStat(pid, state, parent) && state != 'Z';
}

std::string ProgramOf(pid_t pid) {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
}

bool AnyRuns(const std::set<pid_t>& pids, const std::string& name) {
  for (pid_t p : pids)
    if (ProgramOf(p).find(name) != std::string::npos) return true;
  return false;
}

bool AllGone(const std::set<pid_t>& pids) {
  for (pid_t p : pids)
    if (IsAlive(p)) return false;
  return true;
}

void KillAlive(const std::set<pid_t>& pids) {
  for (pid_t p : pids)
    if (IsAlive(p)) kill(p, SIGKILL);
}

}  // namespace qvtest
