/*
 * Plays a station's Flash movie in a dialog and finds out by polling whether it runs. PlayStation
 * resets the play's state, loads the movie and arms two timers; OnTimer hands their ticks to
 * OnWatchTick, which probes the control and keeps the station's status, and to OnPointerTick,
 * which hides a resting pointer. PreTranslateMessage records the pointer positions for that and
 * sees keys and right clicks before the control does. StopPlaying clears m_bPlaying, after which
 * the timers end themselves. The movie gets its window in OnInitDialog, so a play has to start
 * after it.
 */
#include "playback/FlashViewer.h"

#include "foundation/FreeHelpers.h"
#include "foundation/ScreenHelpers.h"
#include "playback/PlayerHostReach.h"
#include "ui/Cursor.h"
#include "ui/DataExchange.h"
#include "ui/Menu.h"

IMPLEMENT_DYNAMIC(CFlashViewer, CDialog)

BEGIN_MESSAGE_MAP(CFlashViewer, CDialog)
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_WM_SYSCOMMAND()
  ON_WM_HELPINFO()
END_MESSAGE_MAP()

namespace {

// The margin inside the host's rectangle where a resting pointer is not hidden.
const int kPointerMargin = 2;

using namespace hostreach;

// Enables and shows together, or disables and hides together; a button whose window does not exist
// is left alone.
void ShowButton(CWnd& button, BOOL bOn) {
  if (!button.GetSafeHwnd()) return;
  button.EnableWindow(bOn);
  button.ShowWindow(bOn ? SW_SHOW : SW_HIDE);
}

}  // namespace

// Applied and client size start equal, so the watch sees no size change before the first OnSize.
CFlashViewer::CFlashViewer(CWnd* pParent, int cx, int cy)
    : CDialog(IDD_FLASH_VIEWER, pParent), CPlayerHost(PLAYER_FLASH), m_nAppliedWidth(cx), m_nAppliedHeight(cy), m_nClientWidth(cx),
      m_nClientHeight(cy) {}

CFlashViewer::~CFlashViewer() {
  if (m_movie.GetSafeHwnd()) m_movie.DestroyWindow();
  if (GetSafeHwnd()) DestroyWindow();
}

void CFlashViewer::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // Binds m_movie to the control of the dialog template; CDialog::OnInitDialog runs this, so the
  // movie can be moved only after that call.
  DDX_Control(pDX, IDC_FLASH_MOVIE, m_movie);
}

BOOL CFlashViewer::OnInitDialog() {
  CDialog::OnInitDialog();
  try {
    MoveViewer(0, 0, m_nAppliedWidth, m_nAppliedHeight);
  } catch (...) {
  }
  // With nothing playing yet, each timer's first tick ends it again; PlayStation arms them anew.
  ArmWatchTimers();
  return TRUE;
}

// The watches run while a movie plays; a tick that finds nothing playing and the pointer shown
// ends them.
void CFlashViewer::ArmWatchTimers() {
  if (!GetSafeHwnd()) return;
  // Setting a timer under an id already in use replaces it, so repeated calls do not add ticks.
  SetTimer(IDT_FLASH_WATCH, 200, nullptr);
  SetTimer(IDT_HIDE_POINTER, 200, nullptr);
}

void CFlashViewer::PlayStation(CString strURL, CString strName, CString strSN, int nStatus) {
  m_strSN = strSN;
  m_strName = strName;
  // Matches neither 1 nor 4, so the first status found in this play is written even if the last
  // play ended with the same one.
  m_nKeptStatus = 0;
  m_nDeadTicks = 0;
  LoadMovie(strURL);
  m_bPlaying = TRUE;
  // LoadMovie has already called Play; clearing this lets the watch call it once more when it
  // first finds the movie loading.
  m_bPlayIssued = FALSE;
  ArmWatchTimers();
}

void CFlashViewer::LoadMovie(CString strURL) {
  m_movie.SetMovie(strURL);
  m_movie.SetQuality(1);
  m_movie.SetLoop(FALSE);
  Play();
}

void CFlashViewer::Play() {
  m_movie.Play();
  ShowPlayer(PLAYER_FLASH);
  ShowBarPlaying();
  // A new start drops the old failure, so that a later stop goes back to the home player.
  m_bFailureReported = FALSE;
}

// m_bPlaying stays TRUE, so the watches go on; a fully loaded movie counts as alive while paused.
void CFlashViewer::Pause() {
  ShowBarPaused();
  m_movie.StopPlay();
}

