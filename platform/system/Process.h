// Child processes: CreateProcessA runs a program directly (never through a shell), and its
// process handle is waited on and asked for its exit code like the system's.
#pragma once

#include <vector>

#include "system/Files.h"
#include "system/Wait.h"

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
typedef STARTUPINFOA* LPSTARTUPINFOA;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

#define STARTF_USESHOWWINDOW 0x00000001u
#define CREATE_NO_WINDOW 0x08000000u
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define DETACHED_PROCESS 0x00000008u

// The program is lpApplicationName, else the first word of lpCommandLine (searched on PATH when
// it holds no separator). The command line is split into arguments by the usual rules: blanks
// separate, double quotes group, a backslash escapes a quote. lpCurrentDirectory is the child's
// folder. The thread handle of PROCESS_INFORMATION is a second handle to the process.
BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                    LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation);
// STILL_ACTIVE while it runs; then its exit status (128 + the signal for one killed by a signal).
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
DWORD GetCurrentProcessId();

// The layer's own form of CreateProcessA without a command line: the program (a path, or a name
// searched on PATH) gets exactly these arguments; args[0] is its own name.
BOOL AfxCreateProcessArgs(LPCSTR lpProgram, const std::vector<CString>& args, LPVOID lpEnvironment,
                          LPCSTR lpCurrentDirectory, LPPROCESS_INFORMATION lpProcessInformation);

// The arguments of a command line, split as CreateProcessA splits them.
std::vector<CString> AfxSplitCommandLine(LPCSTR lpCommandLine);
