#include "playback/RMViewer.h"

#include <cstring>
#include <string>

#include "media/MediaAddress.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerHostReach.h"
#include "playback/PlayerScreenViewer.h"
#include "playback/TempPlaylist.h"
#include "resource.h"
#include "shell/InfoPage.h"
#include "skin/SkinBitmap.h"
#include "system/StdioFile.h"
#include "ui/Cursor.h"
#include "ui/DataExchange.h"
#include "ui/WinApp.h"

IMPLEMENT_DYNAMIC(CRMViewer, CSkinableDialog)

BEGIN_MESSAGE_MAP(CRMViewer, CSkinableDialog)
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_PLAYLIST_FETCHED, OnPlaylistFetched)
END_MESSAGE_MAP()

// The control's twenty events: eight with behaviour, twelve mapped to nothing.
BEGIN_EVENTSINK_MAP(CRMViewer, CSkinableDialog)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, DISPID_RMEVENT_STATECHANGE, OnStateChange, VTS_I4)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, DISPID_RMEVENT_ERROR, OnPlayerError,
           VTS_I2 VTS_I4 VTS_I4 VTS_BSTR VTS_BSTR VTS_BSTR)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, DISPID_RMEVENT_PLAYREQUEST, OnPlayRequest, VTS_NONE)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, DISPID_RMEVENT_POSITIONCHANGE, OnPositionChange, VTS_I4 VTS_I4 VTS_I4)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, DISPID_RMEVENT_MOUSEMOVE, OnPlayerMouseMove, VTS_I4 VTS_I4 VTS_I4)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, DISPID_RMEVENT_CONSOLEPRESS, OnConsoleClick, VTS_I4 VTS_I4 VTS_I4)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, DISPID_RMEVENT_CONSOLERELEASE, OnConsoleClick, VTS_I4 VTS_I4 VTS_I4)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, DISPID_RMEVENT_CLIPINFO, OnClipInfo, VTS_BSTR VTS_BSTR)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, 301, OnQuietEvent, VTS_NONE)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, 303, OnQuietEvent, VTS_NONE)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, 304, OnQuietEvent, VTS_NONE)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, 1007, OnQuietEvent, VTS_NONE)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, 1008, OnQuietEvent, VTS_NONE)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, 1009, OnQuietEvent, VTS_NONE)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, 1015, OnQuietEvent, VTS_NONE)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, 1016, OnQuietEvent, VTS_NONE)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, 1038, OnQuietEvent, VTS_NONE)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, 1040, OnQuietEvent, VTS_NONE)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, 1041, OnQuietEvent, VTS_NONE)
  ON_EVENT(CRMViewer, IDC_RM_PLAYER, 1042, OnQuietEvent, VTS_NONE)
END_EVENTSINK_MAP()

