/*
 * Decides which addresses an embedded browser may open and which page requests reach the program.
 * The owner's addresses pass through NavigateFiltered and IsOpenable; navigations the browser
 * reports arrive at OnBeforeNavigate2, which cancels the page commands and obeys them only if
 * every source document passes IsProgramPage. A failed navigation enters OnNavigateError, which
 * may open the owner's error page through NavigateFiltered again. Flags kept between these calls
 * limit the refresh and the error page to one per filtered navigation.
 */
#include "skin/HtmlCtrl.h"

#include <cstring>

#include "playback/HTMLViewer.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "shell/MainDialog.h"
#include "shell/TabPagesViewer.h"
#include "skin/ShownText.h"
#include "system/Module.h"
#include "ui/Cursor.h"
#include "ui/MessageBox.h"
#include "ui/Messages.h"
#include "ui/Static.h"
#include "ui/WinApp.h"

IMPLEMENT_DYNCREATE(CHtmlCtrl, CHtmlView)

BEGIN_MESSAGE_MAP(CHtmlCtrl, CHtmlView)
  ON_WM_DESTROY()
  ON_WM_MOUSEACTIVATE()
  ON_WM_KEYDOWN()
  ON_WM_SYSKEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

const char kUnexpectedCommandCaption[] = "Unexpected Command";

bool StartsNoCase(LPCSTR s, const char* prefix) {
  size_t n = std::strlen(prefix);
  return s && std::strlen(s) >= n && AfxCompareNoCaseN(s, prefix, n) == 0;
}

bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The host of an http or https address, in small letters; empty when the address is not one or
// its host is anything but letters, digits, hyphens and dots (no user part, no escapes, no
// backslashes: whatever another parser might read differently).
CString WebHostOf(LPCSTR lpszURL) {
  CString url(lpszURL ? lpszURL : "");
  // The cast keeps bytes above 0x7F from comparing as negative numbers and being taken for control
  // characters here.
  for (int i = 0; i < url.GetLength(); ++i)
    if ((unsigned char)url[i] <= 0x20 || url[i] == '\\' || url[i] == 0x7F) return CString();
  int start;
  if (StartsNoCase(url, "http://")) start = 7;
  else if (StartsNoCase(url, "https://")) start = 8;
  else return CString();
  // With "Ab.c:80/x" after the scheme, the scan stops at the slash and leaves "Ab.c:80", which the
  // steps below reduce to "ab.c".
  int end = start;
  while (end < url.GetLength() && url[end] != '/' && url[end] != '?' && url[end] != '#') ++end;
  CString host = url.Mid(start, end - start);
  int colon = host.Find(':');
  // The port is checked for form and then dropped, so it plays no part in matching a site. A
  // second colon falls into the port text and fails the digit test.
  if (colon >= 0) {
    CString port = host.Mid(colon + 1);
    if (port.GetLength() > 5) return CString();
    for (int i = 0; i < port.GetLength(); ++i)
      if (port[i] < '0' || port[i] > '9') return CString();
    host = host.Left(colon);
  }
  host.MakeLower();
  if (!host.IsEmpty() && host[host.GetLength() - 1] == '.') host = host.Left(host.GetLength() - 1);
  if (host.IsEmpty() || host[0] == '.' || host.Find("..") >= 0) return CString();
  for (int i = 0; i < host.GetLength(); ++i)
    if (!IsAsciiAlnum(host[i]) && host[i] != '-' && host[i] != '.') return CString();
  return host;
}

CString HelpFilesFolder() { return AfxGetModuleFolder() + "HelpFiles"; }

// A file address (or a local path) of a file inside the program's HelpFiles folder.
bool IsHelpFile(LPCSTR lpszURL) {
  if (!StartsNoCase(lpszURL, "file:")) return false;
  CString path(lpszURL);
  // The page's query and fragment ("transfer-full.html?station=...") are no part of the file.
  int cut = path.FindOneOf("?#");
  if (cut >= 0) path = path.Left(cut);
  return AfxWebIsLocalFileUnder(path, HelpFilesFolder()) != FALSE;
}

}  // namespace

CHtmlCtrl::CHtmlCtrl() = default;
CHtmlCtrl::~CHtmlCtrl() = default;

BOOL CHtmlCtrl::CreateFromStatic(UINT nID, CWnd* pParent) {
  CStatic wndStatic;
  if (!pParent || !wndStatic.SubclassDlgItem(nID, pParent)) return FALSE;
  CRect rect;
  wndStatic.GetWindowRect(&rect);
  pParent->ScreenToClient(&rect);
  // The static serves only to give the rectangle, which must be read before it is destroyed. It
  // goes before Create so that nID names a single child of the parent.
  wndStatic.DestroyWindow();
  // The program's own local pages may load their pictures and scripts; no other local file.
  AfxWebAllowLocalFolder(HelpFilesFolder());
  m_bNavigate = TRUE;
  return Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, pParent, nID, nullptr);
}

