/*
 * Runs several media hosts (Windows Media, RealPlayer, web page, Flash, QuickTime) behind calls
 * keyed by a player kind, and keeps one of them in view. Each host is made on request by its
 * create method, which sets a created flag, and IsHostCreated reads that flag before the other
 * calls touch the host's pointer. Play stops what runs and hands a station to its host, while
 * ShowPlayer separately decides which window is visible and records the kind that painting and
 * focus handling consult. Mute and volume go to the system mixer as well as to the host. Host
 * windows are destroyed with the page's window in OnDestroy, the objects later in the destructor.
 */
#include "playback/PlayerScreenViewer.h"

#include "foundation/AppSettings.h"
#include "mixer/Mixer.h"
#include "playback/FlashViewer.h"
#include "playback/HTMLViewer.h"
#include "playback/PlayTypes.h"
#include "playback/PlayerControlViewer.h"
#include "playback/QTViewer.h"
#include "playback/RMViewer.h"
#include "playback/WMPNetworkFix.h"
#include "playback/WMPViewer.h"
#include "res/resource.h"
#include "shell/InfoPage.h"
#include "shell/MainDialog.h"
#include "shell/TabPagesViewer.h"
#include "skin/SkinBitmap.h"
#include "ui/MessageBox.h"
#include "ui/DataExchange.h"

namespace {

constexpr UINT kSkinNormal = 194;
constexpr UINT kSkinCompact = 704;
// The page's place in its parent, as SetCompactMode applies it. The normal size also feeds the
// constructors of the web and Flash hosts and the place of the status label.
constexpr int kNormalX = 4, kNormalY = 125, kNormalWidth = 991, kNormalHeight = 429;
constexpr int kCompactX = 4, kCompactY = 22, kCompactWidth = 480, kCompactHeight = 360;
constexpr UINT kHomeTab = 3010;

// HTML, transfer and home are three pages of the one web host, so ShowPlayer checks the same host
// for all three. The notice kind has no host at all, and IsHostCreated answers FALSE for it.
constexpr int kKindWMP = PLAYER_WMP, kKindReal = PLAYER_REAL, kKindHTML = PLAYER_HTML, kKindTransfer = PLAYER_HTML_INFO;
constexpr int kKindFlash = PLAYER_FLASH, kKindQT = PLAYER_QUICKTIME, kKindHome = PLAYER_HOME, kKindNotice = PLAYER_LOADING;

// The mixer's master line mute (0 or 1), or -1 when it cannot be read.
int ReadMasterMute(CVolumeControl& mixer) {
  MIXERLINE line;
  DWORD dwVolumeId, dwMuteId;
  // A line without a mute control counts as unreadable too: OnDestroy takes -1 as nothing to put
  // back.
  if (!mixer.GetLineControlIds(0, line, -1, 0, dwVolumeId, dwMuteId) || dwMuteId == CVolumeControl::kNoControl)
    return -1;
  MIXERCONTROLDETAILS_BOOLEAN value = {};
  MIXERCONTROLDETAILS details = {};
  details.cbStruct = sizeof details;
  details.dwControlID = dwMuteId;
  // One channel asks for a single value that stands for the whole line, so one
  // MIXERCONTROLDETAILS_BOOLEAN is enough room.
  details.cChannels = 1;
  details.cbDetails = sizeof value;
  details.paDetails = &value;
  // The zero is the identifier of the first mixer device, not an open handle; MIXER_OBJECTF_MIXER
  // tells Windows to read it that way.
  if (mixerGetControlDetailsA(reinterpret_cast<HMIXEROBJ>(static_cast<UINT_PTR>(0)), &details,
                              MIXER_OBJECTF_MIXER | MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR)
    return -1;
  return value.fValue ? 1 : 0;
}

// Accepts a null pointer and a host whose window does not exist, so callers may pass members such
// as m_pInfoPage unchecked.
void ShowHost(CWnd* pHost, int nCmdShow) {
  if (pHost && pHost->GetSafeHwnd()) pHost->ShowWindow(nCmdShow);
}

// Ends the window only. The object stays allocated and its owner still has to delete it.
void DestroyHost(CWnd* pHost) {
  if (pHost && pHost->GetSafeHwnd()) pHost->DestroyWindow();
}

}  // namespace

IMPLEMENT_DYNAMIC(CPlayerScreenViewer, CSkinableDialog)

BEGIN_MESSAGE_MAP(CPlayerScreenViewer, CSkinableDialog)
  ON_WM_MOUSEMOVE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_ERASEBKGND()
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CPlayerScreenViewer::CPlayerScreenViewer(CWnd* pParent) : CSkinableDialog(IDD_PLAYER_SCREEN, pParent) {}

// Frees the objects whether or not their windows were ever made; deleting a null pointer does
// nothing. The windows themselves are handled earlier, in OnDestroy.
CPlayerScreenViewer::~CPlayerScreenViewer() {
  delete m_pHTMLViewer;
  delete m_pRMViewer;
  delete m_pFlashViewer;
  delete m_pInfoPage;
  delete m_pWMPViewer;
  delete m_pQTViewer;
}

// The web host gets a size larger than the page: 991 + 24 = 1015 wide and 429 + 44 = 473 high.
CHTMLViewer* CPlayerScreenViewer::NewHTMLViewer() { return new CHTMLViewer(this, kNormalWidth + 24, kNormalHeight + 44); }
CWMPViewer* CPlayerScreenViewer::NewWMPViewer() { return new CWMPViewer(this); }
CRMViewer* CPlayerScreenViewer::NewRMViewer() { return new CRMViewer(); }
CFlashViewer* CPlayerScreenViewer::NewFlashViewer() { return new CFlashViewer(this, kNormalWidth, kNormalHeight); }
CInfoPage* CPlayerScreenViewer::NewInfoPage() { return new CInfoPage(this); }

// The cast gives NULL when the parent is missing or of another class, so every caller tests the
// result before using it.
CTabPagesViewer* CPlayerScreenViewer::GetFrame() const { return dynamic_cast<CTabPagesViewer*>(GetParent()); }

void CPlayerScreenViewer::SetBarKind(int nKind) {
  CTabPagesViewer* pFrame = GetFrame();
  if (pFrame && pFrame->GetControlBar()) pFrame->GetControlBar()->SetCurrentPlayerKind(nKind);
}

void CPlayerScreenViewer::SelectHomeTab() {
  if (CTabPagesViewer* pFrame = GetFrame()) pFrame->SelectTab(kHomeTab);
}

void CPlayerScreenViewer::DoDataExchange(CDataExchange* pDX) {
  CSkinableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SCREEN_STATUS, m_statusLabel);
}

