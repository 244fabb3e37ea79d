#include "playback/WMPViewer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "playback/PlayerHostReach.h"
#include "playback/TempPlaylist.h"
#include "resource.h"
#include "skin/SkinBitmap.h"
#include "system/StdioFile.h"
#include "ui/Cursor.h"
#include "ui/DataExchange.h"
#include "ui/WinApp.h"

IMPLEMENT_DYNAMIC(CWMPViewer, CSkinableDialog)

BEGIN_MESSAGE_MAP(CWMPViewer, CSkinableDialog)
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_ERASEBKGND()
  ON_WM_SETFOCUS()
  ON_MESSAGE(WM_PLAYLIST_FETCHED, OnPlaylistFetched)
END_MESSAGE_MAP()

// The six events with behaviour; the control's other events have no handler here.
BEGIN_EVENTSINK_MAP(CWMPViewer, CSkinableDialog)
  ON_EVENT(CWMPViewer, IDC_WMP_PLAYER, DISPID_WMPCOREEVENT_PLAYSTATECHANGE, OnPlayStateChange, VTS_I4)
  ON_EVENT(CWMPViewer, IDC_WMP_PLAYER, DISPID_WMPCOREEVENT_ENDOFSTREAM, OnEndOfStream, VTS_I4)
  ON_EVENT(CWMPViewer, IDC_WMP_PLAYER, DISPID_WMPCOREEVENT_ERROR, OnPlayerError, VTS_NONE)
  ON_EVENT(CWMPViewer, IDC_WMP_PLAYER, DISPID_WMPCOREEVENT_MEDIAERROR, OnPlayerMediaError, VTS_DISPATCH)
  ON_EVENT(CWMPViewer, IDC_WMP_PLAYER, DISPID_WMPOCXEVENT_KEYPRESS, OnPlayerKeyPress, VTS_I2)
  ON_EVENT(CWMPViewer, IDC_WMP_PLAYER, DISPID_WMPOCXEVENT_MOUSEMOVE, OnPlayerMouseMove, VTS_I2 VTS_I2 VTS_I4 VTS_I4)
END_EVENTSINK_MAP()

