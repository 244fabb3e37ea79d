/*
 * Stacks three browser controls in one dialog and decides which one is visible and what it loads.
 * NavigatePage picks the address and the mode of a control, ShowPage switches visibility, and
 * addresses go out through OpenPage, which skips a control without a window. ShowMainPage, OnTimer
 * and SetOnline share m_bOnline and m_bMainPageLoaded to choose between the home page and the
 * local pages. The web page flags set by ShowPage and NavigatePage decide what the context menu
 * offers. Settings, frame and player screen are reached through the small methods at the end,
 * which cope with a missing part.
 */
#include "playback/HTMLViewer.h"

#include "foundation/AppSettings.h"
#include "playback/PlayTypes.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "res/resource.h"
#include "shell/MainDialog.h"
#include "shell/TabPagesViewer.h"
#include "skin/SkinBitmap.h"
#include "ui/Menu.h"
#include "ui/WinApp.h"

namespace {

constexpr UINT kSkin = IDB_WMP_SKIN;
constexpr int kNormalWidth = 991, kNormalHeight = 429;
constexpr int kCompactWidth = 480, kCompactHeight = 360;
// The main page is wider than the host, so its vertical scroll bar falls outside.
constexpr int kMainPageExtraWidth = 20;
// The web page's browser is larger than its control in both directions.
constexpr int kWebBrowserExtra = 20;

const char kVideoSearch[] = "VIDEOSEARCH";
// An address containing this text switches the web page to browser mode, whatever the parameter
// says.
const char kFrameAddress[] = "/zr_iframe/";
const char kBlankPage[] = "about:blank";
const char kOfflineTitle[] = "Quovantero is unable to connect to the internet.";
const char kNowPlaying[] = "Now Playing: ";
constexpr int kOfflineNoticeFlag = 1;

// The values start above 0 because TrackPopupMenu returns 0 when the menu is dismissed without a
// choice.
enum MenuCommand : UINT {
  MENU_NOW_PLAYING = 1,
  MENU_SEND_TO_BACK = 3,
  MENU_ALWAYS_ON_TOP = 4,
};

// No script error or alert box of a page reaches the user.
void MakeSilent(CHtmlCtrl& page) {
  if (page.m_pBrowserApp) page.m_pBrowserApp->put_Silent(VARIANT_TRUE);
}

CString LoadText(UINT nID) {
  CString s;
  s.LoadString(nID);
  return s;
}

// The main dialog's parts the host reaches: the settings and the frame (its control bar).
CMainDialog* MainDialog() { return dynamic_cast<CMainDialog*>(AfxGetMainWnd()); }
// Null while the main window is missing or is not a CMainDialog, so callers test the result before
// using it. The same goes for Frame.
CAppSettings* Settings() { return MainDialog() ? MainDialog()->m_pSettings : nullptr; }
CTabPagesViewer* Frame() { return MainDialog() ? MainDialog()->m_pFrame : nullptr; }

}  // namespace

IMPLEMENT_DYNAMIC(CHTMLViewer, CSkinableDialog)

BEGIN_MESSAGE_MAP(CHTMLViewer, CSkinableDialog)
  ON_WM_MOUSEMOVE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_HELPINFO()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CHTMLViewer::CHTMLViewer(CWnd* pParent, int cx, int cy)
    : CSkinableDialog(IDD_HTML_VIEWER, pParent), m_nWidth(cx), m_nHeight(cy) {}

CHTMLViewer::~CHTMLViewer() = default;

CString CHTMLViewer::LocalPageAddress(const CString& strAppFolder, const CString& strPage) {
  CString strPath = strAppFolder + strPage;
  strPath.Replace('\\', '/');
  // The folder is absolute ("/opt/q/"), so "file://" and the path give the usual three slashes.
  if (strPath.Left(1) != "/") strPath = "/" + strPath;
  return "file://" + strPath;
}

CString CHTMLViewer::GetLocalPage(UINT nPageID) { return LocalPageAddress(GetAppFolder(), LoadText(nPageID)); }

