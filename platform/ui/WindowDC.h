// CWindowDC: a DC of a whole window outside painting.
#pragma once

#include "gdi/DC.h"
#include "ui/Wnd.h"

class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* pWnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd;
};
