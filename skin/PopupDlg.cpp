/*
 * Hosts a web page control in a dialog that is hidden rather than closed, and keeps the last
 * address so that Reload can open it again. Layout sizes the window and the page together from the
 * page area; SetPosAndLayout and a showing ShowAt both end in it.
 */
#include "skin/PopupDlg.h"

#include "resource.h"

IMPLEMENT_DYNAMIC(CPopupDlg, CDialog)

// A page area of 336 x 280 in its frame.
CPopupDlg::CPopupDlg(CWnd* pParent) : CDialog(IDD_POPUP, pParent), m_sizeOuter(344, 307) {}

CPopupDlg::~CPopupDlg() = default;

BOOL CPopupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_htmlCtrl.CreateFromStatic(IDC_POPUP_PAGE, this);
  ShowWindow(SW_HIDE);
  return TRUE;
}

void CPopupDlg::Navigate(LPCSTR lpszURL) {
  m_strURL = lpszURL ? lpszURL : "";
  m_htmlCtrl.NavigateFiltered(m_strURL);
}

void CPopupDlg::Reload() { m_htmlCtrl.NavigateFiltered(m_strURL); }

void CPopupDlg::Layout(int x, int y, int cx, int cy) {
  m_sizeOuter = CSize(cx + kFrameWidth, cy + kFrameHeight);
  MoveWindow(x, y, m_sizeOuter.cx, m_sizeOuter.cy);
  if (m_htmlCtrl.GetSafeHwnd()) m_htmlCtrl.MoveWindow(1, 1, cx + 2, cy + 2);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CPopupDlg::SetPosAndLayout(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  SetWindowPos(pWndInsertAfter, x, y, cx, cy, nFlags);
  Layout(x, y, cx, cy);
}

void CPopupDlg::ShowAt(int x, int y, BOOL bShow) {
  if (!bShow) {
    ShowWindow(SW_HIDE);
    return;
  }
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  // Layout adds the frame again, so it is taken off here: 344 - 8 = 336 and 307 - 27 = 280.
  // Passing m_sizeOuter itself would enlarge the window at each show.
  Layout(x, y, m_sizeOuter.cx - kFrameWidth, m_sizeOuter.cy - kFrameHeight);
}

void CPopupDlg::OnCancel() { ShowWindow(SW_HIDE); }
