#include "testing/ShellSeam.h"

#include <mutex>

#include "system/Shell.h"

namespace qvtest {

namespace {
std::mutex g_mutex;
std::vector<std::string> g_opened;

BOOL Record(LPCSTR target) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_opened.emplace_back(target);
  return TRUE;
}
}  // namespace

ShellRecorder::ShellRecorder() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_opened.clear();
  }
  AfxSetShellOpener(Record);
}

ShellRecorder::~ShellRecorder() { AfxSetShellOpener(nullptr); }

std::vector<std::string> ShellRecorder::Opened() const {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_opened;
}

}  // namespace qvtest