BOOL CPlayerScreenViewer::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  SetSkin(kSkinNormal, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
  // What the master line's mute was before the program touched it, to put back at exit.
  m_nStartMasterMute = ReadMasterMute(m_volumeControl);
  // Half of the scale that SetVolume uses, where 65535 is full. It must come after the mute has
  // been read, so that the kept value is the one from before the program touched the line.
  m_volumeControl.SetMasterVolume(0, 0, 32767);

  m_pInfoPage = NewInfoPage();
  // A page that cannot be made is reported but does not stop the dialog. The pointer goes back to
  // NULL, and later uses either test it or go through ShowHost, which accepts NULL.
  if (!m_pInfoPage || !m_pInfoPage->Create(IDD_INFO_PAGE, this)) {
    delete m_pInfoPage;
    m_pInfoPage = nullptr;
    CString text, caption;
    text.LoadString(IDS_STATION_PAGE_FAILED);
    caption.LoadString(IDS_ALERT_CAPTION);
    ::MessageBox(nullptr, text, caption, MB_OK);
  } else {
    m_pInfoPage->MoveWindow(1, 50, 990, 387);
    m_pInfoPage->ShowWindow(SW_SHOW);
  }

  m_statusLabel.SetTransparentBackground(TRUE).SetPointSize(7).SetTextColor(RGB(255, 255, 255)).SetLabelText("");
  // The top is 429 - 15 = 414 and the height 10, so the label ends 5 pixels above the bottom of
  // the normal page.
  m_statusLabel.MoveWindow(5, kNormalHeight - 15, 200, 10);
  return TRUE;
}

