// CHTMLViewer: the HTML page host. For now the least the start-up calls.
#pragma once

#include "core/Afx.h"

class CHTMLViewer {
 public:
  void SetPageURLs(CString strTransferPage, CString strErrorPage) {}
  void ShowMainPage() {}
  void NavigatePage(int nKind, CString strText, CString strName) {
    m_nPageKind = nKind;
    m_strPageText = strText;
    m_strPageName = strName;
  }
  int m_nPageKind = 0;
  CString m_strPageText;
  CString m_strPageName;
};
