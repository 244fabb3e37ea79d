/*
 * Puts a recorder in place of the shell's opener; its state sits at file scope because the opener
 * is a plain function. The constructor clears that state before installing Record, so targets of
 * an earlier recorder do not show up in this one.
 */
#include "testing/ShellSeam.h"

#include <mutex>

#include "system/Shell.h"

namespace qvtest {

namespace {
std::mutex g_mutex;
std::vector<std::string> g_opened;
bool g_fail = false;

BOOL Record(LPCSTR target) {
  bool fail;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_opened.emplace_back(target);
    fail = g_fail;
  }
  // Reported after the lock is released, so code reacting to the failure can call Opened() without
  // a deadlock.
  if (fail) AfxReportShellFailure(target, "xdg-open ended with status 3");
  return TRUE;
}
}  // namespace

ShellRecorder::ShellRecorder() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_opened.clear();
    g_fail = false;
  }
  AfxSetShellOpener(Record);
}

ShellRecorder::~ShellRecorder() { AfxSetShellOpener(nullptr); }

void ShellRecorder::FailOpening(bool bFail) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_fail = bFail;
}

std::vector<std::string> ShellRecorder::Opened() const {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_opened;
}

}  // namespace qvtest
