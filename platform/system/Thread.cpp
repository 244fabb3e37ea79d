/*
 * Runs worker functions on detached std::threads and shows each as a kernel object that can be
 * waited on. CreateThread and Main meet in a handshake under the shared wait lock: Main publishes
 * its id, CreateThread takes it, and only then may the worker function run. The ThreadObject
 * outlives the CWinThread if need be, as the handle and the running thread each hold a reference.
 * The state in it that both sides use changes under that lock, followed by a notify for the
 * waiters.
 */
#include "system/Thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "system/KernelObject.h"

namespace {

class ThreadObject : public AfxKernelObject {
 public:
  bool IsSignaled() const override { return m_ended; }
  bool m_ended = false;
  bool m_started = false;  // released from its start (not suspended)
  bool m_known = false;    // its creator has taken the id, so the object may go
  DWORD m_exitCode = STILL_ACTIVE;
  DWORD m_threadId = 0;
};

// Gives null for a handle to another kind of object, which callers treat as an invalid handle.
ThreadObject* FromHandle(HANDLE h) { return dynamic_cast<ThreadObject*>(AfxObjectFromHandle(h)); }

// Thrown by AfxEndThread and caught in Main. A worker function that catches everything must throw
// it on, or the thread does not end there.
struct EndThread {
  UINT code;
};

}  // namespace

DWORD GetCurrentThreadId() { return (DWORD)syscall(SYS_gettid); }

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

CWinThread::~CWinThread() {
  if (m_hThread) CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT, LPSECURITY_ATTRIBUTES) {
  if (m_hThread || !m_pfnThreadProc) return FALSE;
  auto* t = new ThreadObject;
  t->m_started = !(dwCreateFlags & CREATE_SUSPENDED);
  m_hThread = AfxHandleFromObject(t);
  t->AddRef();  // the running thread's own reference
  try {
    std::thread(&CWinThread::Main, this).detach();
  } catch (...) {
    // No thread was started, so its reference is dropped here as well as the handle's.
    t->Release();
    CloseHandle(m_hThread);
    m_hThread = nullptr;
    return FALSE;
  }
  // The id is known once the thread runs; wait for it so that m_nThreadID is set on return.
  std::unique_lock<std::mutex> lock(AfxKernelObject::WaitLock());
  AfxKernelObject::WaitCondition().wait(lock, [t] { return t->m_threadId != 0; });
  m_nThreadID = t->m_threadId;
  // Main waits for this even when not suspended. From the unlock on, the worker may finish and
  // delete this CWinThread, so no member may be touched after it.
  t->m_known = true;
  lock.unlock();
  AfxKernelObject::NotifyAll();
  return TRUE;
}

void CWinThread::Main(CWinThread* self) {
  ThreadObject* t = FromHandle(self->m_hThread);
  {
    std::unique_lock<std::mutex> lock(AfxKernelObject::WaitLock());
    t->m_threadId = GetCurrentThreadId();
    AfxKernelObject::NotifyAll();
    AfxKernelObject::WaitCondition().wait(lock, [t] { return t->m_started && t->m_known; });
  }
  UINT code = 0;
  try {
    code = self->m_pfnThreadProc(self->m_pThreadParams);
  } catch (EndThread& e) {
    code = e.code;
  }
  bool autoDelete = self->m_bAutoDelete;
  // Comes before the end is signalled, so a waiter that wakes finds the CWinThread already gone.
  // From here on only t may be used.
  if (autoDelete) delete self;  // closes its handle; the thread keeps its own reference
  {
    std::lock_guard<std::mutex> lock(AfxKernelObject::WaitLock());
    // Set together with m_ended under the lock, so whoever sees the thread ended also reads its
    // final code.
    t->m_exitCode = code;
    t->m_ended = true;
  }
  AfxKernelObject::NotifyAll();
  t->Release();
}

DWORD CWinThread::ResumeThread() {
  ThreadObject* t = FromHandle(m_hThread);
  if (!t) return (DWORD)-1;
  DWORD previous;
  {
    std::lock_guard<std::mutex> lock(AfxKernelObject::WaitLock());
    // A suspended thread gives 1 on the first call and 0 on the next; there is no deeper count.
    previous = t->m_started ? 0 : 1;
    t->m_started = true;
  }
  AfxKernelObject::NotifyAll();
  return previous;
}

BOOL CWinThread::SetThreadPriority(int nPriority) {
  m_nPriority = nPriority;
  return TRUE;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  auto* thread = new CWinThread(pfnThreadProc, pParam);
  thread->SetThreadPriority(nPriority);
  // On success with m_bAutoDelete still TRUE, the object may be deleted at any time after this
  // call unless the thread was created suspended.
  if (!thread->CreateThread(dwCreateFlags, nStackSize, lpSecurityAttrs)) {
    delete thread;
    return nullptr;
  }
  return thread;
}

void AfxEndThread(UINT nExitCode, BOOL) { throw EndThread{nExitCode}; }

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
  ThreadObject* t = FromHandle(hThread);
  if (!t || !lpExitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(AfxKernelObject::WaitLock());
  *lpExitCode = t->m_exitCode;
  return TRUE;
}
