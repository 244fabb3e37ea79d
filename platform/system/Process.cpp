/*
 * Starts child programs with posix_spawn and presents each as a waitable handle with an exit code.
 * CreateProcessA splits the command line and hands the arguments to AfxCreateProcessArgs, which
 * spawns the child and starts a detached thread running Reap. That thread collects the exit
 * status, marks the object ended and wakes the waiters. The end flag, exit code and termination
 * request are shared between threads and guarded by the common wait lock.
 */
#include "system/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "system/KernelObject.h"
#include "system/Paths.h"

extern char** environ;

namespace {

class ProcessObject : public AfxKernelObject {
 public:
  explicit ProcessObject(pid_t pid) : m_pid(pid) {}
  bool IsSignaled() const override { return m_ended; }
  pid_t m_pid;
  bool m_ended = false;
  DWORD m_exitCode = STILL_ACTIVE;
  // Set by TerminateProcess so that Reap reports the requested code instead of the one derived
  // from SIGKILL.
  bool m_terminated = false;
  DWORD m_terminateCode = 0;
};

ProcessObject* FromHandle(HANDLE h) { return dynamic_cast<ProcessObject*>(AfxObjectFromHandle(h)); }

// Reaps the child and signals its handle; holds a reference until then.
void Reap(ProcessObject* p) {
  int status = 0;
  pid_t r;
  do {
    // Blocks until the child ends; a signal that interrupts the wait only restarts it.
    r = waitpid(p->m_pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  // Kept when waitpid fails, so that the handle still becomes signaled with a nonzero code.
  DWORD code = 1;
  if (r == p->m_pid) {
    if (WIFEXITED(status)) code = (DWORD)WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) code = 128 + (DWORD)WTERMSIG(status);
  }
  {
    std::lock_guard<std::mutex> lock(AfxKernelObject::WaitLock());
    // A child killed by SIGKILL (9) gives 137, unless TerminateProcess asked for another code.
    p->m_exitCode = p->m_terminated ? p->m_terminateCode : code;
    p->m_ended = true;
  }
  AfxKernelObject::NotifyAll();
  // Comes last, as it may free the object.
  p->Release();
}

}  // namespace

// Blanks inside quotes stay in the argument, an empty pair of quotes gives an empty argument, and
// an unclosed quote runs to the end of the text. NULL gives no arguments.
std::vector<CString> AfxSplitCommandLine(LPCSTR lpCommandLine) {
  std::vector<CString> args;
  const char* p = lpCommandLine ? lpCommandLine : "";
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string arg;
    bool quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
      // Backslashes are special only before a quote: each pair becomes one, and an odd one left
      // over makes the quote literal. Two before a quote give one backslash and the quote still
      // groups; three give one backslash and a literal quote; those in C:\dir\x stay as they are.
      if (*p == '\\') {
        size_t n = 0;
        while (*p == '\\') ++n, ++p;
        if (*p == '"') {
          arg.append(n / 2, '\\');
          if (n % 2) arg += *p++;
        } else {
          arg.append(n, '\\');
        }
      } else if (*p == '"') {
        // A doubled quote inside quotes is one literal quote and the group stays open: "a""b"
        // gives a"b.
        if (quoted && p[1] == '"') {
          arg += '"';
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
      } else {
        arg += *p++;
      }
    }
    args.emplace_back(arg);
  }
  return args;
}

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA,
                    LPPROCESS_INFORMATION lpProcessInformation) {
  std::vector<CString> args = AfxSplitCommandLine(lpCommandLine);
  std::string program = lpApplicationName && *lpApplicationName ? AfxNativePath(lpApplicationName).str()
                        : args.empty()                          ? std::string()
                                                                : AfxNativePath(args[0]).str();
  if (program.empty() || !lpProcessInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Without a command line the program's path serves as args[0], since AfxCreateProcessArgs
  // rejects an empty list.
  if (args.empty()) args.emplace_back(program);
  return AfxCreateProcessArgs(program.c_str(), args, lpEnvironment, lpCurrentDirectory, lpProcessInformation);
}

BOOL AfxCreateProcessArgs(LPCSTR lpProgram, const std::vector<CString>& args, LPVOID lpEnvironment,
                          LPCSTR lpCurrentDirectory, LPPROCESS_INFORMATION lpProcessInformation) {
  const std::string program = lpProgram ? AfxNativePath(lpProgram).str() : std::string();
  if (program.empty() || args.empty() || !lpProcessInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // argv points into these strings, so storage must be complete before the pointers are taken and
  // must outlive the spawn call.
  std::vector<std::string> storage;
  for (const CString& a : args) storage.push_back(a.str());
  std::vector<char*> argv;
  for (std::string& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);

  // An environment block is NUL-separated strings ending with an empty one.
  std::vector<char*> envp;
  if (lpEnvironment) {
    for (char* e = static_cast<char*>(lpEnvironment); *e; e += std::strlen(e) + 1) envp.push_back(e);
    envp.push_back(nullptr);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string folder = lpCurrentDirectory ? AfxNativePath(lpCurrentDirectory).str() : std::string();
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = -1;
  bool search = program.find('/') == std::string::npos;
  // The spawn functions return the error number itself, so rc is tested and not errno.
  int rc = (search ? posix_spawnp : posix_spawn)(&pid, program.c_str(), &actions, nullptr, argv.data(),
                                                  lpEnvironment ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    SetLastError(rc == ENOENT ? ERROR_FILE_NOT_FOUND : rc == EACCES ? ERROR_ACCESS_DENIED : ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  auto* p = new ProcessObject(pid);
  p->AddRef();  // the second handle (hThread)
  p->AddRef();  // the reaper's
  // The thread has its own reference, so the caller may close both handles while the child runs;
  // the child is still reaped.
  std::thread(Reap, p).detach();
  lpProcessInformation->hProcess = AfxHandleFromObject(p);
  lpProcessInformation->hThread = AfxHandleFromObject(p);
  lpProcessInformation->dwProcessId = (DWORD)pid;
  lpProcessInformation->dwThreadId = (DWORD)pid;
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  ProcessObject* p = FromHandle(hProcess);
  if (!p || !lpExitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(AfxKernelObject::WaitLock());
  *lpExitCode = p->m_exitCode;
  return TRUE;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
  ProcessObject* p = FromHandle(hProcess);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(AfxKernelObject::WaitLock());
  // An ended child keeps its real exit code.
  if (p->m_ended) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  p->m_terminated = true;
  p->m_terminateCode = uExitCode;
  // Only sends the signal: GetExitCodeProcess reports STILL_ACTIVE until Reap has seen the child
  // end, so a caller that needs the final code waits on the handle first.
  kill(p->m_pid, SIGKILL);
  return TRUE;
}

DWORD GetCurrentProcessId() { return (DWORD)getpid(); }