namespace {

// The listing site's host name; its stream pages are "<host>/tv_stream..." addresses.
const char kListingHost[] = "listing.quovantero.example";
const char kStreamPageMarker[] = "/tv_stream";

// The lines a stream page is split into at most; the rest stays on the last line.
const int kMaxStreamPageLines = 4096;

// The sizes of the two layouts, and the control's overhang around the picture: its border and
// its own console strip below the picture lie outside the dialog.
const int kNormalWidth = 991;
const int kNormalHeight = 429;
const int kCompactWidth = 480;
const int kCompactHeight = 360;
const int kControlInset = 2;
const int kControlExtraWidth = 4;
const int kControlExtraHeight = 62;
// The margin inside the host's rectangle where a resting pointer is not hidden.
const int kPointerMargin = 2;
// Restarts of a clip that reports no picture size before it is shown at the full area.
const int kMaxRestarts = 3;
// The stopped watch: seconds in the stopped state that end a play that has played, and that
// fail one that never did; the seconds after which the error indicator alone fails a play.
const time_t kStoppedAfterPlay = 2;
const time_t kStoppedBeforePlay = 6;
const time_t kErrorGrace = 5;
const UINT kEmptyPageDelayMs = 5000;
// Full-screen position events counted before the control is taken out of full screen.
const int kFullScreenEventLimit = 2;

// The title of the window the error indicator is checked with.
const char kRealPlayerTitle[] = "RealPlayer";

using enum hostreach::MenuCommand;
using hostreach::ControlBar;
using hostreach::PlayerScreen;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trimmed(const std::string& s) {
  size_t first = 0, last = s.size();
  while (last > first && IsSpace(s[last - 1])) --last;
  while (first < last && IsSpace(s[first])) ++first;
  return s.substr(first, last - first);
}

bool EndsWithNoCase(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = s[s.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

}  // namespace

// The stream-page extraction.

BOOL CRMViewer::IsStreamPage(const CString& strURL) {
  return strURL.Find(CString(kListingHost) + kStreamPageMarker) >= 0;
}

CString CRMViewer::SplitAddresses(const CString& strText) {
  const std::string& text = strText.str();
  size_t first = text.find("://");
  if (first == std::string::npos || text.find("://", first + 3) == std::string::npos) return strText;
  std::string lines;
  lines.reserve(text.size() + text.size() / 16);
  static const char* const kSchemes[] = {"http://", "https://", "rtsp://"};
  // Where each scheme is found next; a position is searched again only once the line has passed
  // it, so the page is read once whatever the number of lines.
  size_t found[3];
  for (int k = 0; k < 3; ++k) found[k] = text.find(kSchemes[k], 1);
  size_t start = 0;  // where the current line begins
  for (int n = 0; n < kMaxStreamPageLines; ++n) {
    // The next address after the one the line begins with.
    size_t next = std::string::npos;
    for (int k = 0; k < 3; ++k) {
      if (found[k] != std::string::npos && found[k] < start + 1) found[k] = text.find(kSchemes[k], start + 1);
      if (found[k] < next) next = found[k];
    }
    if (next == std::string::npos) break;
    lines.append(text, start, next - start);
    lines += '\n';
    start = next;
  }
  lines.append(text, start, std::string::npos);
  return CString(std::move(lines));
}

CString CRMViewer::FilterAddressLines(const CString& strText) {
  const std::string& text = strText.str();
  if (text.find('\n') == std::string::npos) {
    std::string address = Trimmed(text);
    return qvmedia::IsNetworkAddress(address) || address.empty() ? CString(address) : CString();
  }
  std::string result;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    // The text after the last line feed is the last address found: a line like the others.
    size_t end = nl == std::string::npos ? text.size() : nl;
    std::string line = text.substr(start, end - start);
    start = end + 1;
    std::string address = Trimmed(line);
    bool usable = !address.empty() && line.find(kListingHost) == std::string::npos &&
                  !EndsWithNoCase(address, ".gif") && !EndsWithNoCase(address, ".jpg");
    // The page's text before its first address is no address, and an address from the network
    // never names a local file.
    if (!qvmedia::IsNetworkAddress(address)) usable = false;
    if (!usable) continue;
    result += address;
    result += '\n';
  }
  return CString(std::move(result));
}

CString CRMViewer::ExtractPlaylist(const CString& strPage) { return FilterAddressLines(SplitAddresses(strPage)); }

CString CRMViewer::GetTempPlaylistPath() { return tempplaylist::PathOf(RM_TEMP_PLAYLIST); }

// The picture fitting.

CRMViewer::CFitting CRMViewer::FullArea(int nAreaWidth, int nAreaHeight) {
  CFitting f;
  f.controlX = -kControlInset;
  f.controlY = -kControlInset;
  f.controlWidth = nAreaWidth + kControlExtraWidth;
  f.controlHeight = nAreaHeight + kControlExtraHeight;
  f.dialogX = 0;
  f.dialogY = 0;
  f.dialogWidth = nAreaWidth;
  f.dialogHeight = nAreaHeight;
  return f;
}

BOOL CRMViewer::FitPicture(long nClipWidth, long nClipHeight, int nAreaWidth, int nAreaHeight, CFitting* pFitting) {
  if (nClipWidth <= 0 || nClipHeight <= 0) return FALSE;
  const long long W = nAreaWidth, H = nAreaHeight, w = nClipWidth, h = nClipHeight;
  CFitting f;
  f.controlX = -3;
  f.controlY = -2;
  if (W * h > H * w) {
    // Relatively taller than the area: full height, bars at the sides.
    int cw = (int)(H * w / h);
    f.controlWidth = cw + 6;
    f.controlHeight = (int)H + 64;
    f.dialogX = ((int)W - cw) / 2;
    f.dialogY = 0;
    f.dialogWidth = cw;
    f.dialogHeight = (int)H;
  } else {
    int ch = (int)(W * h / w);
    f.controlWidth = (int)W + 6;
    f.controlHeight = ch + 64;
    f.dialogX = 0;
    f.dialogY = ((int)H - ch) / 2;
    f.dialogWidth = (int)W;
    f.dialogHeight = ch;
  }
  *pFitting = f;
  return TRUE;
}

// The host.

CRMViewer::CRMViewer(CWnd* pParent)
    : CSkinableDialog(IDD_RM_VIEWER, pParent),
      CPlayerHost(PLAYER_REAL),
      m_nLastTickX(0),
      m_nLastTickY(0),
      m_nEventX(0),
      m_nEventY(0),
      m_nFullScreenEvents(0),
      m_nRestartCount(0),
      m_bTimerBusy(FALSE),
      m_bPlaying(FALSE),
      m_bHasPlayed(FALSE),
      m_bFailureReported(FALSE),
      m_tPlayStart(0),
      m_bWasFullScreen(FALSE),
      m_bFullScreenPending(FALSE),
      m_bStoppedWatch(FALSE),
      m_tStoppedSince(0),
      m_nPointerCount(0),
      m_pPlaylistFile(nullptr),
      m_bPageWasEmpty(FALSE),
      m_bCompact(FALSE) {}

CRMViewer::~CRMViewer() { delete m_pPlaylistFile; }

void CRMViewer::DoDataExchange(CDataExchange* pDX) {
  CSkinableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RM_PLAYER, m_player);
}

