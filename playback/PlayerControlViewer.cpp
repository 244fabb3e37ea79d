/*
 * Turns button clicks, menu choices and slider moves into calls on the player screen, and runs a
 * play request from a station's SN to the running host. PlayStation reads and checks the station,
 * stops what plays, prepares the host and passes on to StartPlayback, which records the station
 * and sets buttons and volume. m_nPlayerKind names the host that stop, mute and volume act on, so
 * the old host must be stopped before it changes. Stop requests from several sides meet in OnStop.
 * A short-lived timer carries slider moves to the player.
 */
#include "playback/PlayerControlViewer.h"

#include "dao/DaoParameters.h"
#include "database/ClientDBManager.h"
#include "database/MyFavourLinkRecordset.h"
#include "database/StationRecordset.h"
#include "foundation/AppSettings.h"
#include "foundation/FreeHelpers.h"
#include "foundation/MessageTexts.h"
#include "playback/PlayerScreenViewer.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "shell/StationListPage.h"
#include "shell/TabPagesViewer.h"
#include "shell/TrayIconWnd.h"
#include "skin/QuovantaMessageDlg.h"
#include "skin/SkinBitmap.h"
#include "ui/Cursor.h"
#include "ui/DataExchange.h"
#include "ui/Menu.h"

IMPLEMENT_DYNAMIC(CPlayerControlViewer, CSkinableDialog)

BEGIN_MESSAGE_MAP(CPlayerControlViewer, CSkinableDialog)
ON_WM_MOUSEMOVE()
ON_WM_HSCROLL()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(WM_CONTROL_STOP, OnStopMessage)
ON_MESSAGE(WM_SKINSLIDER_MOVING, OnSliderMoving)
END_MESSAGE_MAP()

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr int kButtonWidth = 40, kButtonHeight = 27;
constexpr int kRowY = 7;
constexpr int kBarX = 4, kBarY = 555, kBarWidth = 991, kBarHeight = 35;
constexpr int kCompactBarX = 4, kCompactBarY = 384, kCompactBarWidth = 480;
constexpr int kSliderX = 698, kCompactSliderX = 360;
constexpr int kLabelX = 296, kLabelY = 536, kLabelWidth = 23, kLabelHeight = 13;
constexpr int kInitialVolume = 50;
constexpr int kMaxLabelVolume = 1999;
constexpr UINT kVolumePollMs = 10;
constexpr UINT IDB_VOLUME_THUMB = 482, IDB_VOLUME_CHANNEL = 713, IDB_VOLUME_CHANNEL_FILLED = 483;
constexpr int kThumbFrameWidth = 9, kThumbFrameHeight = 12;
// The favourites menu: the commands of station i are 2i + 3 (watch) and 2i + 4 (remove).
constexpr UINT kFavouriteFirstCommand = 3;
constexpr int kMessageStyleQuestion = 10;
constexpr int kUpgradeStyleReal = 3;

constexpr char kLogoTip[] = "Click to visit Tessmark, Inc homepage.";
constexpr char kSearchTip[] = "Search";
constexpr char kFavouritesTitle[] = "Favorites Menu";
constexpr char kNoFavourites[] = "No favorites found. Please right-click on a station to add.";
constexpr char kWatchNow[] = "Watch Now!";
constexpr char kRemoveFavourite[] = "Remove from favorites";
constexpr char kLoadingPrefix[] = "Loading: ";

// A button and where it stands in each layout; a compact x of -1 hides it there, 0 leaves it.
struct ButtonPlace {
  int nNormalX;
  int nCompactX;
};
constexpr ButtonPlace kAddChannelPlace{408, -1};
constexpr ButtonPlace kFavouritesPlace{458, 230};
constexpr ButtonPlace kDisplayModePlace{358, 185};
// Play and stop share this place, as mute and unmute share theirs and the two on-top buttons
// theirs. One of each pair has to be hidden, or they would cover each other.
constexpr ButtonPlace kTransportPlace{308, 140};
constexpr ButtonPlace kMutePlace{658, 320};
constexpr ButtonPlace kOnTopPlace{508, 275};

void Show(CWnd& wnd, BOOL bShow) {
  if (wnd.GetSafeHwnd()) wnd.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void Enable(CWnd& wnd, BOOL bEnable) {
  if (wnd.GetSafeHwnd()) wnd.EnableWindow(bEnable);
}

// IsWindowVisible also looks at the parent windows, so this is FALSE for a shown button while the
// bar itself is hidden.
BOOL Visible(const CWnd& wnd) { return wnd.GetSafeHwnd() && wnd.IsWindowVisible(); }
BOOL Enabled(const CWnd& wnd) { return wnd.GetSafeHwnd() && wnd.IsWindowEnabled(); }

void ShowWaitCursor() { ::SetCursor(::LoadCursor(nullptr, IDC_WAIT)); }
void ShowArrowCursor() { ::SetCursor(::LoadCursor(nullptr, IDC_ARROW)); }

BOOL StartsWithNoCase(const CString& text, LPCSTR prefix) {
  CString p(prefix);
  return text.GetLength() >= p.GetLength() && text.Left(p.GetLength()).CompareNoCase(p) == 0;
}

// The texts of the crash guard for one control.
struct GuardTexts {
  UINT nDetectionFirst;
  UINT nCreationFirst;
  UINT nRefusalTab;
};

// Any kind other than Windows Media gets the RealPlayer texts, so it is meant for these two kinds.
// A refusal leads to the player tab for the first and to the home tab for the second.
GuardTexts TextsOf(int nKind) {
  if (nKind == PLAYER_WMP) return {IDS_WMP_DETECTION_ERROR, IDS_WMP_CREATION_ERROR, IDC_TAB_PLAYER};
  return {IDS_REAL_DETECTION_ERROR, IDS_REAL_CREATION_ERROR, IDC_TAB_HOME};
}

// Builds the first text, a space, the code and the second text. No space is put after the code, so
// the second text has to bring its own.
CString Question(UINT nFirst, int nCode, UINT nSecond) {
  CString code;
  code.Format("%d", nCode);
  return LoadText(nFirst) + " " + code + LoadText(nSecond);
}

}  // namespace

