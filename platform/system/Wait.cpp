/*
 * Implements waiting for all kernel objects with one mutex and one condition variable. Code that
 * changes an object's state does so under WaitLock and then calls NotifyAll; each waiter wakes,
 * tests its own objects again and sleeps on if they are not ready. Handles are counted references
 * to the objects: DuplicateHandle adds one and CloseHandle drops one.
 */
#include "system/Wait.h"

#include <vector>

#include "system/KernelObject.h"

// A local static is built on first use, so it is ready even for objects created during static
// initialisation.
std::mutex& AfxKernelObject::WaitLock() {
  static std::mutex lock;
  return lock;
}

std::condition_variable& AfxKernelObject::WaitCondition() {
  static std::condition_variable cv;
  return cv;
}

// Waiters on different objects share the condition, so waking just one could pick a thread this
// change does not concern.
void AfxKernelObject::NotifyAll() { WaitCondition().notify_all(); }

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return WaitForMultipleObjects(1, &hHandle, TRUE, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
  if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // The wait adds no references, so the caller keeps the handles open until it returns.
  std::vector<AfxKernelObject*> objects;
  for (DWORD i = 0; i < nCount; ++i) {
    AfxKernelObject* o = AfxObjectFromHandle(lpHandles[i]);
    if (!o) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(o);
  }
  // Fixed once, so wake-ups for other objects do not lengthen the wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
  std::unique_lock<std::mutex> lock(AfxKernelObject::WaitLock());
  for (;;) {
    if (bWaitAll) {
      bool all = true;
      for (AfxKernelObject* o : objects) all = all && o->IsSignaled();
      if (all) {
        // Acquired only when all are signalled, in the same locked pass, so a wait never takes
        // part of a set.
        for (AfxKernelObject* o : objects) o->Acquire();
        return WAIT_OBJECT_0;
      }
    } else {
      // The lowest signalled index wins, and only that object is acquired.
      for (DWORD i = 0; i < nCount; ++i) {
        if (objects[i]->IsSignaled()) {
          objects[i]->Acquire();
          return WAIT_OBJECT_0 + i;
        }
      }
    }
    // Tested after the objects, so a timeout of 0 polls them once.
    if (dwMilliseconds == 0) return WAIT_TIMEOUT;
    if (dwMilliseconds == INFINITE) {
      AfxKernelObject::WaitCondition().wait(lock);
    } else if (AfxKernelObject::WaitCondition().wait_until(lock, deadline) == std::cv_status::timeout) {
      // One last look, then time out.
      dwMilliseconds = 0;
    }
  }
}

BOOL CloseHandle(HANDLE hObject) {
  AfxKernelObject* o = AfxObjectFromHandle(hObject);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  o->Release();
  return TRUE;
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>((LONG_PTR)-1); }

BOOL DuplicateHandle(HANDLE, HANDLE hSourceHandle, HANDLE, LPHANDLE lpTargetHandle, DWORD, BOOL, DWORD dwOptions) {
  AfxKernelObject* o = AfxObjectFromHandle(hSourceHandle);
  if (!o || !lpTargetHandle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Both handles have the same value. With the close flag the source's reference passes to the
  // target; otherwise a new one is added and each handle needs its own CloseHandle.
  if (!(dwOptions & DUPLICATE_CLOSE_SOURCE)) o->AddRef();
  *lpTargetHandle = hSourceHandle;
  return TRUE;
}