void CFlashViewer::StopPlaying() {
  MakePointerVisible();
  ToggleFlashFullScreen(FALSE);
  // Cleared before the control is touched, so a watch tick arriving during the calls below does no
  // probing.
  m_bPlaying = FALSE;
  m_movie.Stop();
  m_movie.GotoFrame(1);
  m_movie.SetMovie(GetEmptyMovie());
  ResetTransportButtons();
  // After a reported failure the "unavailable" notice stays on the screen.
  if (!m_bFailureReported) ShowPlayer(PLAYER_HOME);
}

void CFlashViewer::SetQuality(int nQuality) {
  m_nQuality = nQuality;
  m_movie.SetQuality(nQuality);
}

BOOL CFlashViewer::MoveViewer(int x, int y, int cx, int cy) {
  if (!GetSafeHwnd()) return TRUE;
  MoveWindow(x, y, cx, cy);
  if (m_movie.GetSafeHwnd()) {
    m_movie.MoveWindow(0, 0, cx, cy);
    m_movie.ShowWindow(SW_SHOW);
  }
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return TRUE;
}

void CFlashViewer::SetNormalSize() { MoveViewer(0, 0, kNormalWidth, kNormalHeight); }

// Raises and sizes the window; m_bFullScreen is not changed here.
void CFlashViewer::SetFullScreenSize() {
  int cx = 0, cy = 0;
  GetScreenResolution(cx, cy);
  if (GetSafeHwnd()) BringWindowToTop();
  MoveViewer(0, 0, cx, cy);
}

void CFlashViewer::SetStationStatus(int nStatus) {
  // Ticks come five times a second; the kept value limits the writing to changes.
  if (nStatus == m_nKeptStatus) return;
  UpdateStationStatus(m_strSN, nStatus);
  m_nKeptStatus = nStatus;
}

CString CFlashViewer::GetEmptyMovie() { return GetAppFolder() + FLASH_EMPTY_MOVIE; }

long CFlashViewer::PercentLoaded() { return m_movie.PercentLoaded(); }
long CFlashViewer::TotalFrames() { return m_movie.GetTotalFrames(); }
long CFlashViewer::CurrentFrame() { return m_movie.CurrentFrame(); }
void CFlashViewer::GotoFrame(long nFrame) { m_movie.GotoFrame(nFrame); }
BOOL CFlashViewer::IsPlaying() { return m_movie.IsPlaying(); }
CString CFlashViewer::GetMovie() { return m_movie.GetMovie(); }
void CFlashViewer::SetMovie(CString strMovie) { m_movie.SetMovie(strMovie); }

void CFlashViewer::OnDestroyHost() {
  StopPlaying();
  KillTimer(IDT_FLASH_WATCH);
  KillTimer(IDT_HIDE_POINTER);
  Default();
}

// The liveness and the pointer.

BOOL CFlashViewer::ProbeMovie(long* pPercent, long* pFrame, BOOL* pIsPlaying, long* pReadyState) {
  *pPercent = m_movie.PercentLoaded();
  *pFrame = m_movie.CurrentFrame();
  // A read of -1 means failure; the other two results then keep the values the caller gave them.
  if (*pPercent == -1 || *pFrame == -1) return FALSE;
  *pIsPlaying = m_movie.IsPlaying();
  *pReadyState = m_movie.GetReadyState();
  return TRUE;
}

void CFlashViewer::OnWatchTick() {
  // OnSize only records the client size; in full screen the movie is fitted to it here, at the
  // next tick.
  if (m_bFullScreen && (m_nClientWidth != m_nAppliedWidth || m_nClientHeight != m_nAppliedHeight)) {
    if (m_movie.GetSafeHwnd()) m_movie.MoveWindow(0, 0, m_nClientWidth, m_nClientHeight);
    m_nAppliedWidth = m_nClientWidth;
    m_nAppliedHeight = m_nClientHeight;
  }
  long percent = -1, frame = -1, readyState = 0;
  BOOL playing = FALSE;
  bool alive = false, loading = false;
  if (ProbeMovie(&percent, &frame, &playing, &readyState)) {
    // At 40 percent a movie is alive if it plays or its ready state has left uninitialized,
    // otherwise the tick is dead. At 100 percent it is alive even when not playing.
    loading = percent < 100 && (playing || readyState != FLASH_READYSTATE_UNINITIALIZED);
    alive = percent >= 100 || loading;
  }
  if (alive) {
    SetStationStatus(1);
    if (loading && !m_bPlayIssued) {
      m_bPlayIssued = TRUE;
      Play();
    }
    return;
  }
  // Dead ticks count over the whole play: an alive tick does not reset them.
  if (++m_nDeadTicks < FLASH_DEAD_TICKS) return;
  SetStationStatus(4);
  if (GetShownKind() == PLAYER_FLASH) ReportChannelUnavailable(m_strSN, m_strName);
  // Must be set before StopPlaying, which reads it to decide whether to show the home player.
  m_bFailureReported = TRUE;
  StopPlaying();
  m_nDeadTicks = 0;
}