CPlayerControlViewer::CPlayerControlViewer(CTabPagesViewer* pFrame)
    : CSkinableDialog(IDD_CONTROL_BAR, pFrame),
      m_pFrame(pFrame),
      m_nLastPolledPos(0),
      m_bVolumePolling(FALSE),
      m_bMuted(FALSE),
      m_nShownVolume(0),
      m_nPlayerKind(-1) {}

CPlayerControlViewer::~CPlayerControlViewer() = default;

// Fills in the frame if the constructor got none. If the parent is not a CTabPagesViewer either,
// m_pFrame stays null and the lookups of screen, owner and station page give null.
BOOL CPlayerControlViewer::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  if (!m_pFrame) m_pFrame = dynamic_cast<CTabPagesViewer*>(pParentWnd);
  return CSkinableDialog::Create(nIDTemplate, pParentWnd);
}

// The label and the slider come from the dialog template, while the buttons are made in code by
// CreateButton.
void CPlayerControlViewer::DoDataExchange(CDataExchange* pDX) {
  CSkinableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CONTROL_VOLUME_LABEL, m_lblVolume);
  DDX_Control(pDX, IDC_CONTROL_VOLUME_SLIDER, m_sliderVolume);
}

// The four image IDs are given in the order normal, hover, pressed, disabled. The tooltip is set
// just when the button window exists, so a failed creation leaves a button that the other helpers
// pass over.
void CPlayerControlViewer::CreateButton(CSkinButton& button, UINT nID, UINT nNormal, UINT nHover, UINT nPressed,
                                        UINT nDisabled, int x, int y, const CString& strTip) {
  button.CreateFromResources("", kButtonStyle, nNormal, nHover, nPressed, nDisabled, SKIN_TRANSPARENT_COLOR, this,
                             nID, SKIN_COLOR_TOLERANCE);
  PlaceButton(button, x, y);
  if (button.GetSafeHwnd()) button.SetToolTipText(&strTip, TRUE);
}

// SWP_NOSIZE makes Windows ignore the zero width and height, so the button moves and keeps its
// size.
void CPlayerControlViewer::PlaceButton(CSkinButton& button, int x, int y) {
  if (button.GetSafeHwnd()) button.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CPlayerControlViewer::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  SetSkin(IDB_CONTROL_BAR, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);

  CreateButton(m_btnAddChannel, IDC_CTRL_ADD_CHANNEL, 590, 589, 592, 591, kAddChannelPlace.nNormalX, kRowY,
               LoadText(IDS_CONTROL_ADD_CHANNEL_TIP));
  CreateButton(m_btnFavourites, IDC_CTRL_FAVOURITES, 532, 531, 534, 533, kFavouritesPlace.nNormalX, kRowY,
               LoadText(IDS_CONTROL_FAVOURITES_TIP));
  CreateButton(m_btnDisplayMode, IDC_CTRL_DISPLAY_MODE, 540, 539, 542, 541, kDisplayModePlace.nNormalX, kRowY,
               LoadText(IDS_CONTROL_DISPLAY_MODE_TIP));
  // Off until a play allows it: StartPlayback enables it for Flash, and EnableDisplayModeButton
  // lets other classes do so.
  Enable(m_btnDisplayMode, FALSE);
  CreateButton(m_btnPlay, IDC_CTRL_PLAY, 234, 424, 715, 521, kTransportPlace.nNormalX, kRowY,
               LoadText(IDS_CONTROL_PLAY_TIP));
  CreateButton(m_btnStop, IDC_CTRL_STOP, 232, 419, 429, 523, kTransportPlace.nNormalX, kRowY,
               LoadText(IDS_CONTROL_STOP_TIP));
  Enable(m_btnStop, FALSE);
  // The normal image is passed again as the disabled one, so the button looks the same in both
  // states. Unmute, search, live update, logo and the on-top buttons do likewise.
  CreateButton(m_btnMute, IDC_CTRL_MUTE, 459, 473, 475, 459, kMutePlace.nNormalX, kRowY,
               LoadText(IDS_CONTROL_MUTE_TIP));
  CreateButton(m_btnUnmute, IDC_CTRL_UNMUTE, 460, 477, 476, 460, kMutePlace.nNormalX, kRowY,
               LoadText(IDS_CONTROL_UNMUTE_TIP));
  Show(m_btnUnmute, FALSE);

  if (m_lblVolume.GetSafeHwnd()) {
    m_lblVolume.SetTransparentBackground(TRUE);
    m_lblVolume.SetFaceName("Verdana", DEFAULT_CHARSET);
    m_lblVolume.SetPointSize(7);
    m_lblVolume.SetThinBorder(TRUE);
    m_lblVolume.SetLabelText("50");
    m_lblVolume.SetTextColor(SKIN_TRANSPARENT_COLOR);
    // Below the bar's height: the number is kept, not seen.
    m_lblVolume.MoveWindow(kLabelX, kLabelY, kLabelWidth, kLabelHeight);
  }
  // Matches the slider's starting position, so the first poll finds nothing to send. StartPlayback
  // also falls back to this number when the slider has no window.
  m_nShownVolume = kInitialVolume;

  CreateButton(m_btnSearch, IDC_CTRL_SEARCH, 640, 639, 641, 640, 608, kRowY, kSearchTip);
  CreateButton(m_btnLiveUpdate, IDC_CTRL_LIVE_UPDATE, 623, 625, 624, 623, 558, kRowY,
               LoadText(IDS_OPTION_UPDATE_NOW));
  CreateButton(m_btnAlwaysOnTop, IDC_CTRL_ALWAYS_ON_TOP, 526, 528, 527, 526, kOnTopPlace.nNormalX, kRowY,
               LoadText(IDS_CONTROL_ALWAYS_ON_TOP_TIP));
  CreateButton(m_btnAlwaysOnTopPressed, IDC_CTRL_ALWAYS_ON_TOP_PRESSED, 643, 705, 527, 643, kOnTopPlace.nNormalX,
               kRowY, LoadText(IDS_CONTROL_ALWAYS_ON_TOP_TIP));
  Show(m_btnAlwaysOnTopPressed, FALSE);
  CreateButton(m_btnLogo, IDC_CTRL_LOGO, 407, 408, 695, 407, 6, 4, kLogoTip);

  InitVolumeSlider();

  // 0 is none of the PLAYER_ codes, so no host is named until StartPlayback stores a real kind.
  m_nPlayerKind = 0;
  m_strLastSN = "";
  m_strLastURL = "";
  m_strLastName = "";
  // Comes after the slider has been set to 50. The first tick then reads 50 against a shown 50 and
  // ends the poll, unless the slider is being dragged.
  StartVolumePoll();
  ResetTransportButtons();
  return TRUE;
}

