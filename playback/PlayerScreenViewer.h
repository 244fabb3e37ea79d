// CPlayerScreenViewer: the player screen with its hosts. For now the least the shell calls.
#pragma once

#include "core/Afx.h"
#include "playback/HTMLViewer.h"

class CPlayerScreenViewer {
 public:
  CPlayerScreenViewer() = default;
  ~CPlayerScreenViewer() { delete m_pHTMLViewer; }
  BOOL CreateHTMLHost() {
    if (!m_pHTMLViewer) m_pHTMLViewer = new CHTMLViewer();
    return TRUE;
  }
  void NavigateHTML(int nKind, CString strURL) {}
  void ShowPlayer(int nKind) {}
  void ShowLoadingNotice(CString strTitle, CString strName) {
    m_strNoticeTitle = strTitle;
    m_strNoticeName = strName;
  }
  CHTMLViewer* m_pHTMLViewer = nullptr;
  CString m_strNoticeTitle;
  CString m_strNoticeName;
};
