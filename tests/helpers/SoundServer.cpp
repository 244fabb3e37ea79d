/*
 * Asks the sound server by running pactl through a shell and looking for a piece of text in what
 * it prints.
 */
#include "helpers/SoundServer.h"

#include <cstdio>
#include <cstdlib>

namespace qvtest {

std::string Pactl(const std::string& args) {
  std::string command = "timeout 10 pactl " + args + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  char buf[4096];
  size_t n = fread(buf, 1, sizeof buf - 1, pipe);
  pclose(pipe);
  return std::string(buf, n);
}

bool NullSinkIsDefault() {
  // rfind from 0 matches only at the very start of the output.
  return std::system("command -v pactl >/dev/null") == 0 && Pactl("get-default-sink").rfind("qv_null", 0) == 0;
}

bool NullSinkMuted() { return Pactl("get-sink-mute qv_null").find("yes") != std::string::npos; }

}  // namespace qvtest