BOOL CHTMLViewer::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  SetSkin(kSkin, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
  try {
    struct {
      CHtmlCtrl& page;
      UINT nID;
      int cx;
    } pages[] = {
        {m_webPage, IDC_HTML_WEB_PAGE, kNormalWidth},
        {m_transferPage, IDC_HTML_TRANSFER_PAGE, kNormalWidth},
        {m_mainPage, IDC_HTML_MAIN_PAGE, kNormalWidth + kMainPageExtraWidth},
    };
    for (auto& p : pages) {
      // A control that cannot be created is skipped and the dialog goes on without it. This is why
      // the other methods test GetSafeHwnd before they touch a page.
      if (!p.page.CreateFromStatic(p.nID, this)) continue;
      p.page.MoveWindow(0, 0, p.cx, kNormalHeight);
      p.page.ShowScrollBarOf(SB_BOTH, FALSE);
      // The pages start hidden; ShowPage later makes one of them visible.
      p.page.ShowWindow(SW_HIDE);
      MakeSilent(p.page);
    }
    // Has to follow the loop, which gave the web page the plain 991 x 429. These two calls enlarge
    // it to 1011 x 449.
    SetBrowserWidth(kNormalWidth + kWebBrowserExtra);
    SetBrowserHeight(kNormalHeight + kWebBrowserExtra);
    MoveWindow(0, 0, kNormalWidth, kNormalHeight);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  // Started outside the try block, so the connection check runs even when setting up the pages
  // threw. The period is in milliseconds: 500000 is a little over eight minutes.
  SetTimer(IDT_HTML_CONNECTION, HTML_CONNECTION_PERIOD, nullptr);
  return TRUE;
}

void CHTMLViewer::OnDestroy() {
  KillTimer(IDT_HTML_CONNECTION);
  CSkinableDialog::OnDestroy();
}

void CHTMLViewer::OpenPage(CHtmlCtrl& page, const CString& strAddress) {
  if (page.GetSafeHwnd()) page.NavigateFiltered(strAddress);
}

CString CHTMLViewer::GetWebPageLocation() { return m_webPage.GetSafeHwnd() ? m_webPage.GetLocationURL() : CString(); }

// Stores addresses for later use and opens nothing itself. The web page gets the local error page
// whatever the arguments are.
void CHTMLViewer::SetPageURLs(CString strMainPage, CString strTransferPage) {
  m_mainPage.m_strErrorPage = strMainPage.IsEmpty() ? GetLocalPage(IDS_LOCAL_MAIN_PAGE) : strMainPage;
  m_transferPage.m_strErrorPage = strTransferPage.IsEmpty() ? GetLocalPage(IDS_LOCAL_TRANSFER_PAGE) : strTransferPage;
  m_webPage.m_strErrorPage = GetLocalPage(IDS_LOCAL_ERROR_PAGE);
}

// While online, each call opens the home page again. While offline, the connection is probed anew
// and a page is opened just for the first load. If the probe succeeds with a page already loaded,
// that page stays until the next call, which then takes the online path.
BOOL CHTMLViewer::ShowMainPage() {
  if (m_bOnline) {
    OpenPage(m_mainPage, GetHomePageURL());
    m_bMainPageLoaded = TRUE;
    return TRUE;
  }
  m_bOnline = IsInternetConnected();
  if (!m_bMainPageLoaded) {
    OpenPage(m_mainPage, m_bOnline ? GetHomePageURL() : GetLocalPage(IDS_LOCAL_MAIN_PAGE));
    m_bMainPageLoaded = TRUE;
  }
  return TRUE;
}

// Hides the other two controls before showing the chosen one, so two pages are not visible
// together. The flags are set even if a control has no window.
void CHTMLViewer::ShowPage(int nKind) {
  auto show = [](CHtmlCtrl& page, BOOL bShow) {
    if (page.GetSafeHwnd()) page.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  };
  if (nKind == PLAYER_HTML) {
    show(m_transferPage, FALSE);
    show(m_mainPage, FALSE);
    show(m_webPage, TRUE);
    m_bWebPageHasContent = TRUE;
    m_bWebPageShown = TRUE;
    m_bMainPageShown = FALSE;
    m_bTransferPageShown = FALSE;
    return;
  }
  if (nKind == PLAYER_HTML_INFO) {
    show(m_webPage, FALSE);
    show(m_mainPage, FALSE);
    show(m_transferPage, TRUE);
    m_bMainPageShown = FALSE;
    m_bTransferPageShown = TRUE;
  } else {
    show(m_webPage, FALSE);
    show(m_transferPage, FALSE);
    show(m_mainPage, TRUE);
    m_bMainPageShown = TRUE;
    m_bTransferPageShown = FALSE;
  }
  // Leaving the web page keeps its content flag unless the browser is empty or blank.
  CString strAddress = GetWebPageLocation();
  if (strAddress.IsEmpty() || strAddress.Find(kBlankPage) >= 0) m_bWebPageHasContent = FALSE;
  m_bWebPageShown = FALSE;
}

// Opens an address without making the web or transfer page visible; that is left to ShowPage.
// Other kinds end by asking the player screen for the home page.
void CHTMLViewer::NavigatePage(int nKind, CString strAddress, CString strParameter) {
  if (nKind == PLAYER_HTML) {
    if (strParameter.CompareNoCase(kVideoSearch) == 0) {
      m_webPage.m_bBrowserMode = TRUE;
      if (m_webPage.GetSafeHwnd()) m_webPage.ShowScrollBarOf(SB_VERT, TRUE);
      // Besides the scroll bar, this mode lets key presses through in PreTranslateMessage, so the
      // user can type into the page.
      m_bVideoSearchMode = TRUE;
    } else {
      m_transferPage.m_strErrorParam = strParameter;
      m_webPage.m_bBrowserMode = FALSE;
      if (m_webPage.GetSafeHwnd()) m_webPage.ShowScrollBarOf(SB_BOTH, FALSE);
      m_bVideoSearchMode = FALSE;
    }
    // Comes after the branch above, whose else part would otherwise switch browser mode off again.
    if (strAddress.Find(kFrameAddress) >= 0) m_webPage.m_bBrowserMode = TRUE;
    // Every play blanks the web page; one that shows the blank page already is left alone, or
    // the web engine would load it anew each time, beside the start of the station.
    const BOOL blank = strAddress == kBlankPage;
    // Both the last requested address and the browser's current one must be blank to skip the
    // load. A browser may still report the blank page while another address is loading, and
    // skipping then would let that page appear.
    if (!blank || m_strWebPageOpened != kBlankPage || GetWebPageLocation() != kBlankPage)
      OpenPage(m_webPage, strAddress);
    m_strWebPageOpened = strAddress;
    if (strAddress.Find(kBlankPage) >= 0) m_bWebPageHasContent = FALSE;
    return;
  }
  if (nKind == PLAYER_HTML_INFO) {
    // The two strings are joined as they are, so any "?" or other separator has to be part of one
    // of them.
    OpenPage(m_transferPage, strAddress + strParameter);
    return;
  }
  // Offline the address is dropped, but the home page is still brought up with whatever it holds.
  if (m_bOnline) OpenPage(m_mainPage, strAddress);
  ShowPlayer(PLAYER_HOME);
}

BOOL CHTMLViewer::IsPageShown(int nKind) const {
  return (nKind == PLAYER_HTML || nKind == PLAYER_HTML_INFO) ? m_bTransferPageShown : m_bMainPageShown;
}

// The main page keeps its 20 extra pixels in both layouts: 480 + 20 = 500 in compact mode, 991 +
// 20 = 1011 in normal mode.
void CHTMLViewer::ResizePages(BOOL bCompact) {
  const int cx = bCompact ? kCompactWidth : kNormalWidth;
  const int cy = bCompact ? kCompactHeight : kNormalHeight;
  if (m_webPage.GetSafeHwnd()) m_webPage.MoveWindow(0, 0, cx, cy);
  if (m_transferPage.GetSafeHwnd()) m_transferPage.MoveWindow(0, 0, cx, cy);
  if (m_mainPage.GetSafeHwnd()) m_mainPage.MoveWindow(0, 0, cx + kMainPageExtraWidth, cy);
}

void CHTMLViewer::SetNowPlayingName(CString strName) { m_strNowPlayingName = strName; }

void CHTMLViewer::ShowContextMenu() {
  CPoint point;
  GetCursorPos(&point);
  ShowContextMenu(point);
}

// Offers whichever of the two on-top commands changes the present state. The choice comes back as
// the return value, so no WM_COMMAND is involved, and a dismissed menu changes nothing.
void CHTMLViewer::ShowContextMenu(CPoint point) {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  if (m_bWebPageHasContent && m_bWebPageShown) {
    menu.AppendMenu(MF_STRING | MF_GRAYED, MENU_NOW_PLAYING, CString(kNowPlaying) + m_strNowPlayingName);
    menu.AppendMenu(MF_SEPARATOR);
  }
  if (GetAlwaysOnTopOption())
    menu.AppendMenu(MF_STRING, MENU_SEND_TO_BACK, LoadText(IDS_WMP_MENU_SEND_TO_BACK));
  else
    menu.AppendMenu(MF_STRING, MENU_ALWAYS_ON_TOP, LoadText(IDS_WMP_MENU_ALWAYS_ON_TOP));
  const UINT nChoice = (UINT)menu.TrackPopupMenu(TPM_RETURNCMD, point.x, point.y, this);
  menu.DestroyMenu();
  if (nChoice == MENU_SEND_TO_BACK) SetAlwaysOnTop(FALSE);
  if (nChoice == MENU_ALWAYS_ON_TOP) SetAlwaysOnTop(TRUE);
}

// The point given here is in client coordinates while the menu needs screen coordinates, so the
// cursor position is read again.
void CHTMLViewer::OnRButtonDown(UINT nFlags, CPoint point) { ShowContextMenu(); }

// Edits the message before the browser window can receive it. A right click is turned into message
// 0, so the browser's own menu does not open. Outside video search a key press loses its key code,
// which keeps browser shortcuts from working.
BOOL CHTMLViewer::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_RBUTTONDOWN) {
    ShowContextMenu();
    pMsg->message = 0;
  } else if (pMsg->message == WM_KEYDOWN && !m_bVideoSearchMode) {
    pMsg->wParam = 0;
  }
  return CSkinableDialog::PreTranslateMessage(pMsg);
}

