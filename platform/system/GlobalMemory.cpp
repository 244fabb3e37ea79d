/*
 * Hands out memory blocks whose handle is the address of a small record, not of the bytes. One
 * mutex guards the set of live records, and calls taking a handle look it up there before reading
 * it, so Find must run with that mutex held.
 */
#include "system/GlobalMemory.h"

#include <cstdlib>
#include <mutex>
#include <unordered_set>

namespace {

struct GlobalBlock {
  BYTE* data = nullptr;
  size_t size = 0;
  int locks = 0;
};

// Handles are checked against the live blocks, so a stale or foreign handle is refused instead of
// being read through.
std::mutex& BlocksLock() {
  static std::mutex m;
  return m;
}
std::unordered_set<GlobalBlock*>& Blocks() {
  static std::unordered_set<GlobalBlock*> blocks;
  return blocks;
}

GlobalBlock* Find(HGLOBAL h) {
  auto* b = static_cast<GlobalBlock*>(h);
  return Blocks().count(b) ? b : nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, size_t uBytes) {
  // malloc(0) may return null, which would look like a failure; the record still keeps the 0 asked
  // for.
  size_t n = uBytes ? uBytes : 1;
  void* p = (uFlags & GMEM_ZEROINIT) ? std::calloc(1, n) : std::malloc(n);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* b = new GlobalBlock{static_cast<BYTE*>(p), uBytes, 0};
  std::lock_guard<std::mutex> lock(BlocksLock());
  Blocks().insert(b);
  return b;
}

LPVOID GlobalLock(HGLOBAL hMem) {
  std::lock_guard<std::mutex> lock(BlocksLock());
  GlobalBlock* b = Find(hMem);
  if (!b) return nullptr;
  ++b->locks;
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
  std::lock_guard<std::mutex> lock(BlocksLock());
  GlobalBlock* b = Find(hMem);
  if (!b || b->locks == 0) return FALSE;
  // After two locks the first unlock gives TRUE and the second FALSE.
  return --b->locks > 0;
}

size_t GlobalSize(HGLOBAL hMem) {
  std::lock_guard<std::mutex> lock(BlocksLock());
  GlobalBlock* b = Find(hMem);
  return b ? b->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  std::lock_guard<std::mutex> lock(BlocksLock());
  GlobalBlock* b = Find(hMem);
  if (!b) return hMem;
  Blocks().erase(b);
  std::free(b->data);
  delete b;
  return nullptr;
}