void CPlayerControlViewer::InitVolumeSlider() {
  if (!m_sliderVolume.GetSafeHwnd()) return;
  m_sliderVolume.SetWindowPos(nullptr, kSliderX, kRowY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  HCURSOR hand = LoadHandCursor();
  m_sliderVolume.SetCursor(hand);
  m_sliderVolume.GetThumb().SetCursor(hand);
  m_sliderVolume.CreateThumb(IDB_VOLUME_THUMB, kThumbFrameWidth, kThumbFrameHeight);
  m_sliderVolume.SetChannelImages(IDB_VOLUME_CHANNEL, IDB_VOLUME_CHANNEL_FILLED);
  m_sliderVolume.SetThumbOffset(1);
  // With a range of 0 to 100 the slider position is the volume itself and is passed to the player
  // without conversion.
  m_sliderVolume.SetRange(0, 100, FALSE);
  m_sliderVolume.SetThumbOffset(10);
  m_sliderVolume.SendMessage(TBM_SETLINESIZE, 0, 0);
  m_sliderVolume.SetPos(kInitialVolume);
  m_sliderVolume.ShowWindow(SW_SHOW);
  m_sliderVolume.Invalidate();
  SetVolumeLabel(kInitialVolume);
}

// Keeps the number that OnTimer compares the slider with. A value below 0 or above 1999 is ignored
// as a whole, leaving both the label and m_nShownVolume as they were.
void CPlayerControlViewer::SetVolumeLabel(int nVolume) {
  if (nVolume < 0 || nVolume > kMaxLabelVolume) return;
  CString text;
  text.Format("%d", nVolume);
  if (m_lblVolume.GetSafeHwnd()) m_lblVolume.SetLabelText(text);
  m_nShownVolume = nVolume;
}

// ---- Transport state and layout ----

void CPlayerControlViewer::ResetTransportButtons() {
  // Puts the bar in its idle state: play offered, stop hidden, no display mode menu. OnInitDialog
  // and OnStop both end up here, and StartPlayback later reverses the play and stop part.
  Enable(m_btnPlay, TRUE);
  Show(m_btnPlay, TRUE);
  Enable(m_btnStop, FALSE);
  Show(m_btnStop, FALSE);
  Enable(m_btnFavourites, TRUE);
  Enable(m_btnDisplayMode, FALSE);
  // The menu that leads back to the normal size hangs on the button just disabled, so the compact
  // layout is left here.
  if (m_pFrame && m_pFrame->m_bCompact) m_pFrame->SetDisplayMode(DISPLAY_MODE_NORMAL);
}

void CPlayerControlViewer::EnableDisplayModeButton(BOOL bEnable) { Enable(m_btnDisplayMode, bEnable); }

// Swaps the two buttons that share one place. The commands in OnCommand just tell the frame and
// leave the picture to this method.
void CPlayerControlViewer::ShowAlwaysOnTopButtons(BOOL bOnTop) {
  Show(m_btnAlwaysOnTop, !bOnTop);
  Show(m_btnAlwaysOnTopPressed, bOnTop);
}

// Moves the bar and the buttons that have a compact place. Search and live update are not moved:
// at x 608 and 558 they lie beyond the compact width of 480 and are cut off. The logo at x 6 stays
// visible in both layouts.
void CPlayerControlViewer::SetCompactMode(BOOL bCompact) {
  if (!GetSafeHwnd()) return;
  // Sets the size as well as the position, so a button placed here becomes 40 x 27 whatever its
  // images measure.
  auto place = [&](CSkinButton& button, const ButtonPlace& where) {
    if (button.GetSafeHwnd())
      button.SetWindowPos(nullptr, bCompact ? where.nCompactX : where.nNormalX, kRowY, kButtonWidth, kButtonHeight,
                          SWP_NOZORDER | SWP_NOACTIVATE);
  };
  if (bCompact) {
    MoveWindow(kCompactBarX, kCompactBarY, kCompactBarWidth, kBarHeight);
  } else {
    MoveWindow(kBarX, kBarY, kBarWidth, kBarHeight);
  }
  place(m_btnPlay, kTransportPlace);
  place(m_btnStop, kTransportPlace);
  place(m_btnDisplayMode, kDisplayModePlace);
  place(m_btnAlwaysOnTop, kOnTopPlace);
  place(m_btnAlwaysOnTopPressed, kOnTopPlace);
  place(m_btnFavourites, kFavouritesPlace);
  place(m_btnMute, kMutePlace);
  place(m_btnUnmute, kMutePlace);
  if (m_sliderVolume.GetSafeHwnd())
    m_sliderVolume.SetWindowPos(nullptr, bCompact ? kCompactSliderX : kSliderX, kRowY, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The add channel button has no compact place, its x there being -1, so it is hidden instead of
  // moved. Returning to normal places it again before showing it.
  if (bCompact) {
    Show(m_btnAddChannel, FALSE);
  } else {
    place(m_btnAddChannel, kAddChannelPlace);
    Show(m_btnAddChannel, TRUE);
  }
}

BOOL CPlayerControlViewer::IsPlayButtonEnabled() const { return Enabled(m_btnPlay); }
BOOL CPlayerControlViewer::IsPlayButtonVisible() const { return Visible(m_btnPlay); }
BOOL CPlayerControlViewer::IsStopButtonEnabled() const { return Enabled(m_btnStop); }
BOOL CPlayerControlViewer::IsStopButtonVisible() const { return Visible(m_btnStop); }
BOOL CPlayerControlViewer::IsFavouritesButtonEnabled() const { return Enabled(m_btnFavourites); }

void CPlayerControlViewer::MoveBar(int x, int y, int cx, int cy) {
  if (!GetSafeHwnd()) return;
  MoveWindow(x, y, cx, cy);
  // The flags repaint the bar and its child controls at once, before the method returns.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// ---- Commands ----

BOOL CPlayerControlViewer::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The control ID is the low word of wParam. Other code can call this with a bare ID and no
  // notification code, as the web page host does for a stop.
  const UINT id = LOWORD(wParam);
  // Clears the hover picture before the command runs, since the command may hide the button, open
  // a menu or switch pages while the mouse is still over it.
  auto unhover = [](CSkinButton& button) {
    if (button.GetSafeHwnd()) button.ResetHover();
  };
  switch (id) {
    case IDC_CTRL_ALWAYS_ON_TOP_PRESSED:
      unhover(m_btnAlwaysOnTopPressed);
      if (m_pFrame) m_pFrame->SetAlwaysOnTop(FALSE);
      break;
    case IDC_CTRL_ALWAYS_ON_TOP:
      unhover(m_btnAlwaysOnTop);
      if (m_pFrame) m_pFrame->SetAlwaysOnTop(TRUE);
      break;
    case IDC_CTRL_MUTE:
      unhover(m_btnMute);
      OnMute(TRUE);
      break;
    case IDC_CTRL_UNMUTE:
      unhover(m_btnUnmute);
      OnMute(FALSE);
      break;
    case IDC_CTRL_ADD_CHANNEL:
      unhover(m_btnAddChannel);
      if (StationPage() && StationPage()->GetStationListViewer()) StationPage()->GetStationListViewer()->AddNewChannel();
      break;
    case IDC_CTRL_FAVOURITES:
      unhover(m_btnFavourites);
      ShowFavouritesMenu();
      break;
    case IDC_CTRL_DISPLAY_MODE:
      unhover(m_btnDisplayMode);
      ShowDisplayModeMenu();
      break;
    // No button made in OnInitDialog has this ID; OnStop sends the command to itself to go back to
    // the home tab.
    case IDC_CTRL_HOME:
      SelectTab(IDC_TAB_HOME);
      break;
    case IDC_CTRL_PLAY:
      unhover(m_btnPlay);
      OnPlay();
      break;
    case IDC_CTRL_STOP:
      unhover(m_btnStop);
      OnStop();
      break;
    case IDC_CTRL_SEARCH:
      unhover(m_btnSearch);
      OnSearch();
      break;
    case IDC_CTRL_LIVE_UPDATE:
      unhover(m_btnLiveUpdate);
      if (Owner() && Owner()->m_pTrayIconWnd) Owner()->m_pTrayIconWnd->RunLiveUpdate();
      break;
    case IDC_CTRL_LOGO:
      unhover(m_btnLogo);
      if (Settings()) Settings()->OpenBT000Url();
      break;
    default:
      break;
  }
  return CSkinableDialog::OnCommand(wParam, lParam);
}

// SendMessage returns after the command was handled, so the stop is done when this returns.
// OnStopMessage takes the same path for callers that use WM_CONTROL_STOP.
void CPlayerControlViewer::StopMedia() { SendMessage(WM_COMMAND, IDC_CTRL_STOP, 0); }

LRESULT CPlayerControlViewer::OnStopMessage(WPARAM wParam, LPARAM lParam) {
  SendMessage(WM_COMMAND, IDC_CTRL_STOP, 0);
  return 0;
}

// Stops the host named by m_nPlayerKind, then resets the buttons, then goes home. The kind and the
// last station are kept, so a later play can start that station again without a selection.
void CPlayerControlViewer::OnStop() {
  ShowWaitCursor();
  StopOnScreen(m_nPlayerKind);
  ResetTransportButtons();
  SendMessage(WM_COMMAND, IDC_CTRL_HOME, 0);
  ShowArrowCursor();
}

// If the current host says it is playing, it is resumed and, when it has media but is not in view,
// brought to the front. Otherwise a station is started through PlayStation.
void CPlayerControlViewer::OnPlay() {
  ShowWaitCursor();
  CPlayerScreenViewer* screen = Screen();
  if (screen && screen->IsPlaying(m_nPlayerKind) == TRUE) {
    ResumeOnScreen(m_nPlayerKind);
    if (screen->GetShownKind() != m_nPlayerKind && screen->HasMedia(m_nPlayerKind))
      screen->ShowPlayer(m_nPlayerKind);
    ShowArrowCursor();
    return;
  }
  CString sn = m_pFrame ? m_pFrame->GetCurrentPageSelection() : CString();
  // A selection on the current page wins; without one, the last station started is used again.
  if (sn.IsEmpty()) sn = m_strLastSN;
  if (sn.IsEmpty()) {
    ShowMessage(MsgNoChannelSelected());
    return;
  }
  PlayStation(sn);
  ShowArrowCursor();
}

// The flag outlives the current host: StartPlayback reads it, so a station started while muted
// begins silent. OnHScroll clears it when the user moves the slider.
void CPlayerControlViewer::OnMute(BOOL bMute) {
  m_bMuted = bMute;
  MuteOnScreen(m_nPlayerKind, bMute);
  Show(m_btnUnmute, bMute);
  Enable(m_btnUnmute, bMute);
  Show(m_btnMute, !bMute);
  Enable(m_btnMute, !bMute);
}

void CPlayerControlViewer::OnSearch() {
  // The station list is shown first unless the game page was the last list page shown.
  if (m_pFrame) {
    if (m_pFrame->m_nLastListPage != 2 && m_pFrame->m_nLastListPage != 3) m_pFrame->SelectTab(IDC_TAB_STATION);
    m_pFrame->ShowSearchArea();
  }
}

// Reads the favourite links first, then the stations they name, and gives each station a submenu
// with two commands. The order of m_favouriteSNs has to match the menu, since the chosen command
// is turned back into an index into it.
void CPlayerControlViewer::ShowFavouritesMenu() {
  m_favouriteSNs.clear();
  CClientDBManager* db = DBManager();
  // The links' SNs go into the statement as Jet literals.
  CString condition;
  int links = 0;
  if (db) {
    if (CDaoRecordset* set = db->OpenRecordset(DBT_MYFAVOURLINK, "select * from MyFavourLink")) {
      auto* linkSet = static_cast<CMyFavourLinkRecordset*>(set);
      while (!linkSet->IsEOF()) {
        // The first link opens the condition and later ones are joined with "or". Two links A and
        // B give " stationsn=A   or stationsn=B ", with A and B written as text literals.
        condition += CString(links == 0 ? " stationsn=" : "  or stationsn=") +
                     AfxDaoTextLiteral(linkSet->GetStationSN()) + " ";
        ++links;
        linkSet->MoveNext();
      }
      linkSet->Close();
      // The recordset belongs to the caller here, so it is closed and then deleted. The station
      // set below is treated the same way.
      delete linkSet;
    }
  }

  CMenu popup;
  popup.CreatePopupMenu();
  popup.AppendMenu(MF_STRING | MF_DISABLED, 0, kFavouritesTitle);
  popup.AppendMenu(MF_SEPARATOR);
  std::vector<CMenu*> submenus;
  // Besides showing the hint, this keeps an empty pair of brackets out of the statement. Links
  // were counted only if db was there, so db is not null in the else branch.
  if (links == 0) {
    popup.AppendMenu(MF_STRING | MF_DISABLED, 0, kNoFavourites);
  } else if (CDaoRecordset* set = db->OpenRecordset(DBT_STATION, CString("select * from station where ( ") +
                                                                     condition + " )" + " and ( isdeleted=FALSE ) ")) {
    auto* stations = static_cast<CStationRecordset*>(set);
    // Stations marked as deleted are left out by the query, so i counts the stations found and can
    // differ from the number of links.
    for (UINT i = 0; !stations->IsEOF(); ++i, stations->MoveNext()) {
      auto* sub = new CMenu;
      sub->CreatePopupMenu();
      sub->AppendMenu(MF_STRING, kFavouriteFirstCommand + 2 * i, kWatchNow);
      sub->AppendMenu(MF_STRING, kFavouriteFirstCommand + 2 * i + 1, kRemoveFavourite);
      // Added once per submenu, in the same pass, so entry i belongs to commands 2i + 3 and 2i +
      // 4.
      m_favouriteSNs.push_back(stations->GetStationSN());
      popup.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub->GetSafeHmenu()), stations->GetStationName());
      // The wrappers are kept until the menu has closed, because the popup uses their menu handles
      // while it is tracked.
      submenus.push_back(sub);
    }
    stations->Close();
    delete stations;
  }

  CPoint pt;
  ::GetCursorPos(&pt);
  const int chosen = popup.TrackPopupMenu(TPM_RETURNCMD, pt.x, pt.y, this);
  popup.DestroyMenu();
  for (CMenu* sub : submenus) {
    // The popup took its submenus down with it; only the wrappers go here.
    sub->Detach();
    delete sub;
  }
  // A dismissed menu returns 0, which is below the first command, so nothing happens.
  if (chosen < (int)kFavouriteFirstCommand) return;
  // Undoes the numbering. Command 5 gives k = 3, which is odd, so index 3 / 2 = 1 and the station
  // is played. Command 6 gives k = 4, so index 4 / 2 - 1 = 1 and the same station is removed.
  const int k = chosen - 2;
  const size_t index = (size_t)(k % 2 != 0 ? k / 2 : k / 2 - 1);
  if (index >= m_favouriteSNs.size()) return;
  CString sn = m_favouriteSNs[index];
  if (k % 2 != 0) {
    PlayStation(sn);
  } else if (StationPage()) {
    StationPage()->RemoveFromFavourites(sn);
  }
}