BOOL CHtmlCtrl::IsProgramPage(LPCSTR lpszURL) {
  if (!lpszURL) return FALSE;
  if (std::strcmp(lpszURL, "about:blank") == 0) return TRUE;
  if (IsHelpFile(lpszURL)) return TRUE;
  CString host = WebHostOf(lpszURL);
  if (host.IsEmpty()) return FALSE;
  for (const char* site : kAcceptedSites) {
    CString s(site);
    if (host == s) return TRUE;
    // The compared ending includes the dot: for a site "ab.tv", the host "x.ab.tv" passes and
    // "xab.tv" does not.
    if (host.GetLength() > s.GetLength() && host.Right(s.GetLength() + 1) == "." + s) return TRUE;
  }
  return FALSE;
}

BOOL CHtmlCtrl::IsOpenable(LPCSTR lpszURL, BOOL bBrowserMode) {
  if (!lpszURL || StartsNoCase(lpszURL, "play:")) return FALSE;
  if (IsProgramPage(lpszURL)) return TRUE;
  // WebHostOf returns an empty host for every scheme but http and https, so browser mode opens no
  // other kind of address.
  return bBrowserMode && !WebHostOf(lpszURL).IsEmpty();
}

BOOL CHtmlCtrl::IsStationSN(LPCSTR lpszSN) {
  if (!lpszSN) return FALSE;
  size_t n = std::strlen(lpszSN);
  if (n == 0 || n > (size_t)kMaxPageStationSN) return FALSE;
  for (size_t i = 0; i < n; ++i)
    if (!IsAsciiAlnum(lpszSN[i])) return FALSE;
  return TRUE;
}

void CHtmlCtrl::NavigateFiltered(LPCSTR lpszURL, DWORD dwFlags, LPCSTR lpszTargetFrameName, LPCSTR lpszHeaders,
                                 LPVOID lpvPostData, DWORD dwPostDataLen) {
  m_bNavigate = TRUE;
  m_bRefreshed = FALSE;
  // TRUE only when OnNavigateError is the caller; any other navigation clears it and so earns a
  // new error page. The flags are reset even when the address is then refused.
  m_bErrorShown = m_bOpeningErrorPage;
  if (!IsOpenable(lpszURL, m_bBrowserMode)) return;
  // Added to the caller's own flags, these keep the page out of the history and make the browser
  // neither read nor write its cache.
  Navigate2(lpszURL, dwFlags | navNoHistory | navNoReadFromCache | navNoWriteToCache, lpszTargetFrameName,
            lpszHeaders, lpvPostData, dwPostDataLen);
}

void CHtmlCtrl::OnBeforeNavigate2(LPCSTR lpszURL, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL* pbCancel) {
  // Page commands are obeyed only from the program's own pages: every document that may have
  // asked must be one.
  const CStringArray& sources = GetNavigationSources();
  // An empty source list counts as a foreign page, and one foreign document among several is
  // enough to refuse the command.
  BOOL bFromProgramPage = sources.GetSize() > 0;
  for (INT_PTR i = 0; i < sources.GetSize(); ++i) bFromProgramPage = bFromProgramPage && IsProgramPage(sources[i]);
  if (StartsNoCase(lpszURL, "play:")) {
    m_bNavigate = FALSE;
    // Cancelled before the checks, so that a refused command does not go on to the browser as an
    // address.
    if (pbCancel) *pbCancel = TRUE;
    // Skips the five characters of "play:", so "play:AB12" gives "AB12"; "play:AB12/" fails
    // IsStationSN because of the slash.
    CString strSN(lpszURL + 5);
    if (!bFromProgramPage || !IsStationSN(strSN)) return;
    ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    PlayStationFromPage(strSN);
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    return;
  }
  m_bNavigate = TRUE;
  if (StartsNoCase(lpszURL, "app:")) {
    if (pbCancel) *pbCancel = TRUE;
    // The text is cut first because OnAppCmd displays words it does not know.
    if (bFromProgramPage) OnAppCmd(CutShownText(lpszURL + 4, kMaxPageCommandBytes));
  }
}

void CHtmlCtrl::OnAppCmd(LPCSTR lpszWhat) {
  CString strWhat(lpszWhat ? lpszWhat : "");
  if (strWhat == "Minimise") {
    if (CWnd* pMain = AfxGetMainWnd()) pMain->ShowWindow(SW_MINIMIZE);
  } else if (strWhat == "Beep") {
    ::MessageBeep(MB_ICONASTERISK);
  } else {
    // Any other word, even an empty one, is only displayed, never run.
    MessageBox(strWhat, kUnexpectedCommandCaption, MB_ICONQUESTION);
  }
}

