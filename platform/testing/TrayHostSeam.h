// The test seam for the desktop's tray host: while a FakeTrayHost lives, the notification-area
// calls go to it (a build machine has no tray), it records them, and a test clicks the icons.
#pragma once

#include <string>
#include <vector>

#include "ui/NotifyIcon.h"

namespace qvtest {

class FakeTrayHost {
 public:
  struct Call {
    DWORD message;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    std::string tip;
  };

  // available FALSE: the host refuses every icon, as a desktop without a tray does.
  explicit FakeTrayHost(bool available = true);
  ~FakeTrayHost();
  FakeTrayHost(const FakeTrayHost&) = delete;
  FakeTrayHost& operator=(const FakeTrayHost&) = delete;

  void SetAvailable(bool available) { m_available = available; }
  const std::vector<Call>& Calls() const { return m_calls; }
  int Count(DWORD message) const;
  // The user presses a mouse button on the icon (WM_LBUTTONDOWN, WM_RBUTTONDOWN, ...): the
  // owner gets its callback message, as from a real host.
  bool Click(HWND hWnd, UINT uID, UINT nMouseMessage);

 private:
  static BOOL Hook(DWORD dwMessage, const NOTIFYICONDATAA* pData);
  bool m_available;
  std::vector<Call> m_calls;
};

}  // namespace qvtest