// Without a window this does nothing and still returns TRUE. RDW_UPDATENOW makes the repaint
// happen before the call returns, not with the next paint message.
BOOL CPlayerScreenViewer::MoveViewer(int x, int y, int cx, int cy) {
  if (!GetSafeHwnd()) return TRUE;
  MoveWindow(x, y, cx, cy);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return TRUE;
}

// TRUE means that the window was created, not merely that an object exists. The create methods set
// a flag only after Create succeeds, so the callers may use the matching pointer without a test of
// their own. Kinds without a host of their own, such as home or transfer, give FALSE.
BOOL CPlayerScreenViewer::IsHostCreated(int nKind) const {
  switch (nKind) {
    case kKindWMP: return m_bWMPCreated;
    case kKindReal: return m_bRealCreated;
    case kKindHTML: return m_bHTMLCreated;
    case kKindFlash: return m_bFlashCreated;
    case kKindQT: return m_bQTCreated;
    default: return FALSE;
  }
}

BOOL CPlayerScreenViewer::CreateHTMLHost() {
  // FALSE also comes back when the host exists already, so a caller that wants to know whether
  // there is one must look at the pointer or at IsHostCreated.
  if (m_pHTMLViewer) return FALSE;
  m_pHTMLViewer = NewHTMLViewer();
  if (m_pHTMLViewer && m_pHTMLViewer->Create(IDD_HTML_VIEWER, this)) {
    m_bHTMLCreated = TRUE;
    return TRUE;
  }
  delete m_pHTMLViewer;
  m_pHTMLViewer = nullptr;
  return FALSE;
}

BOOL CPlayerScreenViewer::CreateWMPHost() {
  if (m_pWMPViewer) return FALSE;
  CAppSettings* pSettings = GetSettings();
  try {
    // The step is written to the settings before the work it stands for, so the stored value tells
    // how far creation had come.
    if (pSettings) pSettings->SetWmpControlSteps(CONTROL_STEPS_CREATE_PREPARE);
    CWMPNetworkFix fix;
    fix.ClearWMPCache();
    if (pSettings) pSettings->SetWmpControlSteps(CONTROL_STEPS_CREATE_WINDOW);
    m_pWMPViewer = NewWMPViewer();
    if (m_pWMPViewer && m_pWMPViewer->Create(IDD_WMP_VIEWER, this)) {
      // A new host stays hidden until ShowPlayer asks for it.
      m_pWMPViewer->ShowWindow(SW_HIDE);
      m_bWMPCreated = TRUE;
      return TRUE;
    }
  } catch (...) {
  }
  // Reached by a refused Create and by an exception alike. If the constructor itself threw, the
  // pointer is still NULL and the delete does nothing. Clearing it matters, because the check at
  // the top refuses to create while it is set.
  delete m_pWMPViewer;
  m_pWMPViewer = nullptr;
  m_bWMPCreated = FALSE;
  return FALSE;
}

// Follows the same pattern as CreateWMPHost, but has no cache to clear between the two steps.
BOOL CPlayerScreenViewer::CreateRealHost() {
  if (m_pRMViewer) return FALSE;
  CAppSettings* pSettings = GetSettings();
  try {
    if (pSettings) pSettings->SetRmControlSteps(CONTROL_STEPS_CREATE_PREPARE);
    if (pSettings) pSettings->SetRmControlSteps(CONTROL_STEPS_CREATE_WINDOW);
    m_pRMViewer = NewRMViewer();
    if (m_pRMViewer && m_pRMViewer->Create(IDD_RM_VIEWER, this)) {
      m_pRMViewer->ShowWindow(SW_HIDE);
      m_bRealCreated = TRUE;
      return TRUE;
    }
  } catch (...) {
  }
  delete m_pRMViewer;
  m_pRMViewer = nullptr;
  m_bRealCreated = FALSE;
  return FALSE;
}

