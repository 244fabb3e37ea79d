/*
 * Keeps events as kernel objects with a signalled state, and named ones can be found again through
 * a map shared by the process. The free functions turn a handle back into its object and change
 * the state under the wait lock common to kernel objects; setting also notifies the waiters.
 * CEvent holds such a handle, and its base class closes it.
 */
#include "system/Event.h"

#include <map>
#include <string>
#include <thread>

#include "core/Exceptions.h"
#include "system/KernelObject.h"

namespace {

class EventObject : public AfxKernelObject {
 public:
  EventObject(bool manual, bool state, std::string name) : m_manual(manual), m_state(state), m_name(std::move(name)) {}
  ~EventObject() override;
  bool IsSignaled() const override { return m_state; }
  // A successful wait on an automatic event uses up the signal; a manual one stays set until
  // ResetEvent.
  void Acquire() override {
    if (!m_manual) m_state = false;
  }
  bool m_manual;
  bool m_state;
  std::string m_name;
};

std::mutex g_namesMutex;
// Guarded by g_namesMutex. The pointers hold no reference, so the destructor must take its own
// entry out.
std::map<std::string, EventObject*>& Names() {
  static std::map<std::string, EventObject*> names;
  return names;
}

EventObject::~EventObject() {
  if (m_name.empty()) return;
  std::lock_guard<std::mutex> lock(g_namesMutex);
  auto it = Names().find(m_name);
  if (it != Names().end() && it->second == this) Names().erase(it);
}

// Null for a handle to another kind of object, which callers report as ERROR_INVALID_HANDLE.
EventObject* FromHandle(HANDLE h) { return dynamic_cast<EventObject*>(AfxObjectFromHandle(h)); }

}  // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
  std::string name = lpName ? lpName : "";
  if (!name.empty()) {
    std::lock_guard<std::mutex> lock(g_namesMutex);
    auto it = Names().find(name);
    if (it != Names().end()) {
      // The existing event keeps its own reset mode and state: both arguments are ignored, and
      // ERROR_ALREADY_EXISTS tells the caller so.
      it->second->AddRef();
      SetLastError(ERROR_ALREADY_EXISTS);
      return AfxHandleFromObject(it->second);
    }
    auto* e = new EventObject(bManualReset, bInitialState, name);
    Names()[name] = e;
    SetLastError(ERROR_SUCCESS);
    return AfxHandleFromObject(e);
  }
  SetLastError(ERROR_SUCCESS);
  return AfxHandleFromObject(new EventObject(bManualReset, bInitialState, ""));
}

BOOL SetEvent(HANDLE hEvent) {
  EventObject* e = FromHandle(hEvent);
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(AfxKernelObject::WaitLock());
    e->m_state = true;
  }
  AfxKernelObject::NotifyAll();
  return TRUE;
}

BOOL ResetEvent(HANDLE hEvent) {
  EventObject* e = FromHandle(hEvent);
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(AfxKernelObject::WaitLock());
  e->m_state = false;
  return TRUE;
}

BOOL PulseEvent(HANDLE hEvent) {
  // Without a list of waiters, a pulse is a short set: waiters woken now see it.
  if (!SetEvent(hEvent)) return FALSE;
  std::this_thread::yield();
  return ResetEvent(hEvent);
}

CSyncObject::~CSyncObject() {
  if (m_hObject) CloseHandle(m_hObject);
}

// A timeout and a failed wait both come back as FALSE.
BOOL CSyncObject::Lock(DWORD dwTimeout) { return WaitForSingleObject(m_hObject, dwTimeout) == WAIT_OBJECT_0; }

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCSTR lpszName, LPSECURITY_ATTRIBUTES lpsaAttribute)
    : CSyncObject(lpszName) {
  m_hObject = CreateEventA(lpsaAttribute, bManualReset, bInitiallyOwn, lpszName);
  if (!m_hObject) AfxThrowMemoryException();
}
