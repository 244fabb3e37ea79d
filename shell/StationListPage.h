// CStationListPage: the station page. For now the least the start-up and the frame call: a
// child window from its template with its browser.
#pragma once

#include "core/Afx.h"
#include "shell/StationListViewer.h"
#include "ui/Dialog.h"

class CStationListPage : public CDialog {
 public:
  virtual void FillCountryList() {}
  virtual void ShowSearchResults(int nMode, CString strStatement, CString strTitle, int nTable, int nPage,
                                 CString strExtra) {}
  CStationListViewer* GetStationListViewer() { return &m_browser; }
  // The page's own focus handling, which the frame runs while the page is current.
  virtual void OnSetFocus(CWnd* pOldWnd) { CDialog::OnSetFocus(pOldWnd); }

  CStationListViewer m_browser;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
};
