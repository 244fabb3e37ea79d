// Screen and font metrics for layout, and the guarded alpha blend.
#pragma once

#include "core/Afx.h"
#include "gdi/Gdi.h"

class CWnd;

// The screen's size in pixels.
void GetScreenResolution(int& width, int& height);
// The screen's physical size in millimetres.
void GetScreenSizeMm(int& width, int& height);

// The average character width and the height of the window's current font.
void GetFontBaseUnits(SIZE& size, CWnd* pWnd);
// The same for the font selected into a DC.
void GetFontBaseUnits(SIZE& size, CDC* pDC);
// Both values, also packed as height (high word) and width (low word).
int GetFontBaseUnitsPacked(int& width, int& height, CWnd* pWnd);

// Converts a rectangle measured against the window's font into one measured against the given base
// units. Modes 1 and 5 move the rectangle and keep its size; 0, 2, 3, 4 and 6 scale every edge; a
// mode above 6 leaves it unchanged.
void ScaleRectToFont(RECT& rect, UINT mode, int baseWidth, int baseHeight, CWnd* pWnd);
void ScaleRectToFont(RECT& rect, UINT mode, int baseWidth, int baseHeight, SIZE fontUnits);

// AlphaBlend with the eleven arguments unchanged; 0 without drawing when it is not available.
BOOL CallAlphaBlend(HDC hdcDest, int xDest, int yDest, int cxDest, int cyDest, HDC hdcSrc, int xSrc, int ySrc,
                    int cxSrc, int cySrc, BLENDFUNCTION blend);
BOOL IsAlphaBlendAvailable();
