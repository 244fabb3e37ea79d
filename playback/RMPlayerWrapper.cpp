/*
 * Wraps the RealPlayer control: it sends typed calls to the control by dispatch id and handles
 * mouse input over the picture. PreTranslateMessage sees button messages before the control does
 * and opens the context menu or enters full screen. The menu's texts and station commands use the
 * serial and name last given to SetStationInfo, while its other choices go to the control itself
 * or through hostreach to the rest of the program. The dispatch helpers do nothing, or return
 * zero, until the control window exists.
 */
#include "playback/RMPlayerWrapper.h"

#include "playback/PlayerHostReach.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "shell/StationListViewer.h"
#include "ui/Cursor.h"
#include "ui/Menu.h"
#include "ui/WinApp.h"

IMPLEMENT_DYNCREATE(CRMPlayerWrapper, CWnd)

BEGIN_MESSAGE_MAP(CRMPlayerWrapper, CWnd)
  ON_WM_RBUTTONDOWN()
  ON_WM_ENABLE()
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

namespace {

// The texts of the menu that have no string of their own.
const char kNowPlaying[] = "Now Playing: ";
// The station name goes between the two parts, so a station named Jazz gives "Add Jazz To
// Favorites".
const char kAddPrefix[] = "Add ";
const char kAddSuffix[] = " To Favorites";

using enum hostreach::MenuCommand;
using hostreach::LoadText;
using hostreach::MainDialog;

}  // namespace

CRMPlayerWrapper::CRMPlayerWrapper() : m_bMenuOpen(FALSE) {}

CRMPlayerWrapper::~CRMPlayerWrapper() {
  m_strSN.Empty();
  m_strName.Empty();
}

BOOL CRMPlayerWrapper::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                              UINT nID, void*) {
  return CreateControl(GetClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

// CRMViewer calls this before it starts a new source, so a menu opened during the play names that
// station. The name only labels menu items; strSN is what the details and favourites commands act
// on.
void CRMPlayerWrapper::SetStationInfo(CString strSN, CString strName) {
  m_strSN = strSN;
  m_strName = strName;
}

BOOL CRMPlayerWrapper::PreTranslateMessage(MSG* pMsg) {
  // Only the picture's own messages; the host's pass by on their way up.
  if (pMsg->hwnd != m_hWnd) return CWnd::PreTranslateMessage(pMsg);
  switch (pMsg->message) {
    case WM_RBUTTONDOWN:
      ShowContextMenu();
      return TRUE;
    // Returning TRUE ends the message here, so the control never receives these presses and cannot
    // react with a menu of its own.
    case WM_LBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: return TRUE;
    case WM_LBUTTONDBLCLK:
      // A double click enters full screen but never leaves it; in either case the message still
      // goes on to the base.
      if (!GetFullScreen()) EnterFullScreen();
      return CWnd::PreTranslateMessage(pMsg);
    default: return CWnd::PreTranslateMessage(pMsg);
  }
}

void CRMPlayerWrapper::ShowContextMenu() {
  // CRMViewer's pointer timer reads this flag and, outside full screen, does not hide the pointer
  // while it is set. Every way out of this method must therefore clear it.
  m_bMenuOpen = TRUE;
  // ShowCursor changes a counter by one and returns the new value, and the pointer is visible from
  // 0 up. From -2 the loop calls it twice, getting -1 and then 0.
  while (ShowCursor(TRUE) < 0) {
  }
  CMenu menu;
  if (!menu.CreatePopupMenu()) {
    m_bMenuOpen = FALSE;
    return;
  }
  BOOL playing = GetPlayState() == rmpsPlaying;
  menu.AppendMenu(MF_STRING | MF_GRAYED, MENU_NOW_PLAYING, CString(kNowPlaying) + m_strName);
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, MENU_STOP, LoadText(IDS_RM_MENU_STOP));
  // Full screen is offered only while a clip plays, judged at the moment the menu is built.
  if (playing) menu.AppendMenu(MF_STRING, MENU_FULL_SCREEN, LoadText(IDS_WMP_MENU_FULL_SCREEN));
  menu.AppendMenu(MF_SEPARATOR);
  // Just one of the two items appears, the one that would change the current setting.
  if (GetAlwaysOnTopOption())
    menu.AppendMenu(MF_STRING, MENU_SEND_TO_BACK, LoadText(IDS_RM_MENU_SEND_TO_BACK));
  else
    menu.AppendMenu(MF_STRING, MENU_ALWAYS_ON_TOP, LoadText(IDS_CONTROL_ALWAYS_ON_TOP_TIP));
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, MENU_FAVOURITES, CString(kAddPrefix) + m_strName + kAddSuffix);
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, MENU_DETAILS, LoadText(IDS_MENU_VIEW_DETAILS) + " " + m_strName);
  POINT pt = {0, 0};
  GetCursorPos(&pt);
  // TPM_RETURNCMD makes the call wait and return the chosen id. A menu closed without a choice
  // gives 0, which falls to the default case.
  int nChoice = (int)menu.TrackPopupMenu(TPM_RETURNCMD, pt.x, pt.y, this);
  menu.DestroyMenu();
  switch (nChoice) {
    case MENU_STOP: SendControlBarCommand(IDC_CTRL_STOP); break;
    case MENU_FULL_SCREEN:
      // The state is read again because the clip may have stopped while the menu was open.
      if (GetPlayState() == rmpsPlaying) EnterFullScreen();
      break;
    case MENU_HOME: SendControlBarCommand(IDC_CTRL_HOME); break;
    case MENU_SEND_TO_BACK: SetAlwaysOnTop(FALSE); break;
    case MENU_ALWAYS_ON_TOP: SetAlwaysOnTop(TRUE); break;
    case MENU_DETAILS: ViewStationDetails(m_strSN); break;
    case MENU_FAVOURITES: AddToFavourites(0, m_strSN); break;
    default: break;
  }
  m_bMenuOpen = FALSE;
}