BOOL CRMViewer::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  SetSkin(IDB_WMP_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
  if (m_player.GetSafeHwnd())
    m_player.MoveWindow(-kControlInset, -kControlInset, kNormalWidth + kControlExtraWidth,
                        kNormalHeight + kControlExtraHeight);
  SetupPlayer();
  m_player.m_bMenuOpen = FALSE;
  ArmWatchTimers();
  return TRUE;
}

// The watches run while a station plays; a tick that finds nothing playing and the pointer shown
// ends them.
void CRMViewer::ArmWatchTimers() {
  if (!GetSafeHwnd()) return;
  SetTimer(IDT_RM_WATCH, 500, nullptr);
  SetTimer(IDT_RM_HIDE_POINTER, 200, nullptr);
}

void CRMViewer::SetupPlayer() {
  m_player.SetSwitch295(FALSE);
  m_player.SetSwitch245(TRUE);
  m_player.SetSwitch338(FALSE);
  m_player.SetSwitch326(TRUE);
  m_player.SetSwitch343(TRUE);
  m_player.SetSwitch231(FALSE);
  m_player.SetSwitch307(TRUE);
  m_player.SetSwitch353(TRUE);
}

CString CRMViewer::DownloadStreamPage(const CString& strURL) { return tempplaylist::DownloadPage(strURL); }

CString CRMViewer::WriteTempPlaylist(const CString& strPage, BOOL* pbEmpty) {
  CString path = GetTempPlaylistPath();
  CString playlist = ExtractPlaylist(strPage);
  // An empty playlist is written too: the play fails a moment later. A full temporary folder
  // plays the received address.
  *pbEmpty = FALSE;
  if (!tempplaylist::Write(&m_pPlaylistFile, path, playlist)) return CString();
  *pbEmpty = playlist.IsEmpty();
  return tempplaylist::AddressOf(path);
}

