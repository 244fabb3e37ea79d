#include "web/HtmlView.h"

#include "ui/Messages.h"
#include "web/WebPageView.h"

const IID IID_IWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};

IMPLEMENT_DYNCREATE(CHtmlView, CWnd)

BEGIN_MESSAGE_MAP(CHtmlView, CWnd)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CHtmlView::CHtmlView() = default;
CHtmlView::~CHtmlView() = default;

BOOL CHtmlView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, void* pContext) {
  return CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext);
}

void CHtmlView::Navigate2(LPCSTR, DWORD, LPCSTR, LPCSTR, LPVOID, DWORD) {}
void CHtmlView::Refresh() {}
void CHtmlView::Refresh2(int) {}
void CHtmlView::Stop() {}
void CHtmlView::GoBack() {}
void CHtmlView::GoForward() {}
void CHtmlView::GoHome() {}
CString CHtmlView::GetLocationURL() const { return CString(); }
CString CHtmlView::GetLocationName() const { return CString(); }
BOOL CHtmlView::GetBusy() const { return FALSE; }
void CHtmlView::SetFullScreen(BOOL) {}
BOOL CHtmlView::GetFullScreen() const { return FALSE; }

void CHtmlView::OnBeforeNavigate2(LPCSTR, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL*) {}
void CHtmlView::OnNavigateComplete2(LPCSTR) {}
void CHtmlView::OnDocumentComplete(LPCSTR) {}
void CHtmlView::OnNavigateError(LPCSTR, LPCSTR, DWORD, BOOL* pbCancel) {
  if (pbCancel) *pbCancel = FALSE;
}
void CHtmlView::OnNewWindow2(LPDISPATCH*, BOOL*) {}
void CHtmlView::OnStatusTextChange(LPCSTR lpszText) { m_strStatusText = lpszText ? lpszText : ""; }
void CHtmlView::OnTitleChange(LPCSTR) {}
void CHtmlView::OnCommandStateChange(long, BOOL) {}
void CHtmlView::OnProgressChange(long, long) {}
void CHtmlView::OnDownloadBegin() {}
void CHtmlView::OnDownloadComplete() {}
HRESULT CHtmlView::OnShowContextMenu(DWORD, LPPOINT, LPUNKNOWN, LPDISPATCH) { return S_FALSE; }
HRESULT CHtmlView::OnTranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_FALSE; }

void CHtmlView::PostNcDestroy() { delete this; }
void CHtmlView::OnDestroy() { CWnd::OnDestroy(); }

void AfxWebAllowLocalFolder(LPCSTR) {}
BOOL AfxWebIsLocalFileAllowed(LPCSTR) { return FALSE; }
