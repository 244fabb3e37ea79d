// What a player host reaches through the application's main window: the main dialog, the frame
// and the parts the frame owns, and the calls every host makes on them. Each gives NULL, 0 or
// does nothing while its part is missing (a host made outside the program, as in the tests).
#pragma once

#include "foundation/AppSettings.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "shell/MainDialog.h"
#include "shell/StationListPage.h"
#include "shell/TabPagesViewer.h"
#include "ui/Cursor.h"
#include "ui/WinApp.h"

namespace hostreach {

inline CMainDialog* MainDialog() { return dynamic_cast<CMainDialog*>(AfxGetMainWnd()); }

inline CTabPagesViewer* Frame() {
  CMainDialog* main = MainDialog();
  return main ? main->m_pFrame : nullptr;
}

inline CPlayerControlViewer* ControlBar() {
  CTabPagesViewer* frame = Frame();
  return frame ? frame->m_pControlBar : nullptr;
}

inline CPlayerScreenViewer* PlayerScreen() {
  CTabPagesViewer* frame = Frame();
  return frame ? frame->m_pPlayerScreen : nullptr;
}

inline CStationListPage* StationPage() {
  CTabPagesViewer* frame = Frame();
  return frame ? frame->m_pStationPage : nullptr;
}

inline CAppSettings* Settings() {
  CMainDialog* main = MainDialog();
  return main ? main->m_pSettings : nullptr;
}

inline int UpdateStationStatus(CString strSN, int nStatus) {
  CStationListPage* page = StationPage();
  return page ? page->GetStationListViewer()->UpdateStationStatus(strSN, nStatus) : 0;
}

inline int AddToFavourites(int nGroup, CString strSN) {
  CStationListPage* page = StationPage();
  return page ? page->GetStationListViewer()->AddToFavourites(nGroup, strSN) : 0;
}

inline void ViewStationDetails(CString strSN) {
  if (CStationListPage* page = StationPage()) page->GetStationListViewer()->ViewStationDetails(strSN);
}

inline int ReportChannelUnavailable(CString strSN, CString strName) {
  CMainDialog* main = MainDialog();
  return main ? main->ReportChannelUnavailable(strSN, strName) : 0;
}

inline void SetAlwaysOnTop(BOOL bOn) {
  if (CTabPagesViewer* frame = Frame()) frame->SetAlwaysOnTop(bOn);
}

inline BOOL IsPlayerPage() {
  CTabPagesViewer* frame = Frame();
  return frame ? frame->m_bPlayerPage == 1 : FALSE;
}

inline void ShowPlayer(int nKind) {
  if (CPlayerScreenViewer* screen = PlayerScreen()) screen->ShowPlayer(nKind);
}

inline int GetShownKind(int nDefault) {
  CPlayerScreenViewer* screen = PlayerScreen();
  return screen ? screen->GetShownKind() : nDefault;
}

inline void ResetTransportButtons() {
  if (CPlayerControlViewer* bar = ControlBar()) bar->ResetTransportButtons();
}

inline void SendControlBarCommand(UINT nID) {
  if (CWnd* bar = ControlBar()) bar->OnCommand(nID, 0);
}

// The options "valueThirteen" (always on top) and "valueFifteen" (hide the pointer).
inline int AlwaysOnTopOption() {
  CAppSettings* settings = Settings();
  return settings ? settings->valueThirteen : 0;
}

inline int HidePointerOption() {
  CAppSettings* settings = Settings();
  return settings ? settings->valueFifteen : 0;
}

// The player context menu's commands, shared by the hosts' menus (only the RealPlayer control's
// own menu carries out Home, and no menu has an item for it).
enum MenuCommand {
  MENU_NOW_PLAYING = 0,
  MENU_STOP = 1,
  MENU_FULL_SCREEN = 2,
  MENU_HOME = 3,
  MENU_SEND_TO_BACK = 4,
  MENU_ALWAYS_ON_TOP = 5,
  MENU_DETAILS = 7,
  MENU_FAVOURITES = 8,
};

// The menu's item text without a string of its own, and a string of the table.
inline constexpr char kAddToFavourites[] = "Add To Favorites";

inline CString LoadText(UINT nID) {
  CString s;
  s.LoadString(nID);
  return s;
}

// Raises the pointer's display count until it shows; a count that showed already is given back
// its step, so that showing twice never needs hiding twice. The count it leaves.
inline int ShowPointer() {
  int n = ShowCursor(TRUE);
  while (n < 0) n = ShowCursor(TRUE);
  if (n > 0) n = ShowCursor(FALSE);
  return n;
}

// Whether pt lies inside rect by more than margin: a pointer at the edge is not over the picture.
inline BOOL IsInsideMargin(const CRect& rect, POINT pt, int margin) {
  return pt.x >= rect.left + margin && pt.x < rect.right - margin && pt.y >= rect.top + margin &&
         pt.y < rect.bottom - margin;
}

// Whether the pointer lies inside the window by more than margin.
inline BOOL IsPointerInside(CWnd* pWnd, int margin) {
  if (!pWnd->GetSafeHwnd()) return FALSE;
  CRect rect;
  pWnd->GetWindowRect(&rect);
  POINT pt = {0, 0};
  if (!GetCursorPos(&pt)) return FALSE;
  return IsInsideMargin(rect, pt, margin);
}

}  // namespace hostreach
