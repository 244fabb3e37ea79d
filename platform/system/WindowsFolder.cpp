/*
 * Asks for the "windows" data folder at each call and copies it only if path and NUL both fit.
 */
#include "system/WindowsFolder.h"

#include <cstring>

#include "system/DataRoot.h"

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
  CString folder = AfxGetDataFolder("windows");
  UINT len = (UINT)folder.GetLength();
  if (!lpBuffer || uSize < len + 1) return len + 1;
  std::memcpy(lpBuffer, folder.GetString(), len + 1);
  return len;
}
