// CLiveUpdateDlg: the interactive live update. For now the least the tray window calls.
#pragma once

#include "core/Afx.h"

class CWnd;

class CLiveUpdateDlg {
 public:
  explicit CLiveUpdateDlg(CWnd* pParent) : m_pParent(pParent) {}
  virtual ~CLiveUpdateDlg() = default;
  virtual INT_PTR DoModal() { return IDCANCEL; }

 protected:
  CWnd* m_pParent;
};