BOOL CPlayerScreenViewer::CreateFlashHost() {
  if (m_pFlashViewer) return FALSE;
  // The try block surrounds the whole loop, so only a plain failure gets the second attempt; an
  // exception ends both. The pointer is cleared after each failure, so the handler cannot delete
  // the same host twice.
  try {
    // A failed first attempt is deleted before the second is made.
    for (int attempt = 0; attempt < 2; ++attempt) {
      m_pFlashViewer = NewFlashViewer();
      if (m_pFlashViewer && m_pFlashViewer->Create(IDD_FLASH_VIEWER, this)) {
        m_bFlashCreated = TRUE;
        return TRUE;
      }
      delete m_pFlashViewer;
      m_pFlashViewer = nullptr;
    }
  } catch (...) {
    delete m_pFlashViewer;
  }
  m_pFlashViewer = nullptr;
  m_bFlashCreated = FALSE;
  return FALSE;
}

// Nothing in the program asks for the QuickTime host.
BOOL CPlayerScreenViewer::CreateQTHost() {
  if (m_pQTViewer) return FALSE;
  m_pQTViewer = new CQTViewer(this);
  if (m_pQTViewer->Create(IDD_QT_VIEWER, this)) {
    m_bQTCreated = TRUE;
    return TRUE;
  }
  delete m_pQTViewer;
  m_pQTViewer = nullptr;
  return FALSE;
}

// NULL when the page does not sit in the frame or the frame has no owner; the create methods then
// skip recording their steps.
CAppSettings* CPlayerScreenViewer::GetSettings() const {
  CTabPagesViewer* pFrame = GetFrame();
  return pFrame && pFrame->m_pOwner ? pFrame->m_pOwner->m_pSettings : nullptr;
}

void CPlayerScreenViewer::Play(int nIndex, int nKind, CString strURL, int nLocal, CString strName, CString strSN,
                               int nStatus) {
  // Both media hosts are stopped whatever kind comes next, so that an old clip does not sound
  // under the new one. A host that still reports playing after the stop is hidden when the other
  // of the two takes over.
  if (IsHostCreated(kKindReal)) {
    m_pRMViewer->StopPlaying();
    if (m_pRMViewer->m_bPlaying && nKind == kKindWMP) ShowHost(m_pRMViewer, SW_HIDE);
  }
  if (IsHostCreated(kKindWMP)) {
    m_pWMPViewer->StopPlaying();
    if (m_pWMPViewer->m_bPlaying && nKind == kKindReal) ShowHost(m_pWMPViewer, SW_HIDE);
  }
  // The web page is blanked by an address it accepts; an empty one would be refused and leave
  // a page (a video search) running hidden.
  if (IsHostCreated(kKindHTML)) m_pHTMLViewer->NavigatePage(kKindHTML, "about:blank", "");
  if (nKind == kKindFlash && IsHostCreated(kKindFlash)) m_pFlashViewer->PlayStation(strURL, strName, strSN, nStatus);
  // No host is made here. A kind without one ends the call with the others already stopped and
  // nothing new started.
  if (!IsHostCreated(nKind)) return;
  STATIONPLAYREC record;
  record.nIndex = nIndex;
  record.strURL = strURL;
  record.nLocal = nLocal;
  record.strName = strName;
  record.strSN = strSN;
  record.nStatus = nStatus;
  // Starting a station does not bring its host into view; that takes a separate ShowPlayer call.
  if (nKind == kKindReal) {
    m_pRMViewer->PlayStation(record);
  } else if (nKind == kKindWMP) {
    m_pWMPViewer->PlayStation(record);
  } else if (nKind == kKindHTML) {
    // A page station may name a local page by its path: the page opens it by its file address,
    // as a browser opens a path it is given, and the page filter still decides whether it may.
    m_pHTMLViewer->NavigatePage(kKindHTML, nLocal ? CHTMLViewer::LocalPageAddress("", strURL) : strURL, "");
    m_pHTMLViewer->SetNowPlayingName(strName);
  }
}

