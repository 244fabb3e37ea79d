// Cursors: the system's stock cursors and the program's own, the current cursor, the wait cursor
// and the display counter of ShowCursor.
#pragma once

#include "ui/Messages.h"

// Stock cursors when hInstance is NULL (IDC_ARROW, IDC_WAIT, IDC_HAND, ...), else a cursor
// resource of the module; NULL when there is none.
HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
inline HCURSOR LoadCursor(HINSTANCE h, LPCSTR n) { return LoadCursorA(h, n); }
HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
inline HICON LoadIcon(HINSTANCE h, LPCSTR n) { return LoadIconA(h, n); }
// Makes the cursor current and returns the previous one; NULL hides the pointer.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
// Stock cursors are never freed.
BOOL DestroyCursor(HCURSOR hCursor);
BOOL DestroyIcon(HICON hIcon);
HICON CopyIcon(HICON hIcon);
// The display counter: TRUE adds one, FALSE takes one away; the pointer shows while the counter
// is 0 or more. Returns the new counter.
int ShowCursor(BOOL bShow);

// The wait cursor of the application: 1 begins, -1 ends, 0 shows it again if it is on.
void AfxDoWaitCursor(int nCode);