void CHtmlCtrl::OnNavigateComplete2(LPCSTR strURL) {
  if (!m_bBrowserMode && !m_bRefreshed) {
    // Set before Refresh2, so that a completion caused by the refresh itself does not start
    // another one.
    m_bRefreshed = TRUE;
    Refresh2(REFRESH_COMPLETELY);
  }
  CHtmlView::OnNavigateComplete2(strURL);
}

void CHtmlCtrl::OnNavigateError(LPCSTR lpszURL, LPCSTR lpszFrame, DWORD dwError, BOOL* pbCancel) {
  CString strFailed(lpszURL ? lpszURL : "");
  // The failed address is compared both with and without the parameter, since either form means
  // that the error page itself failed.
  CString strTarget = m_strErrorPage + m_strErrorParam;
  // The engine reports addresses in its own spelling, so a failing error page is also known by
  // having been opened for this navigation: it is never reopened.
  if (!m_strErrorPage.IsEmpty() && !m_bErrorShown && strFailed != m_strErrorPage && strFailed != strTarget) {
    // Must be TRUE during the call, because NavigateFiltered copies it into m_bErrorShown; it is
    // lowered at once so that the owner's next navigation starts afresh.
    m_bOpeningErrorPage = TRUE;
    NavigateFiltered(strTarget);
    m_bOpeningErrorPage = FALSE;
    return;
  }
  CHtmlView::OnNavigateError(lpszURL, lpszFrame, dwError, pbCancel);
}

void CHtmlCtrl::OnNewWindow2(LPDISPATCH*, BOOL* Cancel) {
  if (Cancel) *Cancel = TRUE;
}

void CHtmlCtrl::OnStatusTextChange(LPCSTR lpszText) {
  CHtmlView::OnStatusTextChange(lpszText);
  // A page brings up this message box by setting its status text to "checkout", in any mix of
  // case.
  if (lpszText && AfxCompareNoCase(lpszText, "checkout") == 0) MessageBox(lpszText, nullptr, MB_OK);
}

HRESULT CHtmlCtrl::OnShowContextMenu(DWORD, LPPOINT ppt, LPUNKNOWN, LPDISPATCH) {
  if (ppt) ShowHostContextMenu(CPoint(ppt->x, ppt->y));
  return S_OK;  // never the browser's menu
}

// S_OK tells the browser that the key is already handled, so it does nothing with it; S_FALSE lets
// it act on its own shortcuts.
HRESULT CHtmlCtrl::OnTranslateAccelerator(LPMSG, const GUID*, DWORD) { return m_bBrowserMode ? S_FALSE : S_OK; }

void CHtmlCtrl::SetFullScreen(BOOL bFullScreen) {
  // VARIANT_TRUE is -1, not 1, so the BOOL is translated rather than passed on.
  if (m_pBrowserApp) m_pBrowserApp->put_FullScreen(bFullScreen ? VARIANT_TRUE : VARIANT_FALSE);
}

void CHtmlCtrl::ShowScrollBarOf(int nBar, BOOL bShow) { ShowScrollBar(nBar, bShow); }

void CHtmlCtrl::SendCommand(UINT nID) { OnCommand(nID, 0); }

void CHtmlCtrl::OnDestroy() {
  // The browser is released while the control's window still exists, before the base handling of
  // the destruction.
  ReleaseBrowser();
  CWnd::OnDestroy();
}

int CHtmlCtrl::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  return CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

BOOL CHtmlCtrl::PlayStationFromPage(const CString& strSN) {
  CWnd* pMain = AfxGetMainWnd();
  // The class is tested before the cast, as the main window may be of another kind; then, or when
  // the frame or its control bar is absent, the request is dropped with FALSE.
  if (!pMain || !pMain->IsKindOf(RUNTIME_CLASS(CMainDialog))) return FALSE;
  CTabPagesViewer* pFrame = static_cast<CMainDialog*>(pMain)->GetFrame();
  if (!pFrame || !pFrame->GetControlBar()) return FALSE;
  return pFrame->GetControlBar()->PlayStation(strSN);
}

BOOL CHtmlCtrl::ShowHostContextMenu(CPoint point) {
  CWnd* pMain = AfxGetMainWnd();
  if (!pMain || !pMain->IsKindOf(RUNTIME_CLASS(CMainDialog))) return FALSE;
  CTabPagesViewer* pFrame = static_cast<CMainDialog*>(pMain)->GetFrame();
  // Each link is tested before the next is followed, so a click while the player screen or its
  // page host is absent shows no menu.
  if (!pFrame || !pFrame->m_pPlayerScreen || !pFrame->m_pPlayerScreen->m_pHTMLViewer) return FALSE;
  // The host shows its menu at the cursor, which is at the point of the click.
  (void)point;
  pFrame->m_pPlayerScreen->m_pHTMLViewer->ShowContextMenu();
  return TRUE;
}