// Offers full screen plus the one size change that fits the present layout. The title line is
// greyed, so it cannot be chosen.
void CPlayerControlViewer::ShowDisplayModeMenu() {
  CPlayerScreenViewer* screen = Screen();
  const BOOL compact = m_pFrame && m_pFrame->m_bCompact;
  CMenu popup;
  popup.CreatePopupMenu();
  popup.AppendMenu(MF_STRING | MF_GRAYED, DISPLAY_MENU_TITLE, LoadText(IDS_DISPLAY_MENU_TITLE));
  popup.AppendMenu(MF_SEPARATOR);
  popup.AppendMenu(MF_STRING, DISPLAY_MENU_FULL_SCREEN, LoadText(IDS_DISPLAY_MENU_FULL_SCREEN));
  if (compact) {
    popup.AppendMenu(MF_STRING, DISPLAY_MENU_NORMAL, LoadText(IDS_DISPLAY_MENU_NORMAL));
  } else {
    const int shown = screen ? screen->GetShownKind() : PLAYER_HOME;
    // The mini size is open to Windows Media and RealPlayer, and just while that host is both in
    // view and playing. For anything else the line is greyed.
    const BOOL mini = screen && ((shown == PLAYER_WMP && screen->IsPlaying(PLAYER_WMP)) ||
                                 (shown == PLAYER_REAL && screen->IsPlaying(PLAYER_REAL)));
    popup.AppendMenu(MF_STRING | (mini ? 0 : MF_GRAYED), DISPLAY_MENU_MINI, LoadText(IDS_DISPLAY_MENU_MINI));
  }
  CPoint pt;
  ::GetCursorPos(&pt);
  const int chosen = popup.TrackPopupMenu(TPM_RETURNCMD, pt.x, pt.y, this);
  popup.DestroyMenu();
  switch (chosen) {
    case DISPLAY_MENU_FULL_SCREEN:
      // The Flash host has a full screen of its own; the page host has none.
      if (m_nPlayerKind == PLAYER_FLASH) {
        ToggleScreenFlashFullScreen();
      } else if (m_nPlayerKind != PLAYER_HTML) {
        SetScreenFullScreen(m_nPlayerKind);
      }
      break;
    case DISPLAY_MENU_NORMAL:
      if (m_pFrame) m_pFrame->SetDisplayMode(DISPLAY_MODE_NORMAL);
      break;
    case DISPLAY_MENU_MINI:
      if (m_pFrame) m_pFrame->SetDisplayMode(DISPLAY_MODE_COMPACT);
      break;
    default:
      break;
  }
}

