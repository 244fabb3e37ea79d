// Worker threads: AfxBeginThread with a worker function, and the CWinThread that stands for it.
#pragma once

#include "core/Object.h"
#include "system/Files.h"
#include "system/Wait.h"

typedef UINT (*AFX_THREADPROC)(LPVOID pParam);

#define CREATE_SUSPENDED 0x00000004u
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_TIME_CRITICAL 15

class CWinThread : public CObject {
 public:
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  ~CWinThread() override;

  // Starts the thread (held at its start with CREATE_SUSPENDED until ResumeThread).
  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
  // The previous suspend count (1 for a thread created suspended, 0 for a running one).
  DWORD ResumeThread();
  // Priorities are recorded only; every thread runs at the normal priority here.
  BOOL SetThreadPriority(int nPriority);
  int GetThreadPriority() const { return m_nPriority; }
  operator HANDLE() const { return m_hThread; }

  HANDLE m_hThread = nullptr;  // signalled when the thread has ended
  DWORD m_nThreadID = 0;
  // When TRUE, the object deletes itself once its thread ends; set it FALSE to wait on
  // m_hThread and delete the object yourself.
  BOOL m_bAutoDelete = TRUE;

 private:
  static void Main(CWinThread* self);
  AFX_THREADPROC m_pfnThreadProc;
  LPVOID m_pThreadParams;
  int m_nPriority = THREAD_PRIORITY_NORMAL;
};

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Ends the calling worker thread with the code (by unwinding it, so destructors run).
[[noreturn]] void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);

// STILL_ACTIVE while the thread runs, then the worker function's result.
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
DWORD GetCurrentThreadId();
