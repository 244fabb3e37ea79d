// CWMPNetworkFix: the repair of the system's offline switch. For now the least the application
// object calls.
#pragma once

#include "core/Afx.h"

class CWMPNetworkFix {
 public:
  BOOL CheckOfflineMode() { return TRUE; }
  void Initialize() {}
};