namespace {

// The listing site's fixed texts the tag filter removes with their tags: the publisher's marker
// word (with its blank) and the site's host name.
const char kPublisherMarker[] = "Quovanta ";
const char kListingHost[] = "listing.quovantero.example";

// A playlist larger than this is not a listing site's: the address is played as received.
const size_t kMaxPlaylistBytes = 1024 * 1024;

// Lower case of the ASCII letters only, so that positions in the copy are positions in the text.
std::string AsciiLower(const std::string& s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return out;
}

bool EndsWithNoCase(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && AsciiLower(s.substr(s.size() - n)) == tail;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Whether the tag name that ends before this position ends there: "<entry" is not "<entryref".
bool NameEndsAt(const std::string& lower, size_t at) {
  if (at >= lower.size()) return true;
  char c = lower[at];
  return !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.');
}

}  // namespace

BOOL CWMPViewer::NeedsPlaylistRewrite(const CString& strURL, int nLocal) {
  if (nLocal) return FALSE;
  std::string lower = AsciiLower(strURL.str());
  return EndsWithNoCase(lower, ".asx") && lower.find(".php?") != std::string::npos &&
         lower.find(".asx?") != std::string::npos;
}

CString CWMPViewer::FilterPlaylistTags(const CString& strText) {
  static const char* const kDropped[] = {kPublisherMarker, kListingHost, ".gif\"", ".jpg\"", "title>",
                                         "author>", "copyright>", "ShowWhileBuffering", "<DURATION VALUE"};
  const std::string& text = strText.str();
  std::string result;
  result.reserve(text.size());
  size_t start = 0;
  // Each piece runs up to and including the next '>'; what follows the last one is dropped.
  for (size_t end = text.find('>'); end != std::string::npos; start = end + 1, end = text.find('>', start)) {
    std::string_view piece(text.data() + start, end + 1 - start);
    bool drop = false;
    for (const char* word : kDropped)
      if (piece.find(word) != std::string_view::npos) {
        drop = true;
        break;
      }
    if (drop) continue;
    size_t first = 0, last = piece.size();
    while (last > first && IsSpace(piece[last - 1])) --last;
    while (first < last && IsSpace(piece[first])) ++first;
    result.append(piece.substr(first, last - first));
  }
  std::erase(result, '\n');
  std::erase(result, '\r');
  return CString(std::move(result));
}

CString CWMPViewer::RemoveEmptyEntries(const CString& strText) {
  const std::string& text = strText.str();
  const std::string lower = AsciiLower(text);
  std::string result;
  result.reserve(text.size());
  size_t kept = 0;  // the text before this is in the result or cut
  size_t i = 0;
  // After a cut the search goes on where the cut entry began, that is right after the cut, so
  // that an empty entry right behind another goes too. The text is read once.
  while ((i = lower.find("<entry", i)) != std::string::npos) {
    if (!NameEndsAt(lower, i + 6)) {
      ++i;
      continue;
    }
    size_t c = lower.find('>', i);
    if (c == std::string::npos) break;
    if (lower.compare(c + 1, 8, "</entry>") == 0) {
      result.append(text, kept, i - kept);
      kept = i = c + 9;
    } else {
      ++i;
    }
  }
  result.append(text, kept, std::string::npos);
  return CString(std::move(result));
}

CString CWMPViewer::MergeEntries(const CString& strText) {
  static const char kJoin[] = "</entry><entry";
  const size_t joinLength = sizeof(kJoin) - 1;
  const std::string& text = strText.str();
  const std::string lower = AsciiLower(text);
  std::string result;
  result.reserve(text.size());
  size_t next = 0;  // the first byte of the text not yet in the result
  size_t merges = 0;
  bool cut = false;
  // Each merge cuts the end tag and the next entry's start tag (an unclosed start tag takes the
  // rest). The result and the rest of the text are one text: a join can only straddle the last
  // cut, so only the result's last bytes are looked at again, and the text is read once.
  for (;;) {
    size_t tail = 0, at = std::string::npos;
    if (cut) {
      tail = std::min(result.size(), joinLength - 1);
      std::string window = AsciiLower(result.substr(result.size() - tail)) + lower.substr(next, joinLength);
      for (size_t w = window.find(kJoin); w != std::string::npos && w < tail; w = window.find(kJoin, w + 1))
        if (w + joinLength < window.size() ? NameEndsAt(window, w + joinLength) : next + (w + joinLength - tail) >= text.size()) {
          at = result.size() - tail + w;
          break;
        }
    }
    if (at != std::string::npos) {
      // The join begins in the result: its start tag's '>' lies in the result or in the text.
      size_t from = at + 9;
      size_t d = from < result.size() ? result.find('>', from) : std::string::npos;
      if (d != std::string::npos) {
        result.erase(at, d + 1 - at);
      } else {
        size_t inText = lower.find('>', next + (from > result.size() ? from - result.size() : 0));
        result.resize(at);
        next = inText == std::string::npos ? text.size() : inText + 1;
      }
    } else {
      size_t t = lower.find(kJoin, next);
      while (t != std::string::npos && !NameEndsAt(lower, t + joinLength)) t = lower.find(kJoin, t + 1);
      if (t == std::string::npos) break;
      result.append(text, next, t - next);
      size_t d = lower.find('>', t + 9);
      next = d == std::string::npos ? text.size() : d + 1;
    }
    ++merges;
    cut = true;
  }
  result.append(text, next, std::string::npos);
  // One line feed at the end for each merge, as the cleaned playlists have always had.
  result.append(merges, '\n');
  return CString(std::move(result));
}

CString CWMPViewer::RewritePlaylist(const CString& strText) {
  if ((size_t)strText.GetLength() > kMaxPlaylistBytes) return CString();
  return MergeEntries(RemoveEmptyEntries(FilterPlaylistTags(strText)));
}

CString CWMPViewer::GetTempPlaylistPath() { return tempplaylist::PathOf(WMP_TEMP_PLAYLIST); }

namespace {

// The sizes of the two layouts.
const int kNormalWidth = 991;
const int kNormalHeight = 429;
const int kCompactWidth = 480;
const int kCompactHeight = 360;
// The margin inside the host's rectangle where a resting pointer is not hidden.
const int kPointerMargin = 2;

using enum hostreach::MenuCommand;
using hostreach::LoadText;

}  // namespace

CWMPViewer::CWMPViewer(CWnd* pParent)
    : CSkinableDialog(IDD_WMP_VIEWER, pParent),
      CPlayerHost(PLAYER_WMP),
      m_nLastTickX(0),
      m_nLastTickY(0),
      m_nEventX(0),
      m_nEventY(0),
      m_bMenuOpen(FALSE),
      m_tStartTime(0),
      m_bPlaying(FALSE),
      m_bPictureShown(FALSE),
      m_bFailureReported(FALSE),
      m_bPlayingReported(FALSE),
      m_nPointerCount(0),
      m_pPlaylistFile(nullptr) {}

CWMPViewer::~CWMPViewer() { delete m_pPlaylistFile; }

void CWMPViewer::DoDataExchange(CDataExchange* pDX) {
  CSkinableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WMP_PLAYER, m_player);
}

