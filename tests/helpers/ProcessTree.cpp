#include "helpers/ProcessTree.h"

#include <dirent.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace qvtest {

namespace {

// The state letter and the parent of a process, from /proc/PID/stat (the name in parentheses may itself hold spaces and
// parentheses, so the fields are read after the last one).
bool ReadStat(pid_t pid, char& state, pid_t& parent) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return false;
  std::istringstream rest(text.substr(close + 2));
  return static_cast<bool>(rest >> state >> parent);
}

}  // namespace

std::set<pid_t> Descendants(pid_t root) {
  std::map<pid_t, pid_t> parents;
  if (DIR* d = opendir("/proc")) {
    while (dirent* e = readdir(d)) {
      const pid_t pid = (pid_t)std::atoi(e->d_name);
      char state = 0;
      pid_t parent = 0;
      if (pid > 0 && ReadStat(pid, state, parent)) parents[pid] = parent;
    }
    closedir(d);
  }
  std::set<pid_t> found{root};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, parent] : parents)
      if (!found.count(pid) && found.count(parent)) grew = found.insert(pid).second;
  }
  found.erase(root);
  return found;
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

}  // namespace qvtest