void CPlayerScreenViewer::StopMedia(int nKind) {
  if (!IsHostCreated(nKind)) return;
  switch (nKind) {
    case kKindWMP:
      m_pWMPViewer->StopPlaying();
      break;
    case kKindReal:
      m_pRMViewer->StopPlaying();
      break;
    case kKindFlash:
      // Stopping Flash carries on into the web page's case, so it blanks that page and goes to the
      // home tab as well. Windows Media and RealPlayer stop without leaving the page.
      m_pFlashViewer->StopPlaying();
      [[fallthrough]];
    case kKindHTML:
      // The pointer is tested because the Flash case can arrive here when no web host was made.
      if (m_pHTMLViewer) m_pHTMLViewer->NavigatePage(kKindHTML, "about:blank", "");
      SelectHomeTab();
      break;
    default:
      break;
  }
}

void CPlayerScreenViewer::PlayMedia(int nKind) {
  if (!IsHostCreated(nKind)) return;
  if (nKind == kKindWMP) m_pWMPViewer->Play();
  if (nKind == kKindReal) m_pRMViewer->Play();
  if (nKind == kKindFlash) m_pFlashViewer->Play();
}

// The web page counts as playing while its HTML page is the one shown. A kind not listed, such as
// home, asks about all of them; IsAnyPlaying calls back only with the four listed kinds, so the
// two do not loop.
BOOL CPlayerScreenViewer::IsPlaying(int nKind) const {
  switch (nKind) {
    case kKindWMP: return IsHostCreated(kKindWMP) && m_pWMPViewer->m_bPlaying;
    case kKindReal: return IsHostCreated(kKindReal) && m_pRMViewer->m_bPlaying;
    case kKindHTML: return IsHostCreated(kKindHTML) && m_pHTMLViewer->IsPageShown(kKindHTML);
    case kKindFlash: return IsHostCreated(kKindFlash) && m_pFlashViewer->m_bPlaying;
    default: return IsAnyPlaying();
  }
}

BOOL CPlayerScreenViewer::IsAnyPlaying() const {
  for (int nKind : {kKindWMP, kKindReal, kKindHTML, kKindFlash})
    if (IsPlaying(nKind)) return TRUE;
  return FALSE;
}

BOOL CPlayerScreenViewer::HasMedia(int nKind) const {
  if (!IsHostCreated(nKind)) return FALSE;
  switch (nKind) {
    case kKindWMP: return m_pWMPViewer->m_bPictureShown;
    case kKindReal: return m_pRMViewer->m_bHasPlayed;
    case kKindHTML:
    case kKindFlash: return TRUE;
    default: return FALSE;
  }
}

void CPlayerScreenViewer::SetMute(int nKind, BOOL bMute) {
  if (!IsHostCreated(nKind)) return;
  // The mixer is muted for every created kind, which is what silences Flash and web pages, since
  // only the two media hosts get a mute of their own below.
  m_volumeControl.SetMasterMute(0, 0, bMute ? 1 : 0);
  m_volumeControl.SetWaveMute(0, 0, bMute ? 1 : 0);
  // Set on unmuting too: from here on OnDestroy puts the starting mute back.
  m_bMuteChanged = TRUE;
  if (nKind == kKindWMP) m_pWMPViewer->SetMute(bMute);
  if (nKind == kKindReal) m_pRMViewer->SetMute(bMute);
}

void CPlayerScreenViewer::SetVolume(int nKind, int nVolume) {
  if (!IsHostCreated(nKind)) return;
  // Turns a percentage into the mixer's scale: 50 gives 50 * 65535 / 100 = 32767 and 100 gives
  // 65535. The value is not clamped, so callers must keep it within 0 to 100.
  m_volumeControl.SetWaveVolume(0, 0, (DWORD)(nVolume * 65535 / 100));
  if (nKind == kKindWMP) m_pWMPViewer->SetVolume(nVolume);
  if (nKind == kKindReal) m_pRMViewer->SetVolume(nVolume);
}

