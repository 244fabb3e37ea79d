/*
 * Starts the shell, waits for it and turns the outcome into one number.
 */
#include "helpers/ShellCommand.h"

#include "system/Process.h"

namespace qvtest {

DWORD RunShellCommand(const std::string& commandLine, const std::string& folder, DWORD timeoutMs) {
  PROCESS_INFORMATION pi = {};
  if (!AfxCreateProcessArgs("/bin/sh", {"/bin/sh", "-c", commandLine.c_str()}, nullptr, folder.c_str(), &pi))
    return 1000;
  DWORD code = 1000;
  if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    GetExitCodeProcess(pi.hProcess, &code);
  } else {
    TerminateProcess(pi.hProcess, 1000);
    // The process may take a moment to go, so it gets up to five seconds; code is still 1000.
    WaitForSingleObject(pi.hProcess, 5000);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

}  // namespace qvtest
