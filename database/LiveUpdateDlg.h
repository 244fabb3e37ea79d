// CLiveUpdateDlg: the interactive live update. For now the least the tray window calls; it
// counts how often it was opened and keeps the parent it was opened over.
#pragma once

#include "core/Afx.h"

class CWnd;

class CLiveUpdateDlg {
 public:
  explicit CLiveUpdateDlg(CWnd* pParent) : m_pParent(pParent) {}
  INT_PTR DoModal() {
    ++s_nOpened;
    s_pLastParent = m_pParent;
    return IDCANCEL;
  }
  static inline int s_nOpened = 0;
  static inline CWnd* s_pLastParent = nullptr;

 private:
  CWnd* m_pParent;
};
