#include "system/LocalMemory.h"

#include <malloc.h>

#include <cstdlib>

HLOCAL LocalAlloc(UINT uFlags, size_t uBytes) {
  void* p = (uFlags & LMEM_ZEROINIT) ? std::calloc(1, uBytes ? uBytes : 1) : std::malloc(uBytes ? uBytes : 1);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

HLOCAL LocalFree(HLOCAL hMem) {
  std::free(hMem);
  return nullptr;
}

namespace {
// Stands for the one heap there is.
int g_processHeap;
}  // namespace

HANDLE GetProcessHeap() { return &g_processHeap; }

size_t HeapCompact(HANDLE hHeap, DWORD) {
  if (hHeap != &g_processHeap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Every arena, the free pages inside them too.
  malloc_trim(0);
  return 0;
}