// A right press that came through the message loop was already consumed by PreTranslateMessage, so
// this sees only one that bypassed the filter, such as a press sent directly.
void CRMPlayerWrapper::OnRButtonDown(UINT, CPoint) { Default(); }

void CRMPlayerWrapper::OnEnable(BOOL) { Default(); }

// The request counts as handled even when there is no main window or settings object to open the
// help with.
BOOL CRMPlayerWrapper::OnHelpInfo(HELPINFO*) {
  if (CMainDialog* main = MainDialog())
    if (main->m_pSettings) main->m_pSettings->OpenHelpFile();
  return TRUE;
}

void CRMPlayerWrapper::SendControlBarCommand(UINT nID) { hostreach::SendControlBarCommand(nID); }
void CRMPlayerWrapper::SetAlwaysOnTop(BOOL bOn) { hostreach::SetAlwaysOnTop(bOn); }
// The item names the station that plays, so it opens that one, not the browser's current row.
void CRMPlayerWrapper::ViewStationDetails(CString strSN) {
  if (CStationListPage* page = hostreach::StationPage()) page->GetStationListViewer()->ViewStationDetails(strSN);
}
int CRMPlayerWrapper::AddToFavourites(int nGroup, CString strSN) { return hostreach::AddToFavourites(nGroup, strSN); }
int CRMPlayerWrapper::GetAlwaysOnTopOption() { return hostreach::AlwaysOnTopOption(); }

// The dispatch members.