// ---- Volume ----

// The poll runs only while the slider can move (pressed, dragged, keyed or set by code) and stops
// once the position it reads is the one shown, so an idle bar never wakes.
void CPlayerControlViewer::StartVolumePoll() {
  // The flag prevents a second SetTimer while the poll runs. It takes the result of SetTimer, so
  // after a failed start the next slider move tries again.
  if (m_bVolumePolling || !GetSafeHwnd()) return;
  m_bVolumePolling = SetTimer(IDT_VOLUME_POLL, kVolumePollMs, nullptr) != 0;
}

// The message serves as a wake-up; its parameters are ignored and the poll reads the position
// itself.
LRESULT CPlayerControlViewer::OnSliderMoving(WPARAM, LPARAM) {
  StartVolumePoll();
  return 0;
}

void CPlayerControlViewer::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != IDT_VOLUME_POLL) {
    CSkinableDialog::OnTimer(nIDEvent);
    return;
  }
  if (!m_sliderVolume.GetSafeHwnd()) return;
  m_nLastPolledPos = (int)m_sliderVolume.SendMessage(TBM_GETPOS);
  if (m_nLastPolledPos == m_nShownVolume) {
    // While the slider holds the mouse capture the user is still dragging, so the timer stays even
    // though the values agree. After release, the next tick with equal values ends it.
    if (::GetCapture() != m_sliderVolume.GetSafeHwnd()) {
      KillTimer(IDT_VOLUME_POLL);
      m_bVolumePolling = FALSE;
    }
    return;
  }
  // Suppose the slider goes from 50 to 63. This tick sends 63 to the player and stores it as
  // shown, and the next one finds 63 on both sides and may stop.
  SetScreenVolume(m_nPlayerKind, m_nLastPolledPos);
  SetVolumeLabel(m_nLastPolledPos);
}

