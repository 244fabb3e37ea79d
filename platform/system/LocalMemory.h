// Local memory blocks, as FormatMessageA allocates them for its caller.
#pragma once

#include "core/Types.h"

typedef HANDLE HLOCAL;
#define LMEM_FIXED 0x0000u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

HLOCAL LocalAlloc(UINT uFlags, size_t uBytes);
// NULL on success, as the system call does.
HLOCAL LocalFree(HLOCAL hMem);
