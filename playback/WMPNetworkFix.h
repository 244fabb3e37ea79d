// CWMPNetworkFix: prepares the machine for streaming: the system's Internet offline switch off at
// start, and the Windows Media cache folders of the user emptied before the host is made. Only a
// local object of its caller; it never makes a window.
#pragma once

#include "core/Afx.h"
#include "system/Registry.h"
#include "ui/Wnd.h"

class CWMPNetworkFix : public CWnd {
  DECLARE_DYNAMIC(CWMPNetworkFix)
 public:
  CWMPNetworkFix() = default;
  ~CWMPNetworkFix() override = default;

  // Turns the offline switch off when it is on or cannot be read (result 1); otherwise the value
  // read, left alone.
  int CheckOfflineMode();
  void Initialize();
  void SetOnlineMode();
  // Empties the two Windows Media cache trees below the Local Application Data folder, keeping
  // every "index.dat" and the folders themselves.
  void ClearWMPCache();
  void ClearCacheAndSetOnline();

  // Opens (or creates) the key and sets a REG_DWORD; TRUE when the value was set.
  BOOL WriteRegistryDword(HKEY hRoot, LPCSTR lpszKey, LPCSTR lpszName, DWORD dwValue);
  // Opens the key and reads 4 bytes of the value whatever its type; TRUE when that worked.
  BOOL ReadRegistryDword(HKEY hRoot, LPCSTR lpszKey, LPCSTR lpszName, DWORD& dwValue);
};
