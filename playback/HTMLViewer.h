// CHTMLViewer: the HTML page host. For now the least the start-up, the frame and the player
// screen call: a child window from its template that keeps which of its three pages (main,
// transfer, web) is shown; no page is loaded in it yet.
#pragma once

#include "core/Afx.h"
#include "ui/Dialog.h"

class CHTMLViewer : public CDialog {
 public:
  // The size is kept, not used.
  CHTMLViewer(CWnd* pParent = nullptr, int cx = 0, int cy = 0) : m_nWidth(cx), m_nHeight(cy) {}
  ~CHTMLViewer() override = default;
  virtual void SetPageURLs(CString strTransferPage, CString strErrorPage) {}
  virtual BOOL ShowMainPage() {
    m_bMainPageLoaded = TRUE;
    return TRUE;
  }
  virtual void NavigatePage(int nKind, CString strText, CString strName) {}
  // 3 the web page, 4 the transfer page, any other kind the main page.
  virtual void ShowPage(int nKind) {
    m_bWebPageShown = nKind == 3;
    m_bTransferPageShown = nKind == 4;
    m_bMainPageShown = nKind != 3 && nKind != 4;
  }
  // Kinds 3 and 4: whether the transfer page is shown; other kinds: whether the main page is.
  virtual BOOL IsPageShown(int nKind) const {
    return (nKind == 3 || nKind == 4) ? m_bTransferPageShown : m_bMainPageShown;
  }
  virtual void ResizePages(BOOL bCompact) {}
  virtual void SetNowPlayingName(CString strName) { m_strNowPlayingName = strName; }

  int m_nWidth;
  int m_nHeight;
  BOOL m_bMainPageLoaded = FALSE;
  BOOL m_bMainPageShown = FALSE;
  BOOL m_bTransferPageShown = FALSE;
  BOOL m_bWebPageShown = FALSE;
  CString m_strNowPlayingName;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
};