int CPlayerScreenViewer::GetVolume(int nKind) const {
  if (!IsHostCreated(nKind)) return 0;
  if (nKind == kKindWMP) return m_pWMPViewer->GetVolume();
  if (nKind == kKindReal) return m_pRMViewer->GetVolume();
  // The web page and Flash have no volume to ask for, so 0 here does not mean that they are
  // silent.
  return 0;
}

// Only enters full screen; a call with bOn FALSE is turned down. TRUE says that the kind has a
// host, and comes back for Flash and web pages too, although nothing is done for them here.
BOOL CPlayerScreenViewer::SetFullScreen(int nKind, BOOL bOn) {
  if (!IsHostCreated(nKind) || !bOn) return FALSE;
  if (nKind == kKindWMP) m_pWMPViewer->SetFullScreen();
  if (nKind == kKindReal) m_pRMViewer->SetFullScreen(TRUE);
  return TRUE;
}

// With bOn TRUE this is a toggle: the first call enters full screen and the next one leaves it,
// changing the quality and the info page's status. With bOn FALSE it only leaves, and does nothing
// when the host is not in full screen.
void CPlayerScreenViewer::ToggleFlashFullScreen(BOOL bOn) {
  if (!IsHostCreated(kKindFlash)) return;
  CFlashViewer* pFlash = m_pFlashViewer;
  if (bOn && !pFlash->m_bFullScreen) {
    pFlash->SetQuality(0);
    pFlash->m_bFullScreen = TRUE;
    // The status is handed over once the host is in full screen, so hiding the hosts for the
    // info page leaves the full-screen window alone.
    if (m_pInfoPage) m_pInfoPage->SetStatus("", "");
    // SetParent does not change WS_CHILD, so the style is switched by hand: removed after the
    // window is detached, and on the way back set before it is attached again.
    pFlash->SetParent(nullptr);
    pFlash->ModifyStyle(WS_CHILD, 0);
    pFlash->SetFullScreenSize();
    pFlash->ShowWindow(SW_SHOW);
    return;
  }
  if (!pFlash->m_bFullScreen) return;
  if (bOn) {
    pFlash->SetQuality(-1);
    pFlash->ShowWindow(SW_SHOW);
    if (m_pInfoPage) m_pInfoPage->SetStatus("", "");
  }
  pFlash->m_bFullScreen = FALSE;
  pFlash->ModifyStyle(0, WS_CHILD);
  pFlash->SetParent(this);
  pFlash->SetNormalSize();
}

