// The screen's size and the desktop's work area: the part of the screen that panels and docks
// leave free. The work area is the one the window manager publishes (_NET_WORKAREA) where it
// publishes one, else the whole screen.
#pragma once

#include "core/Afx.h"

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

#define SPI_GETWORKAREA 0x0030

// SM_CXSCREEN and SM_CYSCREEN of the primary screen; 0 for any other index.
int GetSystemMetrics(int nIndex);
// SPI_GETWORKAREA only: the work area of the primary screen into the RECT at pvParam.
BOOL SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
inline BOOL SystemParametersInfo(UINT a, UINT p, PVOID pv, UINT f) { return SystemParametersInfoA(a, p, pv, f); }

// The layer's own: makes GetSystemMetrics and SPI_GETWORKAREA report this screen size and work
// area until called with NULL (a desktop with panels, for tests on a bare display).
void AfxSetReportedWorkArea(const SIZE* pScreen, const RECT* pWorkArea);
