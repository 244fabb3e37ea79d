// Local memory blocks, as FormatMessageA allocates them for its caller, and the process heap.
#pragma once

#include "core/Types.h"

typedef HANDLE HLOCAL;
#define LMEM_FIXED 0x0000u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

HLOCAL LocalAlloc(UINT uFlags, size_t uBytes);
// NULL on success, as the system call does.
HLOCAL LocalFree(HLOCAL hMem);

// The heap that malloc and new allocate from (one for the process, whatever thread allocated).
HANDLE GetProcessHeap();
// Gives the free memory of the heap back to the system (every thread's part of it), so that a
// large piece of work let go leaves the process as small as before it. Returns 0: the size of the
// largest free block left is not known here.
size_t HeapCompact(HANDLE hHeap, DWORD dwFlags);