void CHTMLViewer::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != IDT_HTML_CONNECTION) {
    CSkinableDialog::OnTimer(nIDEvent);
    return;
  }
  // Drops a tick that arrives while an earlier one is still being handled, for example if a call
  // below pumps messages.
  if (m_bTimerBusy) return;
  m_bTimerBusy = TRUE;
  // The busy flag is cleared on every way out, so one tick during playback does not silence the
  // re-check for good.
  if (IsAnyPlaying()) {
    m_bTimerBusy = FALSE;
    return;
  }
  if (m_bOnline) {
    if (!m_bMainPageLoaded) OpenPage(m_mainPage, GetHomePageURL());
  } else {
    m_bOnline = IsInternetConnected();
    if (m_bOnline) {
      if (!m_bMainPageLoaded) OpenPage(m_mainPage, GetHomePageURL());
    } else if (m_bMainPageLoaded) {
      // The stop takes the player home, so the notice has to come last or the home page would
      // replace it.
      OpenPage(m_mainPage, GetLocalPage(IDS_LOCAL_ERROR_PAGE));
      SendControlBarCommand(IDC_CTRL_STOP);
      // The notice says what happened in words, never a file name.
      ShowLoadingNotice(kOfflineTitle, LoadText(IDS_OFFLINE_NOTICE_TEXT), kOfflineNoticeFlag);
    }
  }
  m_bTimerBusy = FALSE;
}