void CPlayerControlViewer::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // Moving the slider counts as wanting sound, so the mute is lifted before the new volume is set.
  if (m_bMuted) {
    Show(m_btnUnmute, FALSE);
    Show(m_btnMute, TRUE);
    m_bMuted = FALSE;
    MuteOnScreen(m_nPlayerKind, FALSE);
  }
  // A trackbar sends a position just with its thumb messages and 0 with the others. A 0 is
  // therefore not taken as a volume here, and the poll handles those moves.
  if ((int)nPos > 0) {
    SetScreenVolume(m_nPlayerKind, (int)nPos);
    // Shows what the player reports back, which may differ from the number asked for.
    SetVolumeLabel(GetScreenVolume(m_nPlayerKind));
  }
  CSkinableDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CPlayerControlViewer::OnDestroy() {
  CSkinableDialog::OnDestroy();
  KillTimer(IDT_VOLUME_POLL);
  // Cleared with the timer, so StartVolumePoll is not blocked if the window is made again.
  m_bVolumePolling = FALSE;
}

// ---- The play request ----

int CPlayerControlViewer::GetPlayerKind(CString strPlayerTypeSN) {
  // Codes are compared without regard to case, and an empty or unknown one ends at RealPlayer.
  // PLAYER_HTML_INFO and PLAYER_QUICKTIME do not come out of this method, so PlayStation does not
  // start them.
  if (strPlayerTypeSN.CompareNoCase(PLAYER_TYPE_REAL) == 0) return PLAYER_REAL;
  if (strPlayerTypeSN.CompareNoCase(PLAYER_TYPE_WMP) == 0) return PLAYER_WMP;
  if (strPlayerTypeSN.CompareNoCase(PLAYER_TYPE_FLASH) == 0) return PLAYER_FLASH;
  if (strPlayerTypeSN.CompareNoCase(PLAYER_TYPE_HTML) == 0) return PLAYER_HTML;
  return PLAYER_REAL;
}

BOOL CPlayerControlViewer::IsStreamURL(CString strURL) {
  static const char* const kSchemes[] = {"mms://", "http://", "rtsp://", "mmst://", "rtspu://", "https://"};
  for (const char* scheme : kSchemes)
    if (StartsWithNoCase(strURL, scheme)) return TRUE;
  return FALSE;
}

// Looks at the second and third characters, so "C:\a.wmv" is local but "C:/a.wmv" is not. A
// network path starting with two backslashes does not match either.
BOOL CPlayerControlViewer::IsLocalPath(CString strURL) {
  // A drive path ("C:\..."), and an absolute path of this system.
  if (strURL.GetLength() >= 3 && strURL.Mid(1, 2) == ":\\") return TRUE;
  return strURL.GetLength() >= 1 && strURL[0] == '/';
}

// Without settings the answer is 0, the same as CONTROL_STEPS_NONE, so the guard behaves as on a
// first run. The matching setters then store nothing.
int CPlayerControlViewer::GetWmpControlSteps() { return Settings() ? Settings()->wmp_control_steps : 0; }
int CPlayerControlViewer::GetRmControlSteps() { return Settings() ? Settings()->rm_control_steps : 0; }
void CPlayerControlViewer::SetWmpControlSteps(int nCode) {
  if (Settings()) Settings()->SetWmpControlSteps(nCode);
}
void CPlayerControlViewer::SetRmControlSteps(int nCode) {
  if (Settings()) Settings()->SetRmControlSteps(nCode);
}

// These five lookups follow the chain from m_pFrame on each call and keep nothing. A null link
// makes everything behind it null, which is why callers test the result.
CPlayerScreenViewer* CPlayerControlViewer::Screen() const { return m_pFrame ? m_pFrame->m_pPlayerScreen : nullptr; }
CMainDialog* CPlayerControlViewer::Owner() const { return m_pFrame ? m_pFrame->m_pOwner : nullptr; }
CAppSettings* CPlayerControlViewer::Settings() const { return Owner() ? Owner()->m_pSettings : nullptr; }
CClientDBManager* CPlayerControlViewer::DBManager() const { return Owner() ? Owner()->m_pDBManager : nullptr; }
CStationListPage* CPlayerControlViewer::StationPage() const { return m_pFrame ? m_pFrame->m_pStationPage : nullptr; }

BOOL CPlayerControlViewer::ShowMessage(const CString& strText) { return ShowMessageStyled(strText, 0); }

// Callers use the answer as yes or no. Without a main dialog the box is opened here, and TRUE
// means it was closed with OK.
BOOL CPlayerControlViewer::ShowMessageStyled(const CString& strText, int nStyle) {
  if (Owner()) return Owner()->ShowMessageStyled(this, strText, nStyle);
  CQuovantaMessageDlg box(this, strText, 0, 0, nStyle);
  return box.DoModal() == IDOK;
}

BOOL CPlayerControlViewer::IsScreenHostCreated(int nKind) { return Screen() && Screen()->IsHostCreated(nKind); }

