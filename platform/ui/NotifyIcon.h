// The notification-area icon (Shell_NotifyIconA): an icon with a tip in the desktop's tray that
// reports the mouse to its owner window through the owner's callback message, with the icon's
// id in wParam and the mouse message in lParam.
#pragma once

#include "core/Types.h"
#include "ui/Messages.h"

#define NIM_ADD 0x00000000u
#define NIM_MODIFY 0x00000001u
#define NIM_DELETE 0x00000002u

#define NIF_MESSAGE 0x00000001u
#define NIF_ICON 0x00000002u
#define NIF_TIP 0x00000004u

// The size the first version of the structure has on the 32-bit system; our own sizeof is
// accepted as well.
#define NOTIFYICONDATAA_V1_SIZE 88

struct NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[64];
};
typedef NOTIFYICONDATAA* PNOTIFYICONDATAA;
typedef NOTIFYICONDATAA NOTIFYICONDATA;

// NIM_ADD fails when the icon (hWnd, uID) is there already, when hWnd is no window or when no
// tray host runs on the desktop; NIM_MODIFY and NIM_DELETE fail for an icon that is not there.
// User-interface thread only.
BOOL Shell_NotifyIconA(DWORD dwMessage, PNOTIFYICONDATAA lpData);
inline BOOL Shell_NotifyIcon(DWORD m, PNOTIFYICONDATAA d) { return Shell_NotifyIconA(m, d); }

// The layer's own, for the tray host and its test stand-in.
// Reports a mouse message (WM_LBUTTONDOWN, WM_RBUTTONDOWN, ...) on an icon to its owner: posts
// the callback message when the icon asked for one. FALSE for an icon that is not there.
BOOL AfxNotifyIconMouse(HWND hWnd, UINT uID, UINT nMouseMessage);
// The icon's current data; FALSE when it is not there.
BOOL AfxGetNotifyIcon(HWND hWnd, UINT uID, NOTIFYICONDATAA* pData);
int AfxGetNotifyIconCount();
// A stand-in for the desktop's tray host: while set, every call goes to it instead (its result
// is the call's result) and the layer keeps the icons it accepted without showing them.
typedef BOOL (*AFX_TRAY_HOST_HOOK)(DWORD dwMessage, const NOTIFYICONDATAA* pData);
void AfxSetTrayHostHook(AFX_TRAY_HOST_HOOK hook);