BOOL CWMPViewer::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  SetSkin(IDB_WMP_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
  if (m_player.GetSafeHwnd()) m_player.MoveWindow(0, 0, kNormalWidth, kNormalHeight);
  if (!m_player.AcquireInterfaces()) return FALSE;
  SetupPlayer();
  ArmWatchTimers();
  return TRUE;
}

// The watches run while a station plays; the first tick that finds nothing playing ends them.
void CWMPViewer::ArmWatchTimers() {
  if (!GetSafeHwnd()) return;
  SetTimer(IDT_WMP_WATCH, 100, nullptr);
  SetTimer(IDT_HIDE_POINTER, 200, nullptr);
}

void CWMPViewer::SetupPlayer() {
  if (!m_player.m_pSettings) return;
  // Setting an address starts playback at once, without the control's own buttons, menu or
  // error boxes, and the picture fills the control.
  m_player.put_uiMode("none");
  m_player.put_enableContextMenu(FALSE);
  m_player.m_pSettings->put_autoStart(VARIANT_TRUE);
  m_player.m_pSettings->put_enableErrorDialogs(VARIANT_FALSE);
  m_player.put_stretchToFit(TRUE);
}

CString CWMPViewer::DownloadPlaylist(const CString& strURL) { return tempplaylist::DownloadPage(strURL); }

CString CWMPViewer::WriteTempPlaylist(const CString& strText, const CString& strPageURL) {
  CString page = tempplaylist::PageText(strText);
  if (!tempplaylist::IsAsxPage(page, strPageURL)) return CString();
  size_t entries = 0;
  CString cleaned = tempplaylist::NetworkAsx(RewritePlaylist(page), strPageURL, &entries);
  // Nothing left of the playlist to play: the received address is played, and the control, which
  // reads it by the same rule, fails it as it fails any playlist without an entry.
  if (cleaned.IsEmpty() || entries == 0) return CString();
  CString path = GetTempPlaylistPath();
  // A full temporary folder: the received address is played too.
  if (!tempplaylist::Write(&m_pPlaylistFile, path, cleaned)) return CString();
  return tempplaylist::AddressOf(path);
}

void CWMPViewer::PlayStation(STATIONPLAYREC rec) {
  // A play that still waits for its playlist gives way to this one.
  DropListingPage();
  if (NeedsPlaylistRewrite(rec.strURL, rec.nLocal)) {
    if (StartListingPageFetch(GetSafeHwnd(), rec)) return;
    PlayWithPlaylist(rec, DownloadPlaylist(rec.strURL));
    return;
  }
  PlayWithPlaylist(rec, CString());
}

LRESULT CWMPViewer::OnPlaylistFetched(WPARAM wParam, LPARAM) {
  STATIONPLAYREC rec;
  CString text;
  if (TakeListingPage(wParam, rec, text)) PlayWithPlaylist(rec, text);
  return 0;
}