// Makes a host for Windows Media, RealPlayer or Flash and answers FALSE for any other kind.
// PlayStation does not ask for the web page host here.
BOOL CPlayerControlViewer::CreateScreenHost(int nKind) {
  CPlayerScreenViewer* screen = Screen();
  if (!screen) return FALSE;
  if (nKind == PLAYER_WMP) return screen->CreateWMPHost();
  if (nKind == PLAYER_REAL) return screen->CreateRealHost();
  if (nKind == PLAYER_FLASH) return screen->CreateFlashHost();
  return FALSE;
}

void CPlayerControlViewer::PlayOnScreen(int nKind, CString strURL, int nLocal, CString strName, CString strSN,
                                        int nStatus) {
  if (Screen()) Screen()->Play(-1, nKind, strURL, nLocal, strName, strSN, nStatus);
}

// Like the other screen helpers, this does nothing while there is no player screen, so commands
// stay usable before the screen exists.
void CPlayerControlViewer::StopOnScreen(int nKind) {
  if (Screen()) Screen()->StopMedia(nKind);
}

void CPlayerControlViewer::ResumeOnScreen(int nKind) {
  if (Screen()) Screen()->PlayMedia(nKind);
}

void CPlayerControlViewer::MuteOnScreen(int nKind, BOOL bMute) {
  if (Screen()) Screen()->SetMute(nKind, bMute);
}

void CPlayerControlViewer::SetScreenVolume(int nKind, int nVolume) {
  if (Screen()) Screen()->SetVolume(nKind, nVolume);
}

int CPlayerControlViewer::GetScreenVolume(int nKind) { return Screen() ? Screen()->GetVolume(nKind) : 0; }

void CPlayerControlViewer::SetScreenFullScreen(int nKind) {
  if (Screen()) Screen()->SetFullScreen(nKind, TRUE);
}

void CPlayerControlViewer::ToggleScreenFlashFullScreen() {
  if (Screen()) Screen()->ToggleFlashFullScreen(TRUE);
}

void CPlayerControlViewer::SelectTab(UINT nCommand) {
  if (m_pFrame) m_pFrame->SelectTab(nCommand);
}

// Works in stages: read the station, check its address, ask before replacing a running stream,
// stop, prepare the host, start. The refusals up to the question leave current playback alone.
// From the stop on, the old stream is gone even if the new host cannot be made.
BOOL CPlayerControlViewer::PlayStation(CString strStationSN) {
  CClientDBManager* db = DBManager();
  CDaoRecordset* set = db ? db->OpenRecordset(DBT_STATION, CString("select * from station where stationsn=") +
                                                               AfxDaoTextLiteral(strStationSN))
                          : nullptr;
  // Covers both a missing database and a query that could not be opened.
  if (!set) {
    ShowMessage(MsgChannelNotFound());
    return FALSE;
  }
  auto* station = static_cast<CStationRecordset*>(set);
  // The set has to be released on each way out from here on, so the early returns below call this
  // first.
  auto closeSet = [&] {
    station->Close();
    delete station;
  };
  if (station->IsEOF()) {
    ShowArrowCursor();
    ShowMessage(MsgStationNotInDatabase());
    closeSet();
    return FALSE;
  }
  // A DAO recordset counts the records visited so far, so it is moved to the end before the count
  // is read. With one record the cursor is then still on it. With several, the user is told and
  // the first one is used.
  station->MoveLast();
  if (station->GetRecordCount() != 1) {
    ShowMessage(MsgMultipleStationRecords());
    station->MoveFirst();
  }
  if (!IsLocalPath(station->GetPlayStreamURL()) && !IsStreamURL(station->GetPlayStreamURL())) {
    ShowArrowCursor();
    ShowMessage(MsgInvalidUrl());
    closeSet();
    return FALSE;
  }
  // The values are copied out here because closeSet deletes the recordset, and the rest of the
  // method needs them.
  const CString name = station->GetStationName();
  const CString url = station->GetPlayStreamURL();
  const int kind = GetPlayerKind(station->GetPlayerTypeSN());
  const int local = IsLocalPath(url) ? 1 : 0;
  const int status = (int)station->GetQualityRank();
  closeSet();

  // Everything that can refuse the request without touching what plays comes before the stop:
  // a missing file, the same station still playing (it only comes to the front) and the
  // question before a stream that still plays is replaced.
  if (local && !FileExists(url)) {
    ShowMessage(MsgLocalFileMissing(url));
    return FALSE;
  }
  CPlayerScreenViewer* screen = Screen();
  // The last SN survives a stop, so a match alone is not enough and the host must also be playing.
  // In that case the station is not started again.
  if (screen && m_strLastSN.CompareNoCase(strStationSN) == 0 && screen->IsPlaying(m_nPlayerKind)) {
    if (screen->HasMedia(m_nPlayerKind)) {
      screen->ShowPlayer(m_nPlayerKind);
      SelectTab(IDC_TAB_PLAYER);
    }
    return TRUE;
  }
  // The conditions are tested in order, so the question appears just when something plays and
  // valueFourteen is not 0. Declining keeps the current stream.
  if (screen && screen->IsAnyPlaying() && Settings() && Settings()->valueFourteen != 0 &&
      !ShowMessageStyled(MsgStopCurrentStream(), kMessageStyleQuestion)) {
    ShowArrowCursor();
    return FALSE;
  }

  // The stop goes home, and the loading notice covers the home page at once: it is not shown
  // on the way.
  if (screen) screen->HoldHomePage(TRUE);
  // Sent, not posted: the whole stop, including the move to the home tab, happens while the home
  // page is held back. A posted message would be handled after the hold is released.
  SendMessage(WM_COMMAND, IDC_CTRL_STOP, 0);
  if (screen) {
    screen->HoldHomePage(FALSE);
    screen->ShowLoadingNotice(kLoadingPrefix + name, "", 0);
  }
  // The web page kind needs no preparation at this point, so it goes straight on to StartPlayback.
  // Flash is made without the stored step codes that guard the other two controls.
  BOOL prepared = TRUE;
  if (kind == PLAYER_FLASH) {
    if (!IsScreenHostCreated(PLAYER_FLASH) && !CreateScreenHost(PLAYER_FLASH)) {
      ShowMessage(LoadText(IDS_FLASH_CREATION_FAILED));
      prepared = FALSE;
    }
  } else if (kind == PLAYER_WMP || kind == PLAYER_REAL) {
    prepared = GuardControlCreation(kind);
  }
  if (!prepared) {
    // The loading notice goes with the request that failed.
    if (screen && screen->GetShownKind() == PLAYER_LOADING) screen->ShowPlayer(PLAYER_HOME);
    return FALSE;
  }
  return StartPlayback(strStationSN, name, url, kind, local, "", "", status) != 0;
}