// The page is resized before the hosts in it, and only hosts that exist are told of the new mode.
void CPlayerScreenViewer::SetCompactMode(BOOL bCompact) {
  if (bCompact) {
    SetSkin(kSkinCompact, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
    MoveViewer(kCompactX, kCompactY, kCompactWidth, kCompactHeight);
  } else {
    SetSkin(kSkinNormal, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
    MoveViewer(kNormalX, kNormalY, kNormalWidth, kNormalHeight);
  }
  if (IsHostCreated(kKindHTML)) m_pHTMLViewer->ResizePages(bCompact);
  if (IsHostCreated(kKindWMP)) m_pWMPViewer->ResizePlayer(bCompact);
  if (IsHostCreated(kKindReal)) m_pRMViewer->ResizePlayer(bCompact);
  if (IsHostCreated(kKindFlash)) {
    if (bCompact) m_pFlashViewer->MoveViewer(kCompactX, kCompactY, kCompactWidth, kCompactHeight);
    else m_pFlashViewer->SetNormalSize();
  }
}

BOOL CPlayerScreenViewer::IsFlashFullScreen() const {
  return IsHostCreated(kKindFlash) && m_pFlashViewer->m_bFullScreen;
}

void CPlayerScreenViewer::HideHosts(CWnd* pNext) {
  // The host shown next stays up: hidden and shown again, it would be painted afresh (a page
  // host's web engine draws its page again).
  auto hide = [&](CWnd* pHost) {
    if (pHost != pNext) ShowHost(pHost, SW_HIDE);
  };
  if (IsHostCreated(kKindReal)) hide(m_pRMViewer);
  if (IsHostCreated(kKindWMP)) hide(m_pWMPViewer);
  // A full-screen Flash host is its own window and stays.
  if (!IsFlashFullScreen()) {
    // While Flash is in full screen the web host is left as it is too; only the two media hosts
    // are hidden.
    if (IsHostCreated(kKindHTML)) hide(m_pHTMLViewer);
    if (IsHostCreated(kKindFlash)) hide(m_pFlashViewer);
  }
}

void CPlayerScreenViewer::ShowPlayer(int nKind) {
  // Both checks come before anything is hidden, so asking for a missing host leaves the current
  // picture and the shown kind as they were.
  if ((nKind == kKindHTML || nKind == kKindTransfer || nKind == kKindHome) && !IsHostCreated(kKindHTML)) return;
  if ((nKind == kKindWMP || nKind == kKindReal || nKind == kKindFlash) && !IsHostCreated(nKind)) return;
  CWnd* pNext = nullptr;
  switch (nKind) {
    case kKindWMP: pNext = m_pWMPViewer; break;
    case kKindReal: pNext = m_pRMViewer; break;
    case kKindFlash: pNext = m_pFlashViewer; break;
    case kKindHTML:
    case kKindTransfer:
    case kKindHome: pNext = m_pHTMLViewer; break;
    default: break;
  }
  if (nKind == kKindHome && m_bHomeHeld) {
    // Shown now, the page host's web engine would draw the home page for the notice to cover.
    HideHosts();
    // The kind is recorded and the page chosen although the host stays hidden, so GetShownKind
    // already answers home.
    m_nShownKind = nKind;
    m_pHTMLViewer->ShowPage(kKindHome);
    return;
  }
  HideHosts(pNext);
  // Set before the host is shown, because OnEraseBkgnd decides by this value whether to paint the
  // background.
  m_nShownKind = nKind;
  // The transfer page leaves the info page's visibility alone; every other kind that gets here
  // hides it.
  if (nKind != kKindTransfer) ShowHost(m_pInfoPage, SW_HIDE);
  switch (nKind) {
    case kKindWMP:
      ShowHost(m_pWMPViewer, SW_SHOW);
      SetBarKind(kKindWMP);
      break;
    case kKindReal:
      ShowHost(m_pRMViewer, SW_SHOW);
      SetBarKind(kKindReal);
      break;
    case kKindHTML:
      ShowHost(m_pHTMLViewer, SW_SHOW);
      m_pHTMLViewer->ShowPage(kKindHTML);
      SetBarKind(kKindHTML);
      break;
    // Transfer and home do not touch the control bar, which keeps the kind it had.
    case kKindTransfer:
      ShowHost(m_pHTMLViewer, SW_SHOW);
      m_pHTMLViewer->ShowPage(kKindTransfer);
      break;
    case kKindFlash:
      ShowHost(m_pFlashViewer, SW_SHOW);
      if (m_pFlashViewer->m_bFullScreen) {
        if (m_pInfoPage) m_pInfoPage->SetStatus("", "");
        SetBarKind(kKindFlash);
      }
      break;
    case kKindHome:
      ShowHost(m_pHTMLViewer, SW_SHOW);
      m_pHTMLViewer->ShowPage(kKindHome);
      break;
    default:
      break;
  }
}

// Leaves m_nShownKind unchanged, so GetShownKind goes on naming the player that was shown before.
void CPlayerScreenViewer::ShowInfoPage() {
  HideHosts();
  ShowHost(m_pInfoPage, SW_SHOW);
}

void CPlayerScreenViewer::ShowLoadingNotice(CString strTitle, CString strText) {
  HideHosts();
  // The notice kind has no host, so calls made with the shown kind, such as SetMute or StopMedia,
  // do nothing while it stands.
  m_nShownKind = kKindNotice;
  if (m_pInfoPage) m_pInfoPage->SetStatus(strTitle, strText);
}

void CPlayerScreenViewer::SetStatusText(CString strText) {
  // Before the dialog is set up the label has no window, and the text is dropped, not kept for
  // later.
  if (m_statusLabel.GetSafeHwnd()) m_statusLabel.SetLabelText(strText);
}

void CPlayerScreenViewer::NavigateHTML(int nKind, CString strURL, CString strParameter) {
  // Makes the web host on first use, unlike Play, which needs it to exist. When creation fails the
  // address is dropped. The page is loaded but not brought into view.
  if (!m_pHTMLViewer && !CreateHTMLHost()) return;
  m_pHTMLViewer->NavigatePage(nKind, strURL, strParameter);
}

// The retries: up to two more attempts each; nothing calls them.
BOOL CPlayerScreenViewer::RetryCreateWMPHost() {
  m_nWMPRetryState = 1;
  BOOL bCreated = IsHostCreated(kKindWMP);
  // The count is a member and is not reset here, so the two attempts are a total over all calls.
  // After two failures a further call tries nothing until RetryRecreateWMPHost sets it back to 0.
  while (!bCreated && m_nWMPRetries < 2) {
    ++m_nWMPRetries;
    bCreated = CreateWMPHost();
  }
  m_nWMPRetryState = 2;
  return bCreated;
}

BOOL CPlayerScreenViewer::RetryCreateRealHost() {
  m_nRealRetryState = 1;
  BOOL bCreated = IsHostCreated(kKindReal);
  while (!bCreated && m_nRealRetries < 2) {
    ++m_nRealRetries;
    bCreated = CreateRealHost();
  }
  m_nRealRetryState = 2;
  return bCreated;
}

BOOL CPlayerScreenViewer::RecreateWMPHost() {
  // The window goes before its object. The pointer must then be cleared or CreateWMPHost would
  // refuse, and the flag too, or IsHostCreated would vouch for a host that is gone.
  DestroyHost(m_pWMPViewer);
  delete m_pWMPViewer;
  m_pWMPViewer = nullptr;
  m_bWMPCreated = FALSE;
  return CreateWMPHost();
}

BOOL CPlayerScreenViewer::RetryRecreateWMPHost() {
  m_nWMPRetries = 0;
  return RecreateWMPHost() || RetryCreateWMPHost();
}

void CPlayerScreenViewer::OnDestroy() {
  CSkinableDialog::OnDestroy();
  // Windows sends WM_DESTROY to a parent before its children, so the host windows still exist
  // here. The objects remain until the destructor.
  if (m_bHTMLCreated) DestroyHost(m_pHTMLViewer);
  if (m_bWMPCreated) DestroyHost(m_pWMPViewer);
  if (m_bRealCreated) DestroyHost(m_pRMViewer);
  if (m_bFlashCreated) {
    // A full-screen host is a window of its own; it goes too.
    DestroyHost(m_pFlashViewer);
  }
  if (m_bQTCreated) DestroyHost(m_pQTViewer);
  // Quitting while muted would leave the machine silent: the master line gets back the mute it
  // had when the program started.
  if (m_bMuteChanged && m_nStartMasterMute >= 0) m_volumeControl.SetMasterMute(0, 0, (DWORD)m_nStartMasterMute);
}

void CPlayerScreenViewer::OnTimer(UINT_PTR nIDEvent) { CSkinableDialog::OnTimer(nIDEvent); }

BOOL CPlayerScreenViewer::OnEraseBkgnd(CDC* pDC) {
  // TRUE tells Windows that the background is done, so the skin is not painted while the Windows
  // Media host is the one shown.
  if (m_nShownKind == kKindWMP) return TRUE;
  return CSkinableDialog::OnEraseBkgnd(pDC);
}

void CPlayerScreenViewer::OnSetFocus(CWnd* pOldWnd) {
  // The home page is redrawn at once when focus arrives, without an erase being asked for.
  if (m_nShownKind == kKindHome) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  CSkinableDialog::OnSetFocus(pOldWnd);
}