void CWMPViewer::PlayWithPlaylist(const STATIONPLAYREC& rec, const CString& strPlaylist) {
  CString address;
  if (!strPlaylist.IsEmpty()) address = WriteTempPlaylist(strPlaylist, rec.strURL);
  m_station = tempplaylist::StationToPlay(rec, address);
  if (m_player.m_pControls) {
    // The application's wait cursor: it ends with this call, whatever the pointer's display
    // count says meanwhile.
    AfxDoWaitCursor(1);
    ControlsPause();
    ControlsStop();
    PutURL(m_station.strURL);
    RepaintControlBar();
    AfxDoWaitCursor(-1);
  }
  m_bPlaying = TRUE;
  m_bPictureShown = FALSE;
  m_tStartTime = 0;
  m_bFailureReported = FALSE;
  ArmWatchTimers();
}

void CWMPViewer::StopPlaying() {
  DropListingPage();
  MakePointerVisible();
  PutFullScreen(FALSE);
  if (!m_bPlaying) return;
  AfxDoWaitCursor(1);
  ControlsStop();
  m_bPlaying = FALSE;
  m_bPictureShown = FALSE;
  AfxDoWaitCursor(-1);
  EnableDisplayModeButton(FALSE);
  m_bPlayingReported = FALSE;
  ResetTransportButtons();
  // After a reported failure the "unavailable" notice stays on the screen.
  if (!m_bFailureReported) ShowPlayer(PLAYER_HOME);
}

int CWMPViewer::Play() {
  ControlsPlay();
  m_bPlaying = TRUE;
  m_bPictureShown = FALSE;
  m_bFailureReported = FALSE;
  ArmWatchTimers();
  return 0;
}

void CWMPViewer::Pause() { ControlsPause(); }

void CWMPViewer::SetFullScreen() {
  if (GetPlayState() == WMP_STATE_PLAYING) PutFullScreen(TRUE);
}

void CWMPViewer::SetMute(BOOL bMute) {
  if (m_player.m_pSettings) m_player.m_pSettings->put_mute(bMute ? VARIANT_TRUE : VARIANT_FALSE);
}

BOOL CWMPViewer::GetMute() {
  VARIANT_BOOL mute = VARIANT_FALSE;
  if (m_player.m_pSettings) m_player.m_pSettings->get_mute(&mute);
  return mute ? TRUE : FALSE;
}

void CWMPViewer::SetVolume(int nVolume) {
  if (m_player.m_pSettings) m_player.m_pSettings->put_volume(nVolume);
}

int CWMPViewer::GetVolume() {
  long volume = -1;
  if (!m_player.m_pSettings || FAILED(m_player.m_pSettings->get_volume(&volume))) return -1;
  return (int)volume;
}

