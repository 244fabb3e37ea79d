// Kernel objects behind HANDLEs (events, mutexes, threads, processes): reference counted, and
// waited on through one condition variable, so that a wait can span several kinds at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/Types.h"

class AfxKernelObject {
 public:
  AfxKernelObject() = default;
  virtual ~AfxKernelObject() = default;
  AfxKernelObject(const AfxKernelObject&) = delete;
  AfxKernelObject& operator=(const AfxKernelObject&) = delete;

  void AddRef() { m_refs.fetch_add(1); }
  void Release() {
    if (m_refs.fetch_sub(1) == 1) delete this;
  }

  // Called with the wait lock held: whether a wait would end now, and taking what the wait
  // takes (an auto-reset event resets, a mutex becomes owned by the caller).
  virtual bool IsSignaled() const = 0;
  virtual void Acquire() {}

  // The one lock every state change and wait takes; notify after changing a state.
  static std::mutex& WaitLock();
  static void NotifyAll();
  static std::condition_variable& WaitCondition();

 private:
  std::atomic<int> m_refs{1};
};

// A handle is the object's address; NULL and INVALID_HANDLE_VALUE are no object.
inline AfxKernelObject* AfxObjectFromHandle(HANDLE h) {
  return (h && h != INVALID_HANDLE_VALUE) ? static_cast<AfxKernelObject*>(h) : nullptr;
}
inline HANDLE AfxHandleFromObject(AfxKernelObject* o) { return static_cast<HANDLE>(o); }