void CRMPlayerWrapper::CallVoid(DISPID dispid) {
  // The window test lets the host call these members before the control is created or after it is
  // destroyed; the call is then dropped silently.
  if (m_hWnd) InvokeHelper(dispid, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

long CRMPlayerWrapper::CallLong(DISPID dispid) {
  // This start value is the answer when there is no window, so callers cannot tell a missing
  // control from a real 0.
  long result = 0;
  if (m_hWnd) InvokeHelper(dispid, DISPATCH_METHOD, VT_I4, &result, nullptr);
  return result;
}

BOOL CRMPlayerWrapper::CallBool(DISPID dispid) {
  BOOL result = FALSE;
  // The type tag and the variable behind the pointer must agree: VT_BOOL goes with a BOOL here,
  // VT_I4 with a long in CallLong.
  if (m_hWnd) InvokeHelper(dispid, DISPATCH_METHOD, VT_BOOL, &result, nullptr);
  return result;
}

void CRMPlayerWrapper::CallSwitch(DISPID dispid, BOOL bOn) {
  static const BYTE parms[] = VTS_BOOL;
  if (m_hWnd) InvokeHelper(dispid, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, bOn);
}

void CRMPlayerWrapper::SetSource(LPCSTR lpszNewValue) {
  static const BYTE parms[] = VTS_BSTR;
  // The source is a property, so it needs DISPATCH_PROPERTYPUT where the other members invoke
  // methods. Setting it does not start the play; CRMViewer calls DoPlay afterwards.
  if (m_hWnd) InvokeHelper(DISPID_RM_SOURCE, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, lpszNewValue);
}

void CRMPlayerWrapper::SetCaption(LPCSTR lpszText) {
  static const BYTE parms[] = VTS_BSTR;
  if (m_hWnd) InvokeHelper(DISPID_RM_SETCAPTION, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, lpszText);
}

short CRMPlayerWrapper::GetVolume() {
  // The control returns a 16-bit value here, so CallLong with its VT_I4 result does not fit.
  short result = 0;
  if (m_hWnd) InvokeHelper(DISPID_RM_GETVOLUME, DISPATCH_METHOD, VT_I2, &result, nullptr);
  return result;
}

void CRMPlayerWrapper::SetVolume(short nVolume) {
  static const BYTE parms[] = VTS_I2;
  if (m_hWnd) InvokeHelper(DISPID_RM_SETVOLUME, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, nVolume);
}

void CRMPlayerWrapper::ResetControl() { CallVoid(DISPID_RM_RESET); }
void CRMPlayerWrapper::DoStop() { CallVoid(DISPID_RM_DOSTOP); }
BOOL CRMPlayerWrapper::CanPlay() { return CallBool(DISPID_RM_CANPLAY); }
BOOL CRMPlayerWrapper::CanStop() { return CallBool(DISPID_RM_CANSTOP); }
BOOL CRMPlayerWrapper::GetMute() { return CallBool(DISPID_RM_GETMUTE); }
void CRMPlayerWrapper::SetMute(BOOL bMute) { CallSwitch(DISPID_RM_SETMUTE, bMute); }
// CRMViewer::SetupPlayer sets the numbered switches during dialog initialisation, after the
// control has its window; set any earlier, the values would be lost.
void CRMPlayerWrapper::SetSwitch231(BOOL bOn) { CallSwitch(DISPID_RM_SETSWITCH231, bOn); }
long CRMPlayerWrapper::GetBandwidth() { return CallLong(DISPID_RM_GETBANDWIDTH); }
void CRMPlayerWrapper::SetSwitch245(BOOL bOn) { CallSwitch(DISPID_RM_SETSWITCH245, bOn); }
void CRMPlayerWrapper::DoPlay() { CallVoid(DISPID_RM_DOPLAY); }
void CRMPlayerWrapper::DoPause() { CallVoid(DISPID_RM_DOPAUSE); }
long CRMPlayerWrapper::GetPlayState() { return CallLong(DISPID_RM_GETPLAYSTATE); }
// A width or height of 0 or less makes CRMViewer's fitting fail; it then restarts the clip up to
// three times before using the full area.
long CRMPlayerWrapper::GetClipWidth() { return CallLong(DISPID_RM_GETCLIPWIDTH); }
long CRMPlayerWrapper::GetClipHeight() { return CallLong(DISPID_RM_GETCLIPHEIGHT); }
BOOL CRMPlayerWrapper::CanPause() { return CallBool(DISPID_RM_CANPAUSE); }
BOOL CRMPlayerWrapper::HasPicture() { return CallBool(DISPID_RM_HASPICTURE); }
void CRMPlayerWrapper::LeaveFullScreen() { CallVoid(DISPID_RM_LEAVEFULLSCREEN); }
BOOL CRMPlayerWrapper::GetFullScreen() { return CallBool(DISPID_RM_GETFULLSCREEN); }
void CRMPlayerWrapper::EnterFullScreen() { CallVoid(DISPID_RM_ENTERFULLSCREEN); }
void CRMPlayerWrapper::SetSwitch295(BOOL bOn) { CallSwitch(DISPID_RM_SETSWITCH295, bOn); }
void CRMPlayerWrapper::SetSwitch307(BOOL bOn) { CallSwitch(DISPID_RM_SETSWITCH307, bOn); }
long CRMPlayerWrapper::GetMaxBandwidth() { return CallLong(DISPID_RM_GETMAXBANDWIDTH); }
void CRMPlayerWrapper::SetSwitch326(BOOL bOn) { CallSwitch(DISPID_RM_SETSWITCH326, bOn); }
// CRMViewer's watch timer treats any value other than 0 as a sign of failure, so a control without
// a window reports none.
long CRMPlayerWrapper::GetErrorIndicator() { return CallLong(DISPID_RM_GETERRORINDICATOR); }
void CRMPlayerWrapper::SetSwitch338(BOOL bOn) { CallSwitch(DISPID_RM_SETSWITCH338, bOn); }
void CRMPlayerWrapper::SetSwitch343(BOOL bOn) { CallSwitch(DISPID_RM_SETSWITCH343, bOn); }
void CRMPlayerWrapper::SetSwitch353(BOOL bOn) { CallSwitch(DISPID_RM_SETSWITCH353, bOn); }
