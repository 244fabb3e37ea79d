// CHTMLViewer: the HTML page host. For now the least the start-up and the frame call.
#pragma once

#include "core/Afx.h"

class CHTMLViewer {
 public:
  virtual ~CHTMLViewer() = default;
  virtual void SetPageURLs(CString strTransferPage, CString strErrorPage) {}
  virtual void ShowMainPage() {}
  virtual void NavigatePage(int nKind, CString strText, CString strName) {}
};
