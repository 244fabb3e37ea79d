// CPaintDC: the DC of a window's WM_PAINT, from BeginPaint to EndPaint.
#pragma once

#include "gdi/DC.h"
#include "ui/Wnd.h"

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps;

 protected:
  HWND m_hWnd;
};
