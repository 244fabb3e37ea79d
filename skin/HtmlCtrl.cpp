#include "skin/HtmlCtrl.h"

#include "ui/Messages.h"

IMPLEMENT_DYNCREATE(CHtmlCtrl, CHtmlView)

BEGIN_MESSAGE_MAP(CHtmlCtrl, CHtmlView)
  ON_WM_DESTROY()
  ON_WM_MOUSEACTIVATE()
  ON_WM_KEYDOWN()
  ON_WM_SYSKEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CHtmlCtrl::CHtmlCtrl() = default;
CHtmlCtrl::~CHtmlCtrl() = default;

BOOL CHtmlCtrl::CreateFromStatic(UINT, CWnd*) { return FALSE; }
void CHtmlCtrl::NavigateFiltered(LPCSTR, DWORD, LPCSTR, LPCSTR, LPVOID, DWORD) {}
void CHtmlCtrl::SetFullScreen(BOOL) {}
void CHtmlCtrl::OnAppCmd(LPCSTR) {}
void CHtmlCtrl::ShowScrollBarOf(int, BOOL) {}
void CHtmlCtrl::SendCommand(UINT nID) { OnCommand(nID, 0); }
BOOL CHtmlCtrl::IsProgramPage(LPCSTR) { return FALSE; }
BOOL CHtmlCtrl::IsOpenable(LPCSTR, BOOL) { return FALSE; }
BOOL CHtmlCtrl::IsStationSN(LPCSTR) { return FALSE; }
void CHtmlCtrl::OnBeforeNavigate2(LPCSTR, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL*) {}
void CHtmlCtrl::OnNavigateComplete2(LPCSTR) {}
void CHtmlCtrl::OnNavigateError(LPCSTR, LPCSTR, DWORD, BOOL*) {}
void CHtmlCtrl::OnNewWindow2(LPDISPATCH*, BOOL* Cancel) {
  if (Cancel) *Cancel = TRUE;
}
void CHtmlCtrl::OnStatusTextChange(LPCSTR lpszText) { CHtmlView::OnStatusTextChange(lpszText); }
HRESULT CHtmlCtrl::OnShowContextMenu(DWORD, LPPOINT, LPUNKNOWN, LPDISPATCH) { return S_OK; }
HRESULT CHtmlCtrl::OnTranslateAccelerator(LPMSG, const GUID*, DWORD) { return m_bBrowserMode ? S_FALSE : S_OK; }
void CHtmlCtrl::OnDestroy() { CWnd::OnDestroy(); }
int CHtmlCtrl::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  return CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
}
BOOL CHtmlCtrl::PlayStationFromPage(const CString&) { return FALSE; }
BOOL CHtmlCtrl::ShowHostContextMenu(CPoint) { return FALSE; }