// Uses a step code stored in the settings to notice an earlier attempt that did not finish,
// perhaps in a previous run, and asks before trying again. TRUE means the host can be used. On
// FALSE the user has been taken to the refusal tab.
BOOL CPlayerControlViewer::GuardControlCreation(int nKind) {
  const BOOL wmp = nKind == PLAYER_WMP;
  const GuardTexts texts = TextsOf(nKind);
  auto setSteps = [&](int nCode) {
    if (wmp) {
      SetWmpControlSteps(nCode);
    } else {
      SetRmControlSteps(nCode);
    }
  };
  // Read once before anything below writes, because the later steps overwrite the stored code and
  // the second question still needs the old one.
  const int s = wmp ? GetWmpControlSteps() : GetRmControlSteps();
  if (s == CONTROL_STEPS_CREATED) return TRUE;
  // Codes 1 to 3 mean that detection was under way when the last attempt ended. Refusing writes
  // nothing, so the same question comes up at the next request.
  if (s >= CONTROL_STEPS_DETECT_FIRST && s <= CONTROL_STEPS_DETECT_LAST &&
      !ShowMessage(Question(texts.nDetectionFirst, s, IDS_DETECT_AGAIN_QUESTION))) {
    SelectTab(texts.nRefusalTab);
    return FALSE;
  }
  CMainDialog* owner = Owner();
  // A missing main dialog counts as a failed registration. The code stored for it, 40, matches
  // neither question, so the next request registers again without asking.
  if (!owner || !(wmp ? owner->ReregisterWMPControl() : owner->ReregisterRealControl())) {
    setSteps(CONTROL_STEPS_UNUSABLE);
    SelectTab(texts.nRefusalTab);
    return FALSE;
  }
  setSteps(CONTROL_STEPS_USABLE);
  if ((s == CONTROL_STEPS_CREATE_PREPARE || s == CONTROL_STEPS_CREATE_WINDOW) &&
      !ShowMessage(Question(texts.nCreationFirst, s, IDS_CREATE_AGAIN_QUESTION))) {
    // Puts the old code back over the one written a few lines above. Without this, the refusal
    // would be forgotten and the next request would try the creation without a question.
    setSteps(s);
    SelectTab(texts.nRefusalTab);
    return FALSE;
  }
  if (IsScreenHostCreated(nKind)) return TRUE;
  if (CreateScreenHost(nKind)) {
    // This code makes later calls return at the top, without registration or questions.
    setSteps(CONTROL_STEPS_CREATED);
    return TRUE;
  }
  setSteps(CONTROL_STEPS_CREATE_FAILED);
  ShowMessage(wmp ? MsgWindowsMediaInitFailed() : MsgRealMediaInitFailed());
  int style = kUpgradeStyleReal;
  // The upgrade box has three styles here: 3 for RealPlayer, and 1 or 2 for Windows Media. A
  // valueSixteen of 2, 3, 4, 5 or 9 gives style 1; other values, including the 0 used without
  // settings, give style 2. Windows Media switches tabs before the box opens, RealPlayer after it
  // closes.
  if (wmp) {
    const int os = Settings() ? Settings()->valueSixteen : 0;
    style = (os == 2 || os == 3 || os == 4 || os == 5 || os == 9) ? 1 : 2;
    SelectTab(texts.nRefusalTab);
  }
  CQuovantaMessageDlg upgrade(this, "", 0, 0, style);
  upgrade.DoModal();
  if (!wmp) SelectTab(texts.nRefusalTab);
  return FALSE;
}

// Expects the previous host to be stopped and the new one to be prepared. It hands the station to
// the player screen, then brings buttons, volume and tab in line with it. The two unused strings
// have no effect.
int CPlayerControlViewer::StartPlayback(CString strSN, CString strName, CString strURL, int nKind, int nLocal,
                                        CString strUnused1, CString strUnused2, int nStatus) {
  // From here on, stop, mute and volume go to the new host. OnStop works with this same field, so
  // changing it before the old host was stopped would leave that host running.
  m_nPlayerKind = nKind;
  m_strLastSN = strSN;
  m_strLastURL = strURL;
  m_strLastName = strName;
  if (StationPage()) StationPage()->SetNowPlayingSN(CString(strSN));
  CPlayerScreenViewer* screen = Screen();
  PlayOnScreen(nKind, strURL, nLocal, strName, strSN, nStatus);

  // The reverse of the idle state set by ResetTransportButtons: stop takes over the place it
  // shares with play.
  Enable(m_btnPlay, FALSE);
  Show(m_btnPlay, FALSE);
  Enable(m_btnStop, TRUE);
  Show(m_btnStop, TRUE);
  Enable(m_btnFavourites, TRUE);
  // Windows Media and RealPlayer are not named here, so for them the display mode button stays as
  // the stop left it until EnableDisplayModeButton is called.
  if (nKind == PLAYER_FLASH) {
    Enable(m_btnDisplayMode, TRUE);
  } else if (nKind == PLAYER_HTML) {
    if (screen) screen->ShowPlayer(PLAYER_HTML);
    Enable(m_btnDisplayMode, FALSE);
  }

  // Reads the slider itself, so a move the poll has not yet picked up still counts. Without a
  // slider window the last shown volume is used.
  const int pos = m_sliderVolume.GetSafeHwnd() ? m_sliderVolume.GetPos() : m_nShownVolume;
  if (m_bMuted) {
    MuteOnScreen(nKind, TRUE);
    // The player gets the slider's volume all the same: unmuting plays at the volume shown.
    SetScreenVolume(nKind, pos);
    Enable(m_btnUnmute, TRUE);
    Enable(m_btnMute, FALSE);
  } else {
    // The mute state is sent in both cases, so the new host does not depend on whatever state it
    // had before.
    MuteOnScreen(nKind, FALSE);
    SetScreenVolume(nKind, pos);
    SetVolumeLabel(pos);
    Enable(m_btnUnmute, FALSE);
    Enable(m_btnMute, TRUE);
  }
  SelectTab(IDC_TAB_PLAYER);
  ShowArrowCursor();
  return 0;
}