void CFlashViewer::MakePointerVisible() {
  m_nPointerCount = ShowPointer();
}

BOOL CFlashViewer::IsPointerOverPicture() {
  if (m_bFullScreen) return TRUE;
  // No mouse move yet: the pointer has never been over the movie.
  if (m_nPointerX == 0 && m_nPointerY == 0) return FALSE;
  if (!GetSafeHwnd()) return FALSE;
  CRect rect;
  GetWindowRect(&rect);
  POINT pt = {0, 0};
  // Asks for the present position, since the pointer may have left the window without a mouse
  // message reaching it.
  if (!GetPointerPos(&pt)) return FALSE;
  return IsInsideMargin(rect, pt, kPointerMargin);
}

void CFlashViewer::OnPointerTick() {
  if (!m_bPlaying) {
    if (m_nPointerCount < 0) MakePointerVisible();
    return;
  }
  // Resting means no new position since the last tick, so the pointer goes after one unmoved
  // interval.
  bool resting = m_nPointerX == m_nLastTickX && m_nPointerY == m_nLastTickY;
  if (resting && IsPointerOverPicture() && IsPlayerPage() && GetShownKind() == PLAYER_FLASH &&
      GetHidePointerOption() != 0) {
    // Hidden once: a long rest does not pile up hiding steps that later need as many to undo.
    while (m_nPointerCount >= 0) m_nPointerCount = ShowCursor(FALSE);
    return;
  }
  if (m_nPointerCount < 0) MakePointerVisible();
  m_nLastTickX = m_nPointerX;
  m_nLastTickY = m_nPointerY;
}

void CFlashViewer::ShowContextMenu(CPoint point) {
  MakePointerVisible();
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.AppendMenu(MF_STRING, MENU_STOP, hostreach::LoadText(IDS_WMP_MENU_STOP));
  if (m_bPlaying) menu.AppendMenu(MF_STRING, MENU_FULL_SCREEN, hostreach::LoadText(IDS_WMP_MENU_FULL_SCREEN));
  menu.AppendMenu(MF_SEPARATOR);
  if (GetAlwaysOnTopOption())
    menu.AppendMenu(MF_STRING, MENU_SEND_TO_BACK, hostreach::LoadText(IDS_WMP_MENU_SEND_TO_BACK));
  else
    menu.AppendMenu(MF_STRING, MENU_ALWAYS_ON_TOP, hostreach::LoadText(IDS_WMP_MENU_ALWAYS_ON_TOP));
  menu.AppendMenu(MF_STRING, MENU_FAVOURITES, kAddToFavourites);
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, MENU_DETAILS, hostreach::LoadText(IDS_MENU_VIEW_DETAILS) + " " + m_strName);
  if (GetSafeHwnd()) ClientToScreen(&point);
  // The choice comes back as the return value, not as a command message; a dismissed menu gives 0
  // and falls to the default case.
  int nChoice = TrackMenu(menu, point);
  menu.DestroyMenu();
  switch (nChoice) {
    case MENU_STOP: SendControlBarCommand(IDC_CTRL_STOP); break;
    case MENU_FULL_SCREEN: ToggleFlashFullScreen(TRUE); break;
    case MENU_SEND_TO_BACK: SetAlwaysOnTop(FALSE); break;
    case MENU_ALWAYS_ON_TOP: SetAlwaysOnTop(TRUE); break;
    case MENU_DETAILS: ViewModifyDetails(m_strSN); break;
    case MENU_FAVOURITES: AddToFavourites(0, m_strSN); break;
    default: break;
  }
}

int CFlashViewer::TrackMenu(CMenu& menu, CPoint screenPoint) {
  return (int)menu.TrackPopupMenu(TPM_RETURNCMD, screenPoint.x, screenPoint.y, this);
}

// Messages.

