// CLiveUpdateDlg: the interactive live update. For now the least the tray window calls.
#pragma once

#include "core/Afx.h"

class CWnd;

class CLiveUpdateDlg {
 public:
  explicit CLiveUpdateDlg(CWnd* pParent) {}
  INT_PTR DoModal() { return IDCANCEL; }
};