void CRMViewer::PlayStation(STATIONPLAYREC rec) {
  // A once-only timer of an earlier play must not fail this one.
  if (GetSafeHwnd()) KillTimer(IDT_RM_EMPTY_PAGE);
  // A play that still waits for its stream page gives way to this one.
  DropListingPage();
  if (IsStreamPage(rec.strURL)) {
    if (StartListingPageFetch(GetSafeHwnd(), rec)) return;
    PlayWithStreamPage(rec, DownloadStreamPage(rec.strURL));
    return;
  }
  PlayWithStreamPage(rec, CString());
}

LRESULT CRMViewer::OnPlaylistFetched(WPARAM wParam, LPARAM) {
  STATIONPLAYREC rec;
  CString text;
  if (TakeListingPage(wParam, rec, text)) PlayWithStreamPage(rec, text);
  return 0;
}

void CRMViewer::PlayWithStreamPage(const STATIONPLAYREC& rec, CString strPage) {
  CString address;
  BOOL bEmpty = FALSE;
  strPage = tempplaylist::PageText(strPage);
  strPage.TrimRight();
  strPage.TrimLeft();
  if (!strPage.IsEmpty()) address = WriteTempPlaylist(strPage, &bEmpty);
  m_station = tempplaylist::StationToPlay(rec, address);
  m_player.SetStationInfo(rec.strSN, rec.strName);
  m_player.DoStop();
  m_player.SetSource(m_station.strURL);
  m_player.DoPlay();
  m_tPlayStart = CurrentTime();
  m_bPlaying = TRUE;
  m_bHasPlayed = FALSE;
  m_tStoppedSince = 0;
  m_bFailureReported = FALSE;
  m_bWasFullScreen = FALSE;
  m_bFullScreenPending = FALSE;
  m_bStoppedWatch = FALSE;
  m_nRestartCount = 0;
  m_bPageWasEmpty = bEmpty;
  ArmWatchTimers();
  if (bEmpty && GetSafeHwnd()) SetTimer(IDT_RM_EMPTY_PAGE, kEmptyPageDelayMs, nullptr);
}

void CRMViewer::StopPlaying() {
  DropListingPage();
  MakePointerVisible();
  AfxDoWaitCursor(1);
  if (GetSafeHwnd()) KillTimer(IDT_RM_EMPTY_PAGE);
  m_player.LeaveFullScreen();
  m_player.DoStop();
  m_player.SetSource("");
  m_player.SetCaption("");
  BOOL bWasPlaying = m_bPlaying;
  m_bPlaying = FALSE;
  m_bHasPlayed = FALSE;
  m_bWasFullScreen = FALSE;
  m_bFullScreenPending = FALSE;
  m_bStoppedWatch = FALSE;
  ResetTransportButtons();
  AfxDoWaitCursor(-1);
  // After a reported failure the "unavailable" notice stays on the screen.
  if (bWasPlaying && !m_bFailureReported) ShowPlayer(PLAYER_HOME);
}

void CRMViewer::Play() {
  m_player.DoPlay();
  m_bHasPlayed = FALSE;
  m_bFailureReported = FALSE;
  m_bWasFullScreen = FALSE;
  m_bFullScreenPending = FALSE;
  m_bStoppedWatch = FALSE;
  m_bPlaying = TRUE;
  ArmWatchTimers();
}

void CRMViewer::Pause() { m_player.DoPause(); }

void CRMViewer::SetFullScreen() {
  if (GetPlayState() == RM_STATE_PLAYING) m_player.EnterFullScreen();
}

void CRMViewer::SetFullScreen(BOOL bOn) {
  if (bOn) SetFullScreen();
}