BOOL CFlashViewer::PreTranslateMessage(MSG* pMsg) {
  switch (pMsg->message) {
    case WM_MOUSEMOVE: {
      // The casts keep the sign: on a screen left of the main one a coordinate such as 0xFFF6 is
      // -10, not 65526.
      POINT pt = {(short)LOWORD(pMsg->lParam), (short)HIWORD(pMsg->lParam)};
      if (pMsg->hwnd) ::ClientToScreen(pMsg->hwnd, &pt);
      // Windows also sends mouse moves when the pointer has not moved; without this test they
      // would bring a hidden pointer back.
      if (pt.x != m_nPointerX || pt.y != m_nPointerY) {
        MakePointerVisible();
        m_nPointerX = pt.x;
        m_nPointerY = pt.y;
      }
      break;
    }
    case WM_RBUTTONDOWN: {
      if (!m_bFullScreen) {
        POINT pt = {(short)LOWORD(pMsg->lParam), (short)HIWORD(pMsg->lParam)};
        if (pMsg->hwnd && GetSafeHwnd()) {
          ::ClientToScreen(pMsg->hwnd, &pt);
          ::ScreenToClient(m_hWnd, &pt);
        }
        // The message may belong to a child window, so the point was turned into this dialog's
        // client co-ordinates, which ShowContextMenu expects.
        ShowContextMenu(CPoint(pt.x, pt.y));
      }
      // The control never shows a menu of its own.
      pMsg->message = WM_NULL;
      break;
    }
    case WM_KEYDOWN:
      if (pMsg->wParam == VK_ESCAPE) {
        if (m_bFullScreen) {
          ToggleFlashFullScreen(TRUE);
          // Blanks the key, so that the dialog processing below does not take Escape as Cancel.
          pMsg->wParam = 0;
          break;
        }
        return m_movie.GetSafeHwnd() ? m_movie.PreTranslateMessage(pMsg) : FALSE;
      }
      // Return, like Escape outside full screen, goes to the movie and past CDialog, which would
      // treat it as the default button.
      if (pMsg->wParam == VK_RETURN) return m_movie.GetSafeHwnd() ? m_movie.PreTranslateMessage(pMsg) : FALSE;
      break;
    default:
      break;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CFlashViewer::OnTimer(UINT_PTR nIDEvent) {
  // A pointer still hidden after the play keeps its timer for one more round: OnPointerTick shows
  // it, and the next tick ends the timer.
  if (!m_bPlaying && m_nPointerCount >= 0 && (nIDEvent == IDT_FLASH_WATCH || nIDEvent == IDT_HIDE_POINTER)) {
    KillTimer(nIDEvent);
    return;
  }
  if (nIDEvent == IDT_FLASH_WATCH) {
    // A tick that comes while an earlier one is still at work is dropped, so the failure path is
    // not entered twice.
    if (!m_bPlaying || m_bTimerBusy) return;
    m_bTimerBusy = TRUE;
    OnWatchTick();
    m_bTimerBusy = FALSE;
  } else if (nIDEvent == IDT_HIDE_POINTER) {
    OnPointerTick();
  }
}

void CFlashViewer::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  m_nClientWidth = cx;
  m_nClientHeight = cy;
}

// Goes straight to the window's default processing, past CDialog's own handler.
void CFlashViewer::OnSysCommand(UINT nID, LPARAM lParam) { Default(); }

BOOL CFlashViewer::OnHelpInfo(HELPINFO* pHelpInfo) { return FALSE; }

// What the host reaches through the main window.

void CFlashViewer::ToggleFlashFullScreen(BOOL bOn) {
  if (CPlayerScreenViewer* screen = hostreach::PlayerScreen()) screen->ToggleFlashFullScreen(bOn);
}

void CFlashViewer::ShowBarPlaying() {
  if (CPlayerControlViewer* bar = hostreach::ControlBar()) {
    ShowButton(bar->m_btnPlay, FALSE);
    ShowButton(bar->m_btnStop, TRUE);
  }
}

void CFlashViewer::ShowBarPaused() {
  if (CPlayerControlViewer* bar = hostreach::ControlBar()) ShowButton(bar->m_btnPlay, TRUE);
}

CString CFlashViewer::GetAppFolder() {
  CAppSettings* settings = hostreach::Settings();
  // Without settings the program's module folder stands in, so the empty movie still gets a path.
  return settings ? settings->GetAppFolder() : GetModuleFolder();
}

BOOL CFlashViewer::GetPointerPos(POINT* pPoint) { return ::GetCursorPos(pPoint); }
