/*
 * Measures the screen and window fonts through GDI device contexts, and rescales rectangles from
 * one font's units to another's. The font functions build on each other: the window overload
 * selects the window's font into its DC and calls the DC overload, and the packed and rectangle
 * versions start from that result. A missing window or DC gives a zero size, which ScaleRectToFont
 * takes as a sign to leave the rectangle alone.
 */
#include "foundation/ScreenHelpers.h"

#include "ui/Wnd.h"

void GetScreenResolution(int& width, int& height) {
  CDC dc;
  dc.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  width = dc.GetDeviceCaps(HORZRES);
  height = dc.GetDeviceCaps(VERTRES);
}

void GetScreenSizeMm(int& width, int& height) {
  CDC dc;
  dc.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  width = dc.GetDeviceCaps(HORZSIZE);
  height = dc.GetDeviceCaps(VERTSIZE);
}

void GetFontBaseUnits(SIZE& size, CDC* pDC) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  size = SIZE{0, 0};
  if (!pDC) return;
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  SIZE ext{0, 0};
  ::GetTextExtentPoint32A(pDC->GetSafeHdc(), kAlphabet, 52, &ext);
  // Dividing the 52 letters' width by 26 gives twice the average, and the added 1 rounds the
  // halving: 338 gives 13, then 7.
  size.cx = (ext.cx / 26 + 1) / 2;
  size.cy = tm.tmHeight;
}

void GetFontBaseUnits(SIZE& size, CWnd* pWnd) {
  size = SIZE{0, 0};
  if (!pWnd) return;
  CDC* pDC = pWnd->GetDC();
  if (!pDC) return;
  CFont* pFont = pWnd->GetFont();
  CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
  GetFontBaseUnits(size, pDC);
  if (pOld) pDC->SelectObject(pOld);
  pWnd->ReleaseDC(pDC);
}

int GetFontBaseUnitsPacked(int& width, int& height, CWnd* pWnd) {
  SIZE s{0, 0};
  GetFontBaseUnits(s, pWnd);
  width = s.cx;
  height = s.cy;
  return (int)MAKELONG(s.cx, s.cy);
}

void ScaleRectToFont(RECT& rect, UINT mode, int baseWidth, int baseHeight, SIZE units) {
  if (mode > 6 || units.cx == 0 || units.cy == 0) return;
  int left = MulDiv(baseWidth, rect.left, units.cx);
  int top = MulDiv(baseHeight, rect.top, units.cy);
  if (mode == 1 || mode == 5) {
    // Uses the old left and top, so both are stored only at the end.
    rect.right += left - rect.left;
    rect.bottom += top - rect.top;
  } else {
    rect.right = MulDiv(baseWidth, rect.right, units.cx);
    rect.bottom = MulDiv(baseHeight, rect.bottom, units.cy);
  }
  rect.left = left;
  rect.top = top;
}

void ScaleRectToFont(RECT& rect, UINT mode, int baseWidth, int baseHeight, CWnd* pWnd) {
  if (mode > 6) return;
  SIZE units{0, 0};
  GetFontBaseUnits(units, pWnd);
  ScaleRectToFont(rect, mode, baseWidth, baseHeight, units);
}

BOOL CallAlphaBlend(HDC hdcDest, int xDest, int yDest, int cxDest, int cyDest, HDC hdcSrc, int xSrc, int ySrc,
                    int cxSrc, int cySrc, BLENDFUNCTION blend) {
  return ::AlphaBlend(hdcDest, xDest, yDest, cxDest, cyDest, hdcSrc, xSrc, ySrc, cxSrc, cySrc, blend);
}

BOOL IsAlphaBlendAvailable() { return TRUE; }