BOOL CHTMLViewer::OnHelpInfo(HELPINFO* pHelpInfo) {
  OpenHelpFile();
  return TRUE;
}

// Acts on the change from online to offline, and then just if the main page was loaded. Clearing
// m_bMainPageLoaded lets ShowMainPage or the timer open a page again later.
void CHTMLViewer::SetOnline(BOOL bOnline) {
  const BOOL bWasOnline = m_bOnline;
  m_bOnline = bOnline;
  if (bWasOnline && !bOnline && m_bMainPageLoaded) {
    OpenPage(m_mainPage, GetLocalPage(IDS_LOCAL_ERROR_PAGE));
    m_bMainPageLoaded = FALSE;
    ShowPlayer(PLAYER_HOME);
    SendControlBarCommand(IDC_CTRL_STOP);
  }
}

void CHTMLViewer::MoveAndRedraw(int x, int y, int cx, int cy) {
  if (!GetSafeHwnd()) return;
  MoveWindow(x, y, cx, cy);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// The browser fills its control, so the browser's size is the web page control's size; larger
// than the host, it is cut at the host's edge.
void CHTMLViewer::SetSilent(BOOL bSilent) {
  // VARIANT_TRUE is -1, not 1, so the BOOL is converted rather than passed on.
  if (m_webPage.m_pBrowserApp) m_webPage.m_pBrowserApp->put_Silent(bSilent ? VARIANT_TRUE : VARIANT_FALSE);
}

// GetWindowRect gives screen coordinates but MoveWindow on a child expects the parent's, hence
// ScreenToClient. Position and width are kept, so this and SetBrowserWidth can be called in either
// order.
void CHTMLViewer::SetBrowserHeight(long nHeight) {
  if (!m_webPage.GetSafeHwnd()) return;
  CRect rc;
  m_webPage.GetWindowRect(&rc);
  ScreenToClient(&rc);
  m_webPage.MoveWindow(rc.left, rc.top, rc.Width(), (int)nHeight);
}

void CHTMLViewer::SetBrowserWidth(long nWidth) {
  if (!m_webPage.GetSafeHwnd()) return;
  CRect rc;
  m_webPage.GetWindowRect(&rc);
  ScreenToClient(&rc);
  m_webPage.MoveWindow(rc.left, rc.top, (int)nWidth, rc.Height());
}

// What the host reaches through the main window.

BOOL CHTMLViewer::IsInternetConnected() {
  CMainDialog* main = MainDialog();
  return main ? main->IsInternetConnected() : FALSE;
}

CString CHTMLViewer::GetHomePageURL() {
  CAppSettings* settings = Settings();
  CString strURL = settings ? settings->GetBT018Url() : CString();
  // Without a home link (none in the table, or one the settings refused) the local main page
  // stands in, rather than an empty page.
  return strURL.IsEmpty() ? GetLocalPage(IDS_LOCAL_MAIN_PAGE) : strURL;
}

CString CHTMLViewer::GetAppFolder() {
  CAppSettings* settings = Settings();
  return settings ? settings->GetAppFolder() : CString();
}

// The player screen is found as the parent window. Under any other parent this answers FALSE, and
// ShowPlayer and ShowLoadingNotice do nothing.
BOOL CHTMLViewer::IsAnyPlaying() {
  auto* screen = dynamic_cast<CPlayerScreenViewer*>(GetParent());
  return screen ? screen->IsAnyPlaying() : FALSE;
}

void CHTMLViewer::ShowPlayer(int nKind) {
  if (auto* screen = dynamic_cast<CPlayerScreenViewer*>(GetParent())) screen->ShowPlayer(nKind);
}

void CHTMLViewer::ShowLoadingNotice(CString strTitle, CString strText, int nFlag) {
  if (auto* screen = dynamic_cast<CPlayerScreenViewer*>(GetParent())) screen->ShowLoadingNotice(strTitle, strText, nFlag);
}

void CHTMLViewer::SendControlBarCommand(UINT nID) {
  CTabPagesViewer* frame = Frame();
  // Calls the bar's command handler directly with the ID as the low word of wParam, so the command
  // is carried out before this returns.
  if (CWnd* bar = frame ? frame->m_pControlBar : nullptr) bar->OnCommand(nID, 0);
}

void CHTMLViewer::SetAlwaysOnTop(BOOL bOn) {
  if (CTabPagesViewer* frame = Frame()) frame->SetAlwaysOnTop(bOn);
}

int CHTMLViewer::GetAlwaysOnTopOption() {
  CAppSettings* settings = Settings();
  return settings ? settings->valueThirteen : 0;
}

void CHTMLViewer::OpenHelpFile() {
  if (CAppSettings* settings = Settings()) settings->OpenHelpFile();
}
