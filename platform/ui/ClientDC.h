// CClientDC: a DC of a window outside painting (measuring text in the window's font).
#pragma once

#include "gdi/DC.h"
#include "ui/Wnd.h"

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

 protected:
  HWND m_hWnd;
};
