// Mutexes. A named mutex is also seen by the other processes of this user on this data root:
// its name is held as a lock on a file in the data root's "run" folder, which only this user can
// enter, and the kernel lets the lock go the moment the holding process ends, however it ends.
// CreateMutexA of a name that another process (or this one) holds gives a handle with
// GetLastError() == ERROR_ALREADY_EXISTS. Only the process that created the name keeps it alive;
// waits and ownership work between the threads of one process.
#pragma once

#include "system/Event.h"

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
BOOL ReleaseMutex(HANDLE hMutex);
// The file whose lock holds the mutex name lpName on the current data root.
CString AfxGetMutexLockFile(LPCSTR lpName);

class CMutex : public CSyncObject {
 public:
  explicit CMutex(BOOL bInitiallyOwn = FALSE, LPCSTR lpszName = nullptr, LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr);
  BOOL Unlock() override { return ReleaseMutex(m_hObject); }
};
