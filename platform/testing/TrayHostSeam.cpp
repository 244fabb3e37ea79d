/*
 * Stands in for the tray host through a static hook, which finds the living object by a file-level
 * pointer and appends each call to its list.
 */
#include "testing/TrayHostSeam.h"

#include <cstring>

namespace qvtest {

namespace {
FakeTrayHost* g_host = nullptr;
}

FakeTrayHost::FakeTrayHost(bool available) : m_available(available) {
  g_host = this;
  AfxSetTrayHostHook(&FakeTrayHost::Hook);
}

FakeTrayHost::~FakeTrayHost() {
  AfxSetTrayHostHook(nullptr);
  // A later host may have taken the pointer over; it is cleared only if it still names this one.
  if (g_host == this) g_host = nullptr;
}

BOOL FakeTrayHost::Hook(DWORD dwMessage, const NOTIFYICONDATAA* pData) {
  if (!g_host) return FALSE;
  // The tip is a fixed array that may be full without a terminator, so its length is bounded by
  // the array's size.
  Call c{dwMessage, pData->hWnd, pData->uID, pData->uFlags, pData->uCallbackMessage,
         std::string(pData->szTip, strnlen(pData->szTip, sizeof pData->szTip))};
  g_host->m_calls.push_back(c);
  return g_host->m_available ? TRUE : FALSE;
}

int FakeTrayHost::Count(DWORD message) const {
  int n = 0;
  for (const Call& c : m_calls)
    if (c.message == message) ++n;
  return n;
}

bool FakeTrayHost::Click(HWND hWnd, UINT uID, UINT nMouseMessage) {
  return AfxNotifyIconMouse(hWnd, uID, nMouseMessage) != FALSE;
}

}  // namespace qvtest
