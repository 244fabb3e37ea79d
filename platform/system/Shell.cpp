/*
 * Vets a target, starts the desktop's opener on it and watches how that ends. ShellExecuteA
 * refuses unsuitable arguments, lets Check turn the text into an address or a resolved path, and
 * passes the result to the function held in g_opener. The default, DesktopOpener, returns as soon
 * as the child is started; a detached thread waits for it and sends a quick failure to
 * AfxReportShellFailure. Opener and reporter are process-wide atomics, so they can be exchanged
 * while such a thread still runs.
 */
#include "system/Shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "system/LayerStrings.h"
#include "system/Module.h"
#include "system/Paths.h"
#include "system/Resources.h"

extern char** environ;

namespace {

// An opener that ends this soon after it started did its work (or failed at it); one that runs
// longer is a browser or viewer run in its foreground, whose end says nothing about the opening.
constexpr auto kVerdictTime = std::chrono::seconds(10);

// TRUE means only that the process was started; a failure of the opener itself comes later through
// the reporter. The target is one element of argv and no shell reads it, so blanks or quotes in it
// need no escaping.
BOOL DesktopOpener(LPCSTR target) {
  std::string program = "xdg-open";
  std::string arg = target;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    AfxReportShellFailure(target, "xdg-open could not be started");
    return FALSE;
  }
  // The thread takes its own copy of the target, since the caller's string is gone once
  // ShellExecuteA returns. Its waitpid also reaps the child, which would otherwise stay a zombie.
  std::thread([pid, arg] {
    const auto started = std::chrono::steady_clock::now();
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (std::chrono::steady_clock::now() - started > kVerdictTime) return;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    const std::string why = WIFEXITED(status) ? "xdg-open ended with status " + std::to_string(WEXITSTATUS(status))
                                              : "xdg-open ended by signal " + std::to_string(WTERMSIG(status));
    AfxReportShellFailure(arg.c_str(), why.c_str());
  }).detach();
  return TRUE;
}

std::atomic<AFX_SHELL_FAILURE_REPORTER> g_reporter{nullptr};

std::atomic<AFX_SHELL_OPENER> g_opener{DesktopOpener};

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  return AfxCompareNoCaseN(s.c_str(), prefix, std::strlen(prefix)) == 0;
}

// "%20" and the like of a file address, back to bytes; a NUL is refused.
bool PercentDecode(std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A '%' without two hex digits after it is kept as it stands: "a%20b" becomes "a b", while
    // "50%" is unchanged.
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit((unsigned char)s[i + 1]) &&
        std::isxdigit((unsigned char)s[i + 2])) {
      char c = (char)std::stoi(s.substr(i + 1, 2), nullptr, 16);
      if (c == 0) return false;
      out += c;
      i += 2;
    } else {
      out += s[i];
    }
  }
  s = out;
  return true;
}

std::string RealPath(const std::string& p) {
  char* real = realpath(p.c_str(), nullptr);
  if (!real) return {};
  std::string s(real);
  std::free(real);
  return s;
}

// The target to hand to the opener, or an SE_ERR_* code.
int Check(const std::string& file, std::string& target) {
  for (unsigned char c : file)
    if (c < 0x20 || c == 0x7F) return SE_ERR_ACCESSDENIED;
  if (StartsWithNoCase(file, "http://") || StartsWithNoCase(file, "https://")) {
    size_t hostStart = file.find("//") + 2;
    if (hostStart >= file.size() || file[hostStart] == '/' || file.find(' ') != std::string::npos)
      return SE_ERR_ACCESSDENIED;
    target = file;
    return 0;
  }
  std::string path = file;
  if (StartsWithNoCase(path, "file://")) {
    path = path.substr(7);
    if (!PercentDecode(path)) return SE_ERR_ACCESSDENIED;
  } else if (path.find(':') != std::string::npos && path.find(':') < path.find_first_of("/\\"))
    return SE_ERR_ACCESSDENIED;  // another scheme (mailto:, javascript:, ...)
  path = AfxNativePath(path.c_str()).str();
  if (path.empty() || path[0] != '/') path = AfxGetModuleFolder().str() + path;
  std::string real = RealPath(path);
  if (real.empty()) return SE_ERR_FNF;
  std::string folder = RealPath(AfxGetModuleFolder().str());
  if (folder.empty()) return SE_ERR_ACCESSDENIED;
  // The closing slash makes the prefix end at a folder name: with "/opt/app/" a file in
  // "/opt/app-old" does not match. Both sides went through realpath, so ".." and symbolic links
  // that lead out of the folder are caught too.
  if (folder.back() != '/') folder += '/';
  if (real.compare(0, folder.size(), folder) != 0) return SE_ERR_ACCESSDENIED;
  target = real;
  return 0;
}

}  // namespace

// g_opener is never null, so ShellExecuteA can call it untested.
void AfxSetShellOpener(AFX_SHELL_OPENER opener) { g_opener.store(opener ? opener : DesktopOpener); }

void AfxSetShellFailureReporter(AFX_SHELL_FAILURE_REPORTER reporter) { g_reporter.store(reporter); }

CString AfxShellFailureText(LPCSTR lpszTarget, LPCSTR lpszWhy) {
  return AfxLoadLayerText(AFX_IDS_SHELL_OPEN_FAILED,
                          "Nothing on this desktop could open %1: no web browser or viewer for it is installed (%2).",
                          lpszTarget, lpszWhy);
}

void AfxReportShellFailure(LPCSTR lpszTarget, LPCSTR lpszWhy) {
  if (AFX_SHELL_FAILURE_REPORTER reporter = g_reporter.load()) {
    reporter(lpszTarget, lpszWhy);
    return;
  }
  std::fprintf(stderr, "%s\n", AfxShellFailureText(lpszTarget, lpszWhy).GetString());
}

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR, INT) {
  auto code = [](int c) { return reinterpret_cast<HINSTANCE>((INT_PTR)c); };
  if (lpOperation && *lpOperation && AfxCompareNoCase(lpOperation, "open") != 0) return code(SE_ERR_NOASSOC);
  if (lpParameters && *lpParameters) return code(SE_ERR_ACCESSDENIED);
  if (!lpFile || !*lpFile) return code(SE_ERR_FNF);
  std::string target;
  if (int err = Check(lpFile, target)) return code(err);
  if (!g_opener.load()(target.c_str())) return code(SE_ERR_NOASSOC);
  return code(42);
}