void CRMViewer::SetMute(BOOL bMute) { m_player.SetMute(bMute); }
BOOL CRMViewer::GetMute() { return m_player.GetMute(); }
void CRMViewer::SetVolume(int nVolume) { m_player.SetVolume((short)nVolume); }
int CRMViewer::GetVolume() { return m_player.GetVolume(); }

void CRMViewer::ResizePlayer(BOOL bCompact) {
  m_bCompact = bCompact;
  int cx = bCompact ? kCompactWidth : kNormalWidth;
  int cy = bCompact ? kCompactHeight : kNormalHeight;
  SetSkin(bCompact ? IDB_WMP_SKIN_COMPACT : IDB_WMP_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
  if (GetSafeHwnd()) MoveWindow(0, 0, cx, cy);
  if (m_player.GetSafeHwnd())
    m_player.MoveWindow(-kControlInset, -kControlInset, cx + kControlExtraWidth, cy + kControlExtraHeight);
}

void CRMViewer::OnStreamFailed() { ReportStreamFailure(m_station, m_bFailureReported); }

int CRMViewer::GetMaxBandwidth() { return (int)m_player.GetMaxBandwidth(); }
int CRMViewer::GetBandwidth() { return (int)m_player.GetBandwidth(); }

BOOL CRMViewer::MoveViewer(int x, int y, int cx, int cy) {
  if (!GetSafeHwnd()) return TRUE;
  MoveWindow(x, y, cx, cy);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return TRUE;
}

void CRMViewer::ResetControl() { m_player.ResetControl(); }
BOOL CRMViewer::CanPlay() { return m_player.CanPlay(); }
BOOL CRMViewer::CanStop() { return m_player.CanStop(); }
BOOL CRMViewer::CanPause() { return m_player.CanPause(); }
BOOL CRMViewer::HasPicture() { return m_player.HasPicture(); }
long CRMViewer::GetErrorIndicator() { return m_player.GetErrorIndicator(); }

LRESULT CRMViewer::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(message, wParam, lParam);
}

// The control's events.

void CRMViewer::OnStateChange(long lNewState) {
  RepaintControlBar();
  m_bStoppedWatch = FALSE;
  switch (lNewState) {
    case RM_STATE_STOPPED:
      m_bStoppedWatch = TRUE;
      m_tStoppedSince = CurrentTime();
      break;
    case RM_STATE_CONTACTING:
    case RM_STATE_BUFFERING:
      EnableDisplayModeButton(FALSE);
      HidePlayButton();
      break;
    case RM_STATE_PLAYING: OnPlaying(); break;
    default: break;
  }
}

void CRMViewer::OnPlaying() {
  m_bHasPlayed = TRUE;
  WriteStationStatus(m_station, 1);
  long w = m_player.GetClipWidth();
  long h = m_player.GetClipHeight();
  int W = kNormalWidth, H = kNormalHeight;
  GetFittingArea(&W, &H);
  CFitting f;
  if (FitPicture(w, h, W, H, &f)) {
    m_nRestartCount = 0;
  } else if (m_nRestartCount < kMaxRestarts) {
    // No picture size yet (or none at all, for sound alone): the clip is started again.
    m_player.DoStop();
    m_player.DoPlay();
    ++m_nRestartCount;
    return;
  } else {
    m_nRestartCount = 0;
    f = FullArea(W, H);
  }
  if (m_player.GetSafeHwnd()) m_player.MoveWindow(f.controlX, f.controlY, f.controlWidth, f.controlHeight);
  MoveViewer(f.dialogX, f.dialogY, f.dialogWidth, f.dialogHeight);
  EnableDisplayModeButton(TRUE);
  HidePlayButton();
  ShowPlayer(PLAYER_REAL);
}

void CRMViewer::OnPlayerError(short, long, long, LPCSTR, LPCSTR, LPCSTR) {
  if (!m_bFailureReported) OnStreamFailed();
  StopPlaying();
}