void CWMPViewer::ResizePlayer(BOOL bCompact) {
  int cx = bCompact ? kCompactWidth : kNormalWidth;
  int cy = bCompact ? kCompactHeight : kNormalHeight;
  SetSkin(bCompact ? IDB_WMP_SKIN_COMPACT : IDB_WMP_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
  if (m_player.GetSafeHwnd()) m_player.MoveWindow(0, 0, cx, cy);
  if (GetSafeHwnd()) MoveWindow(0, 0, cx, cy);
}

void CWMPViewer::OnStreamFailed() { ReportStreamFailure(m_station, m_bFailureReported); }

int CWMPViewer::GetMaxBandwidth() {
  long n = 0;
  if (m_player.m_pNetwork) m_player.m_pNetwork->get_maxBandwidth(&n);
  return (int)n;
}

int CWMPViewer::GetBandwidth() {
  long n = 0;
  if (m_player.m_pNetwork) m_player.m_pNetwork->get_bandWidth(&n);
  return (int)n;
}

void CWMPViewer::MoveAndRedraw(int x, int y, int cx, int cy) {
  if (!GetSafeHwnd()) return;
  MoveWindow(x, y, cx, cy);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

CSize CWMPViewer::GetPictureSize() {
  CSize size(0, 0);
  IWMPMedia* media = nullptr;
  if (!m_player.m_pControls || m_player.m_pControls->get_currentItem(&media) != S_OK || !media) return size;
  long cx = 0, cy = 0;
  media->get_imageSourceWidth(&cx);
  media->get_imageSourceHeight(&cy);
  media->Release();
  return CSize((int)cx, (int)cy);
}

long CWMPViewer::GetOpenState() { return m_player.GetSafeHwnd() ? m_player.get_openState() : 0; }

void CWMPViewer::ClearErrorQueue() {
  if (m_player.m_pErrorQueue) m_player.m_pErrorQueue->clearErrorQueue();
}

void CWMPViewer::SetBufferingTime(long lMilliseconds) {
  if (m_player.m_pNetwork) m_player.m_pNetwork->put_bufferingTime(lMilliseconds);
}

long CWMPViewer::GetErrorCount() {
  long count = 0;
  if (!m_player.m_pErrorQueue || FAILED(m_player.m_pErrorQueue->get_errorCount(&count))) return 2;
  for (long i = 0; i < count; ++i) GetErrorDescription(i);
  return count;
}

CString CWMPViewer::GetErrorDescription(long lIndex) {
  CString text;
  IWMPErrorItem* item = nullptr;
  if (!m_player.m_pErrorQueue || FAILED(m_player.m_pErrorQueue->get_item(lIndex, &item)) || !item) return text;
  item->get_errorDescription(&text);
  item->Release();
  return text;
}

LRESULT CWMPViewer::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(message, wParam, lParam);
}

// The control's events.

void CWMPViewer::OnPlayStateChange(long lNewState) {
  switch (lNewState) {
    case WMP_STATE_UNDEFINED:
    case WMP_STATE_STOPPED:
      m_bPlaying = FALSE;
      m_bPictureShown = FALSE;
      m_bPlayingReported = FALSE;
      EnableDisplayModeButton(FALSE);
      // A reported failure keeps its notice, whatever the control says after it.
      if (!m_bFailureReported) ShowPlayer(PLAYER_HOME);
      if (lNewState == WMP_STATE_STOPPED) StopPlaying();
      break;
    case WMP_STATE_PLAYING:
      if (!m_bPlayingReported) {
        m_bPlayingReported = TRUE;
        EnableDisplayModeButton(FALSE);
        SetStatusText(CString());
        WriteStationStatus(m_station, 1);
      } else {
        EnableDisplayModeButton(TRUE);
      }
      ShowPicture();
      break;
    case WMP_STATE_BUFFERING:
      if (m_bPlayingReported) {
        m_bPlayingReported = FALSE;
        SetStatusText(LoadText(IDS_WMP_BUFFERING));
        WriteStationStatus(m_station, 1);
      }
      break;
    case WMP_STATE_MEDIA_ENDED:
    case WMP_STATE_READY:
      StopPlaying();
      break;
    default:
      break;
  }
}

void CWMPViewer::OnEndOfStream(long lResult) { StopPlaying(); }

void CWMPViewer::OnPlayerError() {
  if (!m_bFailureReported) OnStreamFailed();
  StopPlaying();
}

void CWMPViewer::OnPlayerMediaError(LPDISPATCH pMediaObject) { OnPlayerError(); }

void CWMPViewer::OnPlayerKeyPress(short nKeyAscii) {
  if (nKeyAscii == VK_ESCAPE && GetFullScreenState()) PutFullScreen(FALSE);
}

void CWMPViewer::OnPlayerMouseMove(short nButton, short nShiftState, long fX, long fY) {
  if (fX == m_nEventX && fY == m_nEventY) return;
  MakePointerVisible();
  m_nEventX = (int)fX;
  m_nEventY = (int)fY;
}

// Status, pointer and menu.

void CWMPViewer::MakePointerVisible() {
  m_nPointerCount = hostreach::ShowPointer();
}

BOOL CWMPViewer::IsPointerOverPicture() {
  // No mouse-move event yet: the pointer has never been over the control.
  if (m_nEventX == 0 && m_nEventY == 0) return FALSE;
  if (GetFullScreenState()) return TRUE;
  return hostreach::IsPointerInside(this, kPointerMargin);
}

void CWMPViewer::OnPointerTick() {
  bool resting = m_nEventX == m_nLastTickX && m_nEventY == m_nLastTickY;
  if (resting && !m_bMenuOpen && IsPointerOverPicture() && IsPlayerPage() && GetShownKind() == PLAYER_WMP &&
      GetHidePointerOption() != 0) {
    // Hidden once: a long rest does not pile up hiding steps that later need as many to undo.
    if (m_nPointerCount >= 0) m_nPointerCount = ShowCursor(FALSE);
    return;
  }
  if (m_nPointerCount < 0) MakePointerVisible();
  m_nLastTickX = m_nEventX;
  m_nLastTickY = m_nEventY;
}

void CWMPViewer::OnWatchTick() {
  // A Playing state whose event this host did not see.
  if (GetPlayState() == WMP_STATE_PLAYING) ShowPicture();
}

void CWMPViewer::ShowPicture() {
  if (!m_bPlaying || m_bPictureShown) return;
  // The control draws nothing before its first frame, so the picture is shown as soon as it
  // plays: there is no start-up display of the control's own to wait out.
  m_tStartTime = CurrentTime();
  m_bPictureShown = TRUE;
  ShowPlayer(PLAYER_WMP);
  EnableDisplayModeButton(TRUE);
  SelectTab(IDC_TAB_PLAYER);
  m_bPlayingReported = TRUE;
}

void CWMPViewer::ShowContextMenu(CPoint point) {
  MakePointerVisible();
  BOOL bPlaying = GetPlayState() == WMP_STATE_PLAYING;
  if (RunPlayerMenu(this, point, m_station, bPlaying, TRUE, &m_bMenuOpen) == MENU_FULL_SCREEN) SetFullScreen();
}

// Messages.

void CWMPViewer::OnLButtonDown(UINT nFlags, CPoint point) { CSkinableDialog::OnLButtonDown(nFlags, point); }

void CWMPViewer::OnRButtonDown(UINT nFlags, CPoint point) { ShowContextMenu(point); }

void CWMPViewer::OnMouseMove(UINT nFlags, CPoint point) {}

void CWMPViewer::OnDestroy() {
  DropListingPage();
  CSkinableDialog::OnDestroy();
  KillTimer(IDT_WMP_WATCH);
  KillTimer(IDT_HIDE_POINTER);
  ControlsStop();
  delete m_pPlaylistFile;
  m_pPlaylistFile = nullptr;
}

void CWMPViewer::OnTimer(UINT_PTR nIDEvent) {
  if (!m_bPlaying) {
    if (nIDEvent == IDT_WMP_WATCH || nIDEvent == IDT_HIDE_POINTER) KillTimer(nIDEvent);
    return;
  }
  if (nIDEvent == IDT_WMP_WATCH)
    OnWatchTick();
  else if (nIDEvent == IDT_HIDE_POINTER)
    OnPointerTick();
}

void CWMPViewer::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) { Default(); }

