// CHTMLViewer: the HTML page host. For now the least the start-up calls.
#pragma once

#include "core/Afx.h"

class CHTMLViewer {
 public:
  void SetPageURLs(CString strTransferPage, CString strErrorPage) {}
  void ShowMainPage() {}
};
