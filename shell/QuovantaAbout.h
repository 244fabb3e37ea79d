// CQuovantaAbout: the about box. For now the least the main dialog calls.
#pragma once

#include "core/Afx.h"
#include "ui/MessageBox.h"

class CWnd;

class CQuovantaAbout {
 public:
  explicit CQuovantaAbout(CWnd* pParent) {}
  INT_PTR DoModal() { return AfxMessageBox("Quovantero", MB_OK); }
};