void CWMPViewer::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (GetFullScreenState())
    PutFullScreen(FALSE);
  else if (GetPlayState() == WMP_STATE_PLAYING)
    SetFullScreen();
}

BOOL CWMPViewer::OnEraseBkgnd(CDC* pDC) {
  if (GetPlayState() == WMP_STATE_PLAYING) return TRUE;
  return (BOOL)Default();
}

void CWMPViewer::OnSetFocus(CWnd* pOldWnd) {}

time_t CWMPViewer::CurrentTime() { return time(nullptr); }

// The control.

long CWMPViewer::GetPlayState() { return m_player.GetSafeHwnd() ? m_player.get_playState() : 0; }

BOOL CWMPViewer::GetFullScreenState() { return m_player.GetSafeHwnd() ? m_player.get_fullScreen() : FALSE; }

void CWMPViewer::PutFullScreen(BOOL bFull) {
  if (m_player.GetSafeHwnd()) m_player.put_fullScreen(bFull);
}

void CWMPViewer::PutURL(const CString& strURL) {
  if (m_player.GetSafeHwnd()) m_player.put_URL(strURL);
}

void CWMPViewer::ControlsPlay() {
  if (m_player.m_pControls) m_player.m_pControls->play();
}

void CWMPViewer::ControlsPause() {
  if (m_player.m_pControls) m_player.m_pControls->pause();
}

void CWMPViewer::ControlsStop() {
  if (m_player.m_pControls) m_player.m_pControls->stop();
}
