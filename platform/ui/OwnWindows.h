// The program's own top-level windows found by their title, and one of them brought to the
// front. Only windows of this process are looked at: nothing here reaches another program.
#pragma once

#include "core/String.h"
#include "core/Types.h"

// The first top-level window of this process (shown or hidden, not destroyed) whose title is
// exactly lpszTitle; NULL when there is none or the title is NULL or empty.
HWND AfxFindOwnTopLevelWindow(LPCSTR lpszTitle);
inline BOOL AfxOwnTopLevelWindowExists(LPCSTR lpszTitle) { return AfxFindOwnTopLevelWindow(lpszTitle) != nullptr; }
// Shows the window (restored when it was minimised), raises it above the others and activates
// it. FALSE for a handle that is not a top-level window of this process.
BOOL AfxBringOwnWindowToFront(HWND hWnd);
