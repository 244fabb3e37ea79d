// CStationListPage: the station page. For now the least the start-up and the frame call: a
// child window from its template with its browser.
#pragma once

#include "core/Afx.h"
#include "shell/StationListViewer.h"
#include "ui/Dialog.h"

class CStationListPage : public CDialog {
 public:
  void FillCountryList() {}
  void ShowSearchResults(int nMode, CString strStatement, CString strTitle, int nTable, int nPage, CString strExtra) {
    m_nResultMode = nMode;
    m_strResultStatement = strStatement;
    m_strResultTitle = strTitle;
  }
  CStationListViewer* GetStationListViewer() { return &m_browser; }
  afx_msg void OnSetFocus(CWnd* pOldWnd) {
    ++m_nFocusHandled;
    CDialog::OnSetFocus(pOldWnd);
  }

  CStationListViewer m_browser;
  int m_nResultMode = 0;
  CString m_strResultStatement;
  CString m_strResultTitle;
  int m_nFocusHandled = 0;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
};
