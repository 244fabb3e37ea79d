/*
 * Keeps a web page control sized to a dialog's inside and loads the address in m_strBannerURL,
 * which has to be set before ShowBanner is called.
 */
#include "shell/ADBannerViewer.h"

#include "resource.h"

IMPLEMENT_DYNAMIC(CADBannerViewer, CDialog)

CADBannerViewer::CADBannerViewer(CWnd* pParent) : CDialog(IDD_AD_BANNER, pParent) {}

CADBannerViewer::~CADBannerViewer() = default;

BOOL CADBannerViewer::OnInitDialog() {
  CDialog::OnInitDialog();
  m_browser.CreateFromStatic(IDC_AD_BANNER_PAGE, this);
  return TRUE;
}

BOOL CADBannerViewer::MoveBanner(int x, int y, int cx, int cy) {
  MoveWindow(x, y, cx, cy);
  // With cx 100 the page is 98 wide starting at x 1, which leaves one pixel free on either side.
  if (m_browser.GetSafeHwnd()) m_browser.MoveWindow(1, 1, cx - 2, cy - 2);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return TRUE;
}

BOOL CADBannerViewer::SetBannerPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  SetWindowPos(pWndInsertAfter, x, y, cx, cy, nFlags);
  return MoveBanner(x, y, cx, cy);
}

// Through the filter: a banner address is outside input like any other page's.
BOOL CADBannerViewer::ShowBanner() {
  m_browser.NavigateFiltered(m_strBannerURL);
  return TRUE;
}
