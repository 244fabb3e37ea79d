/*
 * Connects a player host to the rest of the program and holds the steps that hosts share. Most
 * methods pass straight to a hostreach function, or look up the control bar, player screen or
 * frame at the moment of the call and skip the work when it is NULL. A listing page is fetched in
 * two halves: one method stores the station and starts the fetch, and a later one trades the
 * ticket for the page and that station. Failure reporting and the popup menu build on the small
 * forwarding methods.
 */
#include "playback/PlayerHost.h"

#include "playback/PlayerHostReach.h"
#include "playback/TempPlaylist.h"
#include "resource.h"
#include "ui/Menu.h"

using namespace hostreach;

void CPlayerHost::EnableDisplayModeButton(BOOL bEnable) {
  if (CPlayerControlViewer* bar = ControlBar()) bar->EnableDisplayModeButton(bEnable);
}

// The hostreach:: prefix is needed despite the using directive: the bare name would find this
// member first and call itself without end.
void CPlayerHost::ResetTransportButtons() { hostreach::ResetTransportButtons(); }

void CPlayerHost::RepaintControlBar() {
  CPlayerControlViewer* bar = ControlBar();
  if (bar && bar->GetSafeHwnd()) bar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CPlayerHost::SendControlBarCommand(UINT nID) { hostreach::SendControlBarCommand(nID); }

void CPlayerHost::ShowPlayer(int nKind) { hostreach::ShowPlayer(nKind); }

BOOL CPlayerHost::IsScreenPlaying() {
  CPlayerScreenViewer* screen = PlayerScreen();
  // Asks about this host's own kind, not whichever kind is on screen.
  return screen ? screen->IsPlaying(m_nHostKind) : FALSE;
}

int CPlayerHost::GetShownKind() { return hostreach::GetShownKind(PLAYER_HOME); }

void CPlayerHost::SetStatusText(CString strText) {
  if (CPlayerScreenViewer* screen = PlayerScreen()) screen->SetStatusText(strText);
}

void CPlayerHost::SelectTab(UINT nCommand) {
  if (CTabPagesViewer* frame = Frame()) frame->SelectTab(nCommand);
}

void CPlayerHost::SetAlwaysOnTop(BOOL bOn) { hostreach::SetAlwaysOnTop(bOn); }

BOOL CPlayerHost::IsPlayerPage() { return hostreach::IsPlayerPage(); }

int CPlayerHost::UpdateStationStatus(CString strSN, int nStatus) {
  return hostreach::UpdateStationStatus(strSN, nStatus);
}

int CPlayerHost::AddToFavourites(int nGroup, CString strSN) { return hostreach::AddToFavourites(nGroup, strSN); }

void CPlayerHost::ViewModifyDetails(CString strSN) { hostreach::ViewStationDetails(strSN); }

int CPlayerHost::ReportChannelUnavailable(CString strSN, CString strName) {
  return hostreach::ReportChannelUnavailable(strSN, strName);
}

int CPlayerHost::GetAlwaysOnTopOption() { return AlwaysOnTopOption(); }

int CPlayerHost::GetHidePointerOption() { return HidePointerOption(); }

BOOL CPlayerHost::StartListingPageFetch(HWND hWnd, const STATIONPLAYREC& rec) {
  DropListingPage();
  if (!hWnd) return FALSE;
  // Stored before the fetch starts, so the record is in place whenever TakeListingPage asks for
  // it.
  m_pendingStation = rec;
  return tempplaylist::StartPageFetch(m_listingFetch, hWnd, rec.strURL) != 0;
}

BOOL CPlayerHost::TakeListingPage(WPARAM nTicket, STATIONPLAYREC& rec, CString& strPage) {
  // A refused ticket leaves rec untouched.
  if (!tempplaylist::TakePage(m_listingFetch, nTicket, strPage)) return FALSE;
  rec = m_pendingStation;
  return TRUE;
}

void CPlayerHost::WriteStationStatus(STATIONPLAYREC& station, int nStatus) {
  // An unchanged status costs no update; the copy in the record is what makes a repeated call stop
  // here.
  if (station.nStatus == nStatus) return;
  UpdateStationStatus(station.strSN, nStatus);
  station.nStatus = nStatus;
}

// The caller keeps the flag, so one failure is handled once until the caller clears it. Status 4
// is written even when the screen is not playing this host; only the report depends on that.
void CPlayerHost::ReportStreamFailure(STATIONPLAYREC& station, BOOL& bFailureReported) {
  if (bFailureReported) return;
  WriteStationStatus(station, 4);
  if (IsScreenPlaying()) ReportChannelUnavailable(station.strSN, station.strName);
  bFailureReported = TRUE;
}

// Returns the chosen command, or 0 when nothing was picked. Full screen is not handled here, so
// the caller must act on that value, but must not repeat the others.
int CPlayerHost::RunPlayerMenu(CWnd* pOwner, CPoint point, const STATIONPLAYREC& station, BOOL bPlaying,
                               BOOL bFavourites, BOOL* pbMenuOpen) {
  // The menu's first line has no string of its own.
  static const char kNowPlaying[] = "Now Playing: ";
  CMenu menu;
  if (!menu.CreatePopupMenu()) return 0;
  menu.AppendMenu(MF_STRING | MF_GRAYED, MENU_NOW_PLAYING, CString(kNowPlaying) + station.strName);
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, MENU_STOP, LoadText(IDS_WMP_MENU_STOP));
  if (bPlaying) menu.AppendMenu(MF_STRING, MENU_FULL_SCREEN, LoadText(IDS_WMP_MENU_FULL_SCREEN));
  menu.AppendMenu(MF_SEPARATOR);
  if (GetAlwaysOnTopOption())
    menu.AppendMenu(MF_STRING, MENU_SEND_TO_BACK, LoadText(IDS_WMP_MENU_SEND_TO_BACK));
  else
    menu.AppendMenu(MF_STRING, MENU_ALWAYS_ON_TOP, LoadText(IDS_WMP_MENU_ALWAYS_ON_TOP));
  if (bFavourites) menu.AppendMenu(MF_STRING, MENU_FAVOURITES, kAddToFavourites);
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, MENU_DETAILS, LoadText(IDS_MENU_VIEW_DETAILS) + " " + station.strName);
  pOwner->ClientToScreen(&point);
  // TrackPopupMenu pumps messages until the menu closes, so the owner's handlers can run meanwhile
  // and check this flag.
  if (pbMenuOpen) *pbMenuOpen = TRUE;
  int nChoice = (int)menu.TrackPopupMenu(TPM_RETURNCMD, point.x, point.y, pOwner);
  if (pbMenuOpen) *pbMenuOpen = FALSE;
  menu.DestroyMenu();
  switch (nChoice) {
    case MENU_STOP: SendControlBarCommand(IDC_CTRL_STOP); break;
    case MENU_SEND_TO_BACK: SetAlwaysOnTop(FALSE); break;
    case MENU_ALWAYS_ON_TOP: SetAlwaysOnTop(TRUE); break;
    case MENU_DETAILS: ViewModifyDetails(station.strSN); break;
    case MENU_FAVOURITES: AddToFavourites(0, station.strSN); break;
    default: break;
  }
  return nChoice;
}
