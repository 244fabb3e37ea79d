// Mutexes. A named mutex is also seen by the other processes of this user on this data root:
// its name is held as a socket address in the abstract namespace, which the kernel frees the
// moment the holding process ends, however it ends. CreateMutexA of a name that another
// process (or this one) holds gives a handle with GetLastError() == ERROR_ALREADY_EXISTS.
// Only the process that created the name keeps it alive; waits and ownership work between the
// threads of one process.
#pragma once

#include "system/Event.h"

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
BOOL ReleaseMutex(HANDLE hMutex);

class CMutex : public CSyncObject {
 public:
  explicit CMutex(BOOL bInitiallyOwn = FALSE, LPCSTR lpszName = nullptr, LPSECURITY_ATTRIBUTES lpsaAttribute = nullptr);
  BOOL Unlock() override { return ReleaseMutex(m_hObject); }
};
