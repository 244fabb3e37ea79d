// Global memory blocks: movable or fixed, locked for access, sized, freed; what streams over
// memory and pictures loaded from memory are made of.
#pragma once

#include "core/Types.h"

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// A block of uBytes (NULL when memory fails). Fixed and movable blocks are both reached through
// GlobalLock here; a fixed block's handle is not its address.
HGLOBAL GlobalAlloc(UINT uFlags, size_t uBytes);
// The block's first byte (NULL for an unknown handle); every lock needs its GlobalUnlock.
LPVOID GlobalLock(HGLOBAL hMem);
// TRUE while locks remain, FALSE once the last one is gone.
BOOL GlobalUnlock(HGLOBAL hMem);
size_t GlobalSize(HGLOBAL hMem);
// NULL on success, the handle when it is unknown.
HGLOBAL GlobalFree(HGLOBAL hMem);
