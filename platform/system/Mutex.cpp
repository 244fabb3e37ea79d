/*
 * Builds mutex handles on the shared kernel-object base, with ownership between threads kept in
 * memory and named mutexes announced to other processes by a flock on a file. CreateMutexA looks a
 * name up in this process's table first and tries the file lock only for a name not found there;
 * waits then go through IsSignaled and Acquire, and ReleaseMutex undoes one Acquire. The table and
 * the file lock are guarded by g_namesMutex, owner and count by the common wait lock, and
 * CreateMutexA leaves the first before it takes the second.
 */
#include "system/Mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "system/DataRoot.h"
#include "core/Exceptions.h"
#include "system/KernelObject.h"

namespace {

class MutexObject : public AfxKernelObject {
 public:
  MutexObject(std::string name, int socket) : m_name(std::move(name)), m_socket(socket) {}
  ~MutexObject() override;
  // The answer depends on the calling thread: the owner may pass again without blocking. Two waits
  // by one thread leave m_count at 2 and need two ReleaseMutex calls.
  bool IsSignaled() const override { return m_count == 0 || m_owner == std::this_thread::get_id(); }
  void Acquire() override {
    m_owner = std::this_thread::get_id();
    ++m_count;
  }
  std::string m_name;
  // The descriptor of the locked file; -1 for an unnamed mutex and for a name another process
  // holds.
  int m_socket;
  std::thread::id m_owner;
  int m_count = 0;
};

std::mutex g_namesMutex;
std::map<std::string, MutexObject*>& Names() {
  static std::map<std::string, MutexObject*> names;
  return names;
}

MutexObject::~MutexObject() {
  if (m_socket >= 0) close(m_socket);
  if (m_name.empty()) return;
  std::lock_guard<std::mutex> lock(g_namesMutex);
  auto it = Names().find(m_name);
  // The table holds plain pointers, so the entry must go with the object, but only if it is still
  // this object's.
  if (it != Names().end() && it->second == this) Names().erase(it);
}

unsigned long long Fnv1a(const std::string& s) {
  unsigned long long h = 1469598103934665603ULL;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

// The lock file of a mutex name in the private folder of the current data root.
std::string LockFileOf(const std::string& mutexName) {
  char file[64];
  std::snprintf(file, sizeof file, "mutex-%016llx.lock", Fnv1a(mutexName));
  return std::string(AfxGetDataFolder("run").GetString()) + file;
}

// Takes the lock of a name; -1 when another process holds it (*taken) or the file cannot be used.
int HoldName(const std::string& file, bool* taken) {
  *taken = false;
  // O_CLOEXEC keeps a started program from inheriting the descriptor, which would hold the name
  // after this process ends.
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, AFX_PRIVATE_FILE_MODE);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return -1;
  }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    *taken = errno == EWOULDBLOCK;
    close(fd);
    return -1;
  }
  return fd;
}

MutexObject* FromHandle(HANDLE h) { return dynamic_cast<MutexObject*>(AfxObjectFromHandle(h)); }

}  // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName) {
  // Names are scoped to the data root, in this process as between processes.
  std::string name = lpName && *lpName ? std::string(AfxGetDataRoot().GetString()) + '\n' + lpName : "";
  MutexObject* m = nullptr;
  bool exists = false;
  if (name.empty()) {
    m = new MutexObject("", -1);
  } else {
    std::lock_guard<std::mutex> lock(g_namesMutex);
    auto it = Names().find(name);
    if (it != Names().end()) {
      it->second->AddRef();
      m = it->second;
      exists = true;
    } else {
      bool taken = false;
      // Done under g_namesMutex, since a second open of the file in this process would also find
      // it locked.
      int fd = HoldName(LockFileOf(lpName), &taken);
      if (fd < 0 && !taken) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
      }
      exists = taken;
      m = new MutexObject(name, fd);
      Names()[name] = m;
    }
  }
  // An existing mutex is not acquired even when asked for; the caller must wait on the handle.
  if (bInitialOwner && !exists) {
    std::lock_guard<std::mutex> lock(AfxKernelObject::WaitLock());
    m->Acquire();
  }
  SetLastError(exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return AfxHandleFromObject(m);
}

BOOL ReleaseMutex(HANDLE hMutex) {
  MutexObject* m = FromHandle(hMutex);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(AfxKernelObject::WaitLock());
    if (m->m_count == 0 || m->m_owner != std::this_thread::get_id()) {
      SetLastError(288);  // ERROR_NOT_OWNER
      return FALSE;
    }
    // The owner is cleared only when the last nested acquire is undone.
    if (--m->m_count == 0) m->m_owner = std::thread::id();
  }
  AfxKernelObject::NotifyAll();
  return TRUE;
}

CString AfxGetMutexLockFile(LPCSTR lpName) {
  return CString(LockFileOf(lpName ? lpName : ""));
}

CMutex::CMutex(BOOL bInitiallyOwn, LPCSTR lpszName, LPSECURITY_ATTRIBUTES lpsaAttribute) : CSyncObject(lpszName) {
  m_hObject = CreateMutexA(lpsaAttribute, bInitiallyOwn, lpszName);
  if (!m_hObject) AfxThrowMemoryException();
}