void CRMViewer::OnPlayRequest() { m_player.DoPlay(); }

void CRMViewer::OnPositionChange(long, long, long) {
  if (!GetFullScreenState()) {
    m_nFullScreenEvents = 0;
    return;
  }
  if (m_nFullScreenEvents < kFullScreenEventLimit) {
    ++m_nFullScreenEvents;
    return;
  }
  if (GetFullScreenState()) m_player.LeaveFullScreen();
  m_nFullScreenEvents = 0;
}

void CRMViewer::OnPlayerMouseMove(long, long lX, long lY) {
  if (lX == m_nEventX && lY == m_nEventY) return;
  MakePointerVisible();
  m_nEventX = (int)lX;
  m_nEventY = (int)lY;
  m_nFullScreenEvents = 0;
}

// The control's console clicks would have the host press the mouse button where the pointer is,
// which reaches whatever window lies there; the host only forgets its full-screen count.
void CRMViewer::OnConsoleClick(long, long, long) { m_nFullScreenEvents = 0; }

void CRMViewer::OnClipInfo(LPCSTR, LPCSTR) { RepaintControlBar(); }

void CRMViewer::OnQuietEvent() {}

// Timers.

void CRMViewer::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case IDT_RM_WATCH: OnWatchTick(); break;
    case IDT_RM_HIDE_POINTER: OnPointerTick(); break;
    case IDT_RM_EMPTY_PAGE: OnEmptyPageTick(); break;
    default: return;
  }
  if (!m_bPlaying && m_nPointerCount >= 0 && nIDEvent != IDT_RM_EMPTY_PAGE && GetSafeHwnd()) KillTimer(nIDEvent);
}

void CRMViewer::OnWatchTick() {
  if (m_bTimerBusy) return;
  m_bTimerBusy = TRUE;
  if (m_bPlaying) {
    long state = GetPlayState();
    // Full screen tracking.
    if (GetFullScreenState()) {
      m_bWasFullScreen = TRUE;
      if (state != RM_STATE_PLAYING) m_bFullScreenPending = TRUE;
    } else if (m_bWasFullScreen) {
      m_bWasFullScreen = FALSE;
      if (GetAlwaysOnTopOption()) SetAlwaysOnTop(TRUE);
    }
    // Full screen restore, once the clip plays again.
    if (m_bFullScreenPending && state == RM_STATE_PLAYING) {
      if (GetFullScreenState()) {
        m_bFullScreenPending = FALSE;
        m_player.LeaveFullScreen();
        m_player.EnterFullScreen();
      }
      if (GetShownKind() != PLAYER_REAL) {
        HideInfoPage();
        ShowPlayer(PLAYER_REAL);
      }
    }
    // The stopped watch.
    if (m_bStoppedWatch && state == RM_STATE_STOPPED) {
      time_t elapsed = CurrentTime() - m_tStoppedSince;
      if (m_bHasPlayed) {
        if (elapsed > kStoppedAfterPlay) {
          m_bStoppedWatch = FALSE;
          StopPlaying();
        }
      } else if (elapsed > kStoppedBeforePlay) {
        m_bStoppedWatch = FALSE;
        if (!m_bFailureReported) OnStreamFailed();
        StopPlaying();
      }
    }
    // The error indicator.
    if (m_bPlaying && GetErrorState() != 0) {
      if (RealPlayerWindowExists()) {
        if (!m_bFailureReported) OnStreamFailed();
        StopPlaying();
      }
      if (m_bPlaying && CurrentTime() - m_tPlayStart > kErrorGrace) {
        if (!m_bFailureReported) OnStreamFailed();
        StopPlaying();
      }
    }
  }
  m_bTimerBusy = FALSE;
}

