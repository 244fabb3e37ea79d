// The Windows folder: the data root's "windows" folder.
#pragma once

#include "core/Types.h"

// Copies the folder (ending with "/") and its NUL into the buffer and returns its length without
// the NUL; when the buffer is too small, returns the size needed including the NUL and copies
// nothing.
UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
