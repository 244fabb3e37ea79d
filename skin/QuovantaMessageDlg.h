// CQuovantaMessageDlg: the program's own message box. For now the least its callers need: the
// text in the standard box, OK or Cancel.
#pragma once

#include "core/Afx.h"
#include "ui/MessageBox.h"

class CWnd;

class CQuovantaMessageDlg {
 public:
  CQuovantaMessageDlg(CWnd* pParent, CString strText, int nX, int nY, int nStyle)
      : m_strText(strText), m_nStyle(nStyle) {}
  INT_PTR DoModal() { return AfxMessageBox(m_strText, m_nStyle == 0 ? MB_OKCANCEL : MB_OK) == IDOK ? IDOK : IDCANCEL; }
  CString m_strText;
  int m_nStyle;
};