void CRMViewer::OnPointerTick() {
  if (!m_bPlaying) {
    if (m_nPointerCount < 0) MakePointerVisible();
    return;
  }
  bool resting = m_nEventX == m_nLastTickX && m_nEventY == m_nLastTickY;
  if (resting && (GetFullScreenState() || (!m_player.m_bMenuOpen && IsPointerOverPicture() && IsPlayerPage() &&
                                           GetShownKind() == PLAYER_REAL && GetHidePointerOption() != 0))) {
    // Hidden once: a long rest does not pile up hiding steps that later need as many to undo.
    while (m_nPointerCount >= 0) m_nPointerCount = ShowCursor(FALSE);
    return;
  }
  MakePointerVisible();
  m_nLastTickX = m_nEventX;
  m_nLastTickY = m_nEventY;
}

void CRMViewer::OnEmptyPageTick() {
  KillTimer(IDT_RM_EMPTY_PAGE);
  if (!m_bFailureReported) OnStreamFailed();
  StopPlaying();
}

BOOL CRMViewer::IsPointerOverPicture() { return hostreach::IsPointerInside(this, kPointerMargin); }

// Status, pointer and menu.

void CRMViewer::MakePointerVisible() {
  m_nPointerCount = hostreach::ShowPointer();
}

void CRMViewer::ShowContextMenu(CPoint point) {
  MakePointerVisible();
  // Favourites are offered by the wrapper's menu over the picture, not here.
  BOOL bPlaying = GetPlayState() == RM_STATE_PLAYING;
  if (RunPlayerMenu(this, point, m_station, bPlaying, FALSE, nullptr) == MENU_FULL_SCREEN) SetFullScreen();
}

// Messages.

void CRMViewer::OnLButtonDown(UINT nFlags, CPoint point) { CSkinableDialog::OnLButtonDown(nFlags, point); }

void CRMViewer::OnRButtonDown(UINT nFlags, CPoint point) {
  ShowContextMenu(point);
  if (m_player.GetSafeHwnd()) m_player.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  Default();
}

void CRMViewer::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (GetPlayState() == RM_STATE_PLAYING) m_player.EnterFullScreen();
  Default();
}

void CRMViewer::OnMouseMove(UINT nFlags, CPoint point) {}

void CRMViewer::OnDestroy() {
  DropListingPage();
  CSkinableDialog::OnDestroy();
  KillTimer(IDT_RM_WATCH);
  KillTimer(IDT_RM_HIDE_POINTER);
  KillTimer(IDT_RM_EMPTY_PAGE);
  m_player.DoStop();
  delete m_pPlaylistFile;
  m_pPlaylistFile = nullptr;
}

// What the host reaches through the main window.

void CRMViewer::HidePlayButton() {
  CPlayerControlViewer* bar = ControlBar();
  if (!bar || !bar->m_btnPlay.GetSafeHwnd()) return;
  bar->m_btnPlay.ShowWindow(SW_HIDE);
  bar->m_btnPlay.EnableWindow(FALSE);
}

void CRMViewer::HideInfoPage() {
  CPlayerScreenViewer* screen = PlayerScreen();
  if (screen && screen->m_pInfoPage && screen->m_pInfoPage->GetSafeHwnd()) screen->m_pInfoPage->ShowWindow(SW_HIDE);
}

BOOL CRMViewer::RealPlayerWindowExists() { return FindWindowA(nullptr, kRealPlayerTitle) != nullptr; }

time_t CRMViewer::CurrentTime() { return time(nullptr); }

void CRMViewer::GetFittingArea(int* pWidth, int* pHeight) {
  // The area the host has now: a picture fitted to the normal area in the compact layout would
  // be cut off.
  *pWidth = m_bCompact ? kCompactWidth : kNormalWidth;
  *pHeight = m_bCompact ? kCompactHeight : kNormalHeight;
}

long CRMViewer::GetPlayState() { return m_player.GetPlayState(); }
BOOL CRMViewer::GetFullScreenState() { return m_player.GetFullScreen(); }
long CRMViewer::GetErrorState() { return m_player.GetErrorIndicator(); }
