/*
 * Builds and runs the program's main frame: title buttons, control bar, a row of tabs with the
 * player, station and game pages, and the search box. OnInitDialog creates the parts, and AddPage
 * enters each page with its tab and positions in four maps that the moving and hiding methods walk
 * through. Clicks, and tab changes made from code through SelectTab, arrive in OnCommand, which
 * calls the handler for the control. m_nCurrentPage, m_nLastListPage and m_nDisplayMode carry the
 * state between these handlers. At start-up the frame stays hidden until OnStartupComplete, and
 * work that should follow the first visible paint is posted from OnPaint.
 */
#include "shell/TabPagesViewer.h"

#include <algorithm>

#include "foundation/AppSettings.h"
#include "foundation/Constants.h"
#include "foundation/FreeHelpers.h"
#include "foundation/RegistryKey.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "resource.h"
#include "shell/GameListPage.h"
#include "shell/MainDialog.h"
#include "shell/SearchArea.h"
#include "shell/StationListPage.h"
#include "shell/TrayIconWnd.h"
#include "skin/PopupDlg.h"
#include "skin/SkinBitmap.h"
#include "skin/UxThemeHelper.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/Process.h"
#include "system/Shell.h"
#include "system/Tick.h"
#include "ui/Cursor.h"
#include "ui/FileDialog.h"
#include "ui/Menu.h"
#include "ui/MessageBox.h"
#include "web/HtmlView.h"

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr int kFrameWidth = 1000;
constexpr int kFrameHeight = 600;
constexpr int kTitleButtonY = 5;
// The second value of each pair is for the compact layout. All three buttons move left by the same
// 510 pixels, for example 955 to 445, so they keep their distances.
constexpr int kMinimiseX = 955, kMinimiseCompactX = 445;
constexpr int kExitX = 973, kExitCompactX = 463;
constexpr int kMenuX = 937, kMenuCompactX = 427;
constexpr int kTitleButtonWidth = 25, kTitleButtonHeight = 19;
constexpr int kTabY = 26;
constexpr int kRadioX = 561;
constexpr int kPromotionX = 683;
// The row advances in steps of 122, the width of the Home button: 195, 317, 439, then kRadioX at
// 561 and kPromotionX at 683. A change to one value leaves a gap or an overlap unless the others
// follow.
constexpr int kPlayerTabX = 195, kStationTabX = 317, kGameTabX = 439;
constexpr int kHomeWidth = 122, kHomeHeight = 99;
// The pages start where the tab row ends: 26 + 99 = 125. With a height of 429 the player screen
// ends at 554, one pixel above the control bar at 555.
constexpr int kPageX = 4, kPageY = 125;
constexpr int kScreenWidth = 991, kScreenHeight = 429;
constexpr int kControlBarX = 4, kControlBarY = 555;
// These are offsets from the frame's corner, added to screen coordinates in ShowSearchArea. 524 +
// 31 = 555, so the box ends at the height where the control bar begins.
constexpr int kSearchOffsetX = 307, kSearchOffsetY = 524;
constexpr int kSearchWidth = 369, kSearchHeight = 31;
constexpr int kSearchBoxValue = 300;
// The database's progress: its line above its bar, in the middle of the page area.
constexpr int kProgressTextWidth = 600, kProgressTextHeight = 40, kProgressBarWidth = 400, kProgressBarHeight = 14;
constexpr COLORREF kProgressTextColour = RGB(255, 255, 255), kProgressBarColour = RGB(0x3a, 0x8e, 0xe6);
// Where a tab button is pressed from code.
constexpr UINT kClickFlags = 1;
constexpr int kClickX = 12, kClickY = 12;

constexpr char kRadioPlayerBeside[] = "\\Sonavelle\\Sonavelle.exe";
constexpr char kRadioPlayerTitle[] = "Locate Sonavelle Executable";
constexpr char kRadioPlayerFilter[] = "Sonavelle Executable(Sonavelle.exe)|Sonavelle.exe||";
constexpr char kSiblingProductKey[] = "Software\\Tessmark\\Fennmoor";

void SetTip(CSkinButton& button, const CString& text) {
  if (button.GetSafeHwnd()) button.SetToolTipText(&text, TRUE);
}

// Like the helpers around it, this passes over a null pointer or a control without a window. Pages
// and bars that could not be created are null, and callers rely on this instead of checking each
// time.
void Show(CWnd* pWnd, int nCmdShow) {
  if (pWnd && pWnd->GetSafeHwnd()) pWnd->ShowWindow(nCmdShow);
}

void Enable(CWnd* pWnd, BOOL bEnable) {
  if (pWnd && pWnd->GetSafeHwnd()) pWnd->EnableWindow(bEnable);
}

// Changes the position but neither the size nor the stacking order. Visibility changes too when
// the caller adds SWP_SHOWWINDOW.
void MoveTo(CWnd* pWnd, int x, int y, UINT nExtraFlags) {
  if (pWnd && pWnd->GetSafeHwnd()) pWnd->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | nExtraFlags);
}

void Check(CSkinCheckButton* pTab, BOOL bCheck) {
  if (pTab && pTab->GetSafeHwnd()) pTab->SetCheck(bCheck);
}

// The window is destroyed while the object is still whole, so handlers of the derived class can
// still run for it. A window that is already gone is skipped and just the object is deleted.
void DestroyAndDelete(CWnd*& pWnd) {
  if (!pWnd) return;
  if (pWnd->GetSafeHwnd()) pWnd->DestroyWindow();
  delete pWnd;
  pWnd = nullptr;
}

// A reference to a derived pointer cannot bind to CWnd*&, so a copy is passed and the caller's own
// pointer is cleared separately.
template <class T>
void DestroyAndDeleteAs(T*& p) {
  CWnd* w = p;
  DestroyAndDelete(w);
  p = nullptr;
}

// The folder the program's folder lies in, without a separator at its end.
CString ProgramParentFolder() {
  CString folder = GetModuleFolder();
  while (!folder.IsEmpty() && (folder.Right(1) == "/" || folder.Right(1) == "\\"))
    folder = folder.Left(folder.GetLength() - 1);
  // For example, "C:\Apps\Main\" first loses its last separator and is then cut to "C:\Apps". A
  // path with no separator left, such as "C:", gives an empty string.
  int cut = std::max(folder.ReverseFind('/'), folder.ReverseFind('\\'));
  return cut < 0 ? CString() : folder.Left(cut);
}

BOOL IsExistingFile(const CString& path) {
  if (path.IsEmpty() || !FileExists(path)) return FALSE;
  // FileExists alone does not settle it: a folder with the right name is turned down here by its
  // attributes.
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Compares the last three characters in either case, so "EXE" passes as well.
BOOL EndsInExe(const CString& path) { return path.GetLength() >= 3 && path.Right(3).CompareNoCase("exe") == 0; }

// The radio player is a program of its own: started directly, without arguments and without a
// shell, and only when it is an existing file.
BOOL StartProgram(const CString& path) {
  if (!IsExistingFile(path)) return FALSE;
  return StartProgramFile(path);
}

void OpenWithShell(const CString& target) { ShellExecuteA(nullptr, "open", target, "", nullptr, SW_SHOWNORMAL); }

}  // namespace

BEGIN_MESSAGE_MAP(CTabPagesViewer, CSkinableDialog)
  ON_WM_DESTROY()
  ON_WM_SETFOCUS()
  ON_MESSAGE(WM_HELP, OnHelp)
  ON_MESSAGE(WM_STARTUP_COMPLETE, OnStartupComplete)
  ON_WM_PAINT()
  ON_MESSAGE(WM_RELEASE_PAGE_VIEWS, OnReleasePageViews)
  ON_MESSAGE(WM_FILL_COUNTRY_LIST, OnFillCountryList)
  ON_MESSAGE(WM_SHOW_LOADING_NOTICE, OnShowLoadingNotice)
  ON_MESSAGE(WM_SHOW_PLAYER_TAB, OnShowPlayerTab)
END_MESSAGE_MAP()

CTabPagesViewer::CTabPagesViewer(CMainDialog* pOwner, int nDisplayMode)
    : CSkinableDialog(IDD_TAB_PAGES, pOwner),
      m_pOwner(pOwner),
      m_nDisplayMode(nDisplayMode),
      m_nCurrentPage(FRAME_PAGE_NONE),
      m_bPlayerPage(FALSE),
      m_bCompact(FALSE),
      m_pControlBar(nullptr),
      m_pPlayerTab(nullptr),
      m_pHomeButton(nullptr),
      m_pPlayerScreen(nullptr),
      m_pStationTab(nullptr),
      m_pStationPage(nullptr),
      m_pGameTab(nullptr),
      m_pGamePage(nullptr),
      m_nLastListPage(0),
      m_pSearchArea(nullptr),
      m_nPageCount(0),
      m_mapPages(10),
      m_mapPagePositions(10),
      m_mapTabButtons(10),
      m_mapButtonPositions(10) {
  // The number of buckets is set while the maps are still empty; a CMap does not rearrange its
  // table once it holds entries.
  m_mapPages.InitHashTable(17);
  m_mapPagePositions.InitHashTable(17);
  m_mapTabButtons.InitHashTable(17);
  m_mapButtonPositions.InitHashTable(17);
}

// The maps hold the same page and tab pointers but do not own them, so each object is deleted
// once, through its member. Parts that were dropped after a failed Create are null and are
// skipped.
CTabPagesViewer::~CTabPagesViewer() {
  DestroyAndDeleteAs(m_pControlBar);
  DestroyAndDeleteAs(m_pPlayerTab);
  DestroyAndDeleteAs(m_pPlayerScreen);
  DestroyAndDeleteAs(m_pStationTab);
  DestroyAndDeleteAs(m_pStationPage);
  DestroyAndDeleteAs(m_pGameTab);
  DestroyAndDeleteAs(m_pGamePage);
  DestroyAndDeleteAs(m_pHomeButton);
  // The search box's window went with its owner.
  DestroyAndDeleteAs(m_pSearchArea);
}

BOOL CTabPagesViewer::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  return CSkinableDialog::Create(nIDTemplate, pParentWnd);
}

BOOL CTabPagesViewer::OnInitDialog() {
  CUxThemeHelper::EnableDialogTexture(GetSafeHwnd());
  CSkinableDialog::OnInitDialog();
  // The frame stays off the screen while its parts are made; OnStartupComplete shows it.
  ShowWindow(SW_HIDE);
  CreateTitleButtons();
  CreateControlBar();
  InitTabPages();
  // The start-up applies the stored mode later.
  m_nDisplayMode = DISPLAY_MODE_NONE;
  return TRUE;
}

void CTabPagesViewer::CreateTitleButtons() {
  m_btnMinimise.CreateFromResources("", kButtonStyle, IDB_TITLE_MINIMISE, IDB_TITLE_MINIMISE_HOVER,
                                    IDB_TITLE_MINIMISE_PRESSED, IDB_TITLE_MINIMISE, SKIN_TRANSPARENT_COLOR, this,
                                    IDC_MINIMISE, SKIN_COLOR_TOLERANCE);
  m_btnExit.CreateFromResources("", kButtonStyle, IDB_TITLE_CLOSE, IDB_TITLE_CLOSE_HOVER, IDB_TITLE_CLOSE_PRESSED,
                                IDB_TITLE_CLOSE, SKIN_TRANSPARENT_COLOR, this, IDC_EXIT, SKIN_COLOR_TOLERANCE);
  m_btnMenu.CreateFromResources("", kButtonStyle, IDB_TITLE_MENU, IDB_TITLE_MENU_HOVER, IDB_TITLE_MENU_PRESSED,
                                IDB_TITLE_MENU, SKIN_TRANSPARENT_COLOR, this, IDC_MENU, SKIN_COLOR_TOLERANCE);
  PlaceTitleButtons(FALSE);
  SetTip(m_btnMinimise, LoadText(IDS_MINIMISE_TIP));
  SetTip(m_btnExit, LoadText(IDS_EXIT_TIP));
  SetTip(m_btnMenu, LoadText(IDS_MENU_TIP));

  m_btnRadioPlayer.CreateFromResources("", kButtonStyle, IDB_RADIO, IDB_RADIO_HOVER, IDB_RADIO_PRESSED, IDB_RADIO,
                                       SKIN_TRANSPARENT_COLOR, this, IDC_RADIO_PLAYER, SKIN_COLOR_TOLERANCE);
  MoveTo(&m_btnRadioPlayer, kRadioX, kTabY, SWP_SHOWWINDOW);
  SetTip(m_btnRadioPlayer, LoadText(IDS_RADIO_TIP));

  // The promotion button stands where the help button would when the sibling product is missing.
  BOOL promote = m_pOwner && m_pOwner->m_pSettings && m_pOwner->m_pSettings->OpenPromotion(FALSE);
  // Both branches fill the same m_btnPromotion, so the code that places or shows it need not know
  // which button it is. The command ID differs: IDC_PROMOTION leads to OnPromotion,
  // IDC_HELP_BUTTON to the settings' OpenPromotion(TRUE).
  if (promote) {
    m_btnPromotion.CreateFromResources("", kButtonStyle, IDB_PROMOTION, IDB_PROMOTION_HOVER, IDB_PROMOTION_PRESSED,
                                       IDB_PROMOTION, SKIN_TRANSPARENT_COLOR, this, IDC_PROMOTION,
                                       SKIN_COLOR_TOLERANCE);
    SetTip(m_btnPromotion, LoadText(IDS_PROMOTION_TIP));
  } else {
    m_btnPromotion.CreateFromResources("", kButtonStyle, IDB_HELP, IDB_HELP_HOVER, IDB_HELP, IDB_HELP,
                                       SKIN_TRANSPARENT_COLOR, this, IDC_HELP_BUTTON, SKIN_COLOR_TOLERANCE);
    SetTip(m_btnPromotion, LoadText(IDS_OPTION_ONLINE_HELP));
  }
  MoveTo(&m_btnPromotion, kPromotionX, kTabY, SWP_SHOWWINDOW);
}

void CTabPagesViewer::PlaceTitleButtons(BOOL bCompact) {
  MoveTo(&m_btnMinimise, bCompact ? kMinimiseCompactX : kMinimiseX, kTitleButtonY, SWP_SHOWWINDOW);
  MoveTo(&m_btnExit, bCompact ? kExitCompactX : kExitX, kTitleButtonY, SWP_SHOWWINDOW);
  MoveTo(&m_btnMenu, bCompact ? kMenuCompactX : kMenuX, kTitleButtonY, SWP_SHOWWINDOW);
}

// This and the next four functions return a new object that has no window yet. The creating method
// has to call Create, and has to delete the object and clear the member if that fails.
CPlayerControlViewer* CTabPagesViewer::NewControlBar() { return new CPlayerControlViewer(); }
CPlayerScreenViewer* CTabPagesViewer::NewPlayerScreen() { return new CPlayerScreenViewer(); }
CStationListPage* CTabPagesViewer::NewStationPage() { return new CStationListPage(); }
CGameListPage* CTabPagesViewer::NewGamePage() { return new CGameListPage(); }
CSearchArea* CTabPagesViewer::NewSearchArea(int nValue) { return new CSearchArea(this, nValue); }

// A bar that cannot be made is dropped, so no caller reaches a bar without a window.
void CTabPagesViewer::CreateControlBar() {
  m_pControlBar = NewControlBar();
  if (!m_pControlBar->Create(IDD_CONTROL_BAR, this)) {
    delete m_pControlBar;
    m_pControlBar = nullptr;
    return;
  }
  MoveTo(m_pControlBar, kControlBarX, kControlBarY, SWP_SHOWWINDOW);
}

void CTabPagesViewer::ShowFailure(UINT nTextID) {
  CString text = LoadText(nTextID);
  CString caption = LoadText(IDS_ALERT_CAPTION);
  ::MessageBox(GetSafeHwnd(), text, caption, MB_OK);
}

// Creates the tabs and pages, then registers the three pairs and places them. The control bar is
// made separately, before this runs. A failed page shows a message and the start-up goes on
// without it.
void CTabPagesViewer::InitTabPages() {
  m_pPlayerTab = new CSkinCheckButton();
  m_pPlayerTab->CreateCheckButton("Player", kButtonStyle, IDB_TAB_PLAYER, IDB_TAB_PLAYER_HOVER, IDB_TAB_PLAYER_CHECKED,
                                  IDB_TAB_PLAYER_CHECKED, IDB_TAB_PLAYER, SKIN_TRANSPARENT_COLOR, this,
                                  IDC_TAB_PLAYER);
  SetTip(*m_pPlayerTab, LoadText(IDS_PLAYER_TAB_TIP));
  Show(m_pPlayerTab, SW_HIDE);

  // A page that cannot be made is reported and dropped; every use checks for it.
  m_pPlayerScreen = NewPlayerScreen();
  if (!m_pPlayerScreen->Create(IDD_PLAYER_SCREEN, this)) {
    ShowFailure(IDS_PLAYER_SCREEN_FAILED);
    delete m_pPlayerScreen;
    m_pPlayerScreen = nullptr;
  } else {
    m_pPlayerScreen->MoveViewer(0, 0, kScreenWidth, kScreenHeight);
  }

  // The Home button is not registered with AddPage, because it has no page of its own. Methods
  // that walk the maps therefore miss it, and it has to be placed, shown and hidden by name.
  m_pHomeButton = new CSkinCheckButton();
  m_pHomeButton->CreateCheckButton("Home", kButtonStyle, IDB_TAB_HOME, IDB_TAB_HOME_HOVER, IDB_TAB_HOME_CHECKED,
                                   IDB_TAB_HOME_CHECKED, IDB_TAB_HOME, SKIN_TRANSPARENT_COLOR, this, IDC_TAB_HOME);
  SetTip(*m_pHomeButton, "Click to Show Homepage");
  Show(m_pHomeButton, SW_HIDE);
  Enable(m_pHomeButton, FALSE);

  m_pStationTab = new CSkinCheckButton();
  m_pStationTab->CreateCheckButton("Station", kButtonStyle, IDB_TAB_STATION, IDB_TAB_STATION_HOVER,
                                   IDB_TAB_STATION_CHECKED, IDB_TAB_STATION_CHECKED, IDB_TAB_STATION,
                                   SKIN_TRANSPARENT_COLOR, this, IDC_TAB_STATION);
  SetTip(*m_pStationTab, LoadText(IDS_STATION_TAB_TIP));
  m_pStationPage = NewStationPage();
  if (!m_pStationPage->Create(IDD_LIST_PAGE, this)) {
    ShowFailure(IDS_STATION_PAGE_FAILED);
    delete m_pStationPage;
    m_pStationPage = nullptr;
  }

  m_pGameTab = new CSkinCheckButton();
  m_pGameTab->CreateCheckButton("Game", kButtonStyle, IDB_TAB_GAME, IDB_TAB_GAME_HOVER, IDB_TAB_GAME_CHECKED,
                                IDB_TAB_GAME_CHECKED, IDB_TAB_GAME, SKIN_TRANSPARENT_COLOR, this, IDC_TAB_GAME);
  SetTip(*m_pGameTab, "Click to Show All Games");
  m_pGamePage = NewGamePage();
  if (!m_pGamePage->Create(IDD_LIST_PAGE, this)) {
    ShowFailure(IDS_STATION_PAGE_FAILED);
    delete m_pGamePage;
    m_pGamePage = nullptr;
  }

  m_pSearchArea = NewSearchArea(kSearchBoxValue);
  if (!m_pSearchArea->Create(IDD_SEARCH_AREA, this)) {
    ShowFailure(IDS_TAB_PAGES_FAILED);
    delete m_pSearchArea;
    m_pSearchArea = nullptr;
  } else {
    // Stays hidden until ShowSearchArea places it over the frame.
    m_pSearchArea->ShowWindow(SW_HIDE);
  }

  // A page that failed is registered all the same, as null. Its tab then still gets its place, and
  // the page helpers skip the null.
  AddPage(m_pPlayerScreen, kPageX, kPageY, m_pPlayerTab, kPlayerTabX, kTabY);
  AddPage(m_pStationPage, kPageX, kPageY, m_pStationTab, kStationTabX, kTabY);
  AddPage(m_pGamePage, kPageX, kPageY, m_pGameTab, kGameTabX, kTabY);
  MoveTabButtons();
  MovePages();
  // Home gets the position of the Player tab, as the two take turns in that place.
  if (m_pHomeButton->GetSafeHwnd())
    m_pHomeButton->SetWindowPos(nullptr, kPlayerTabX, kTabY, kHomeWidth, kHomeHeight, SWP_NOZORDER);
}

// The running count serves as the key, so the keys are 0, 1, 2 in the order of the calls. Loops
// over the maps depend on there being no gaps; the keys are not the FRAME_PAGE_ values held in
// m_nCurrentPage.
BOOL CTabPagesViewer::AddPage(CWnd* pPage, int nPageX, int nPageY, CSkinCheckButton* pTab, int nButtonX,
                              int nButtonY) {
  m_mapPages.SetAt(m_nPageCount, pPage);
  m_mapPagePositions.SetAt(m_nPageCount, CPoint(nPageX, nPageY));
  m_mapTabButtons.SetAt(m_nPageCount, pTab);
  m_mapButtonPositions.SetAt(m_nPageCount, CPoint(nButtonX, nButtonY));
  ++m_nPageCount;
  return TRUE;
}

// Lookup leaves the variable untouched when the key is unknown, so the null set beforehand is what
// the caller gets. The three getters that follow work the same way, the positions falling back to
// (0, 0).
CWnd* CTabPagesViewer::GetPageWindow(int nPage) const {
  CWnd* page = nullptr;
  m_mapPages.Lookup(nPage, page);
  return page;
}

CSkinCheckButton* CTabPagesViewer::GetTabButton(int nPage) const {
  CSkinCheckButton* tab = nullptr;
  m_mapTabButtons.Lookup(nPage, tab);
  return tab;
}

CPoint CTabPagesViewer::GetPagePosition(int nPage) const {
  CPoint pt(0, 0);
  m_mapPagePositions.Lookup(nPage, pt);
  return pt;
}

CPoint CTabPagesViewer::GetButtonPosition(int nPage) const {
  CPoint pt(0, 0);
  m_mapButtonPositions.Lookup(nPage, pt);
  return pt;
}

// Moving the tabs also makes them visible, which is how the normal mode brings back the row that
// HideTabRow took away.
void CTabPagesViewer::MoveTabButtons() {
  for (int i = 0; i < m_nPageCount; ++i) {
    CPoint pt = GetButtonPosition(i);
    MoveTo(GetTabButton(i), pt.x, pt.y, SWP_SHOWWINDOW);
  }
}

// No show flag is passed here, unlike for the tabs: a page that is hidden stays hidden when it is
// moved.
void CTabPagesViewer::MovePages() {
  for (int i = 0; i < m_nPageCount; ++i) {
    CPoint pt = GetPagePosition(i);
    MoveTo(GetPageWindow(i), pt.x, pt.y, 0);
  }
}

// Clears the check on all registered tabs, including the tab of pNext, so a caller that wants one
// checked has to check it afterwards, as OnListTab does.
void CTabPagesViewer::HideAllPages(CWnd* pNext) {
  for (int i = 0; i < m_nPageCount; ++i) {
    CSkinCheckButton* tab = GetTabButton(i);
    if (tab && tab->GetSafeHwnd()) {
      tab->SetCheck(FALSE);
      tab->ClearPressState();
    }
    // The page shown next stays up: hidden and shown again, it would be painted afresh.
    if (GetPageWindow(i) != pNext) Show(GetPageWindow(i), SW_HIDE);
  }
}

void CTabPagesViewer::HideTabRow() {
  for (int i = 0; i < m_nPageCount; ++i) Show(GetTabButton(i), SW_HIDE);
  Show(m_pHomeButton, SW_HIDE);
}

// Changes the skin, buttons and pages for the normal or the compact layout. Any other value, such
// as DISPLAY_MODE_NONE, is just stored.
void CTabPagesViewer::SetDisplayMode(int nMode) {
  if (nMode == DISPLAY_MODE_NORMAL) {
    SetSkinSized(kFrameWidth, kFrameHeight, IDB_FRAME_NORMAL, SKIN_TRANSPARENT_COLOR);
    m_bCompact = FALSE;
    PlaceTitleButtons(FALSE);
    MoveTabButtons();
    // The mode is stored before the Player tab runs, so the tab sees the layout it works in.
    m_nDisplayMode = nMode;
    SelectTab(IDC_TAB_PLAYER);
    if (m_pPlayerScreen) m_pPlayerScreen->SetCompactMode(FALSE);
    if (m_pControlBar) m_pControlBar->SetCompactMode(FALSE);
    Show(&m_btnRadioPlayer, SW_SHOW);
    Show(&m_btnPromotion, SW_SHOW);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  } else if (nMode == DISPLAY_MODE_COMPACT) {
    SetSkinSized(kFrameWidth, kFrameHeight, IDB_FRAME_COMPACT, SKIN_TRANSPARENT_COLOR);
    m_bCompact = TRUE;
    PlaceTitleButtons(TRUE);
    HideAllPages();
    HideTabRow();
    // HideAllPages has hidden the player screen along with the lists, so it is shown again here as
    // the one page of the compact layout.
    if (m_pPlayerScreen) {
      m_pPlayerScreen->SetCompactMode(TRUE);
      m_pPlayerScreen->ShowWindow(SW_SHOWNORMAL);
    }
    if (m_pControlBar) m_pControlBar->SetCompactMode(TRUE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  m_nDisplayMode = nMode;
}

// The command runs first and does the work; the simulated click then brings the button into its
// pressed state. Should the click send the command again for a list page, OnListTab returns early
// because that page is already current.
void CTabPagesViewer::SelectTab(UINT nCommand) {
  OnCommand(nCommand, 0);
  CSkinCheckButton* tab = nullptr;
  if (nCommand == IDC_TAB_PLAYER) tab = m_pPlayerTab;
  if (nCommand == IDC_TAB_STATION) tab = m_pStationTab;
  if (nCommand == IDC_TAB_GAME) tab = m_pGameTab;
  if (tab && tab->GetSafeHwnd()) tab->SimulateClick(kClickFlags, kClickX, kClickY);
}

// True when the kind of player the control bar has selected is playing; another kind playing in
// the background does not count. Without a control bar, anything that plays counts.
BOOL CTabPagesViewer::IsPlayerPlaying() const {
  if (!m_pPlayerScreen || !m_pPlayerScreen->IsAnyPlaying()) return FALSE;
  return !m_pControlBar || m_pPlayerScreen->IsPlaying(m_pControlBar->GetCurrentPlayerKind());
}

// The Player tab and the Home button share one place: exactly one of them is shown.
void CTabPagesViewer::ShowPlayerTabOrHome(BOOL bPlayerTab) {
  if (bPlayerTab) {
    Enable(m_pHomeButton, FALSE);
    Show(m_pHomeButton, SW_HIDE);
    Enable(m_pPlayerTab, TRUE);
    Show(m_pPlayerTab, SW_SHOWNORMAL);
  } else {
    Enable(m_pPlayerTab, FALSE);
    Show(m_pPlayerTab, SW_HIDE);
    Enable(m_pHomeButton, TRUE);
    Show(m_pHomeButton, SW_SHOWNORMAL);
  }
}

// Shows the player page and, while the selected kind plays, the right view in it. This is done
// anew on each call, as there is no early return for a page that is already current.
void CTabPagesViewer::OnPlayerTab() {
  m_bPlayerPage = TRUE;
  m_nCurrentPage = FRAME_PAGE_PLAYER;
  HideAllPages(m_pPlayerScreen);
  Check(m_pStationTab, FALSE);
  Check(m_pGameTab, FALSE);
  Show(m_pPlayerScreen, SW_SHOW);
  if (m_pPlayerScreen && m_pPlayerScreen->IsAnyPlaying()) {
    int kind = m_pControlBar ? m_pControlBar->GetCurrentPlayerKind() : 0;
    if (m_pPlayerScreen->IsPlaying(kind)) {
      // A player with media is brought to the front unless it is there already; one that plays
      // without media gets the information page instead.
      if (m_pPlayerScreen->HasMedia(kind)) {
        if (m_pPlayerScreen->GetShownKind() != kind) m_pPlayerScreen->ShowPlayer(kind);
      } else {
        m_pPlayerScreen->ShowInfoPage();
      }
    }
    // While something plays, Home can be clicked to leave the player's view for the start view.
    // With nothing playing it is shown but disabled.
    Enable(m_pHomeButton, TRUE);
  } else {
    Enable(m_pHomeButton, FALSE);
  }
  Show(m_pHomeButton, SW_SHOWNORMAL);
  Show(m_pPlayerTab, SW_HIDE);
  Enable(m_pPlayerTab, FALSE);
}

// Shared by the station and game tabs. nPage is the value kept in m_nCurrentPage, while nListPage
// is the 1 or 2 that GetCurrentPageSelection reads later.
void CTabPagesViewer::OnListTab(int nPage, CSkinCheckButton* pTab, CWnd* pPage, BOOL bRepaint, int nListPage) {
  m_bPlayerPage = FALSE;
  // A click on the tab of the page already shown ends here, so the page is not hidden, shown and
  // repainted again.
  if (m_nCurrentPage == nPage) return;
  m_nCurrentPage = nPage;
  HideAllPages(pPage);
  Check(pTab, TRUE);
  Show(pPage, SW_SHOW);
  if (bRepaint && pPage && pPage->GetSafeHwnd()) pPage->RedrawWindow();
  m_nLastListPage = nListPage;
  // From a list the user goes back to the running player through the Player tab, or to the start
  // view through Home when nothing plays.
  ShowPlayerTabOrHome(IsPlayerPlaying());
}

// Shows the start view, kind -1, in the player screen. Playback is not stopped here, so the Player
// tab takes Home's place while something plays and leads back to it.
void CTabPagesViewer::OnHome() {
  Check(m_pPlayerTab, FALSE);
  Check(m_pStationTab, FALSE);
  Check(m_pGameTab, FALSE);
  Enable(m_pHomeButton, FALSE);
  m_bPlayerPage = TRUE;
  BOOL playing = IsPlayerPlaying();
  // The page change is left out in one case: the player page is current, its start view is shown
  // and nothing plays. Then there is nothing to hide or show.
  if ((m_pPlayerScreen && m_pPlayerScreen->GetShownKind() != -1) || playing || m_nCurrentPage != FRAME_PAGE_PLAYER) {
    m_nCurrentPage = FRAME_PAGE_PLAYER;
    HideAllPages(m_pPlayerScreen);
    Show(m_pPlayerScreen, SW_SHOW);
  }
  if (m_pPlayerScreen) m_pPlayerScreen->ShowPlayer(-1);
  if (playing) {
    Show(m_pHomeButton, SW_HIDE);
    Enable(m_pPlayerTab, TRUE);
    Show(m_pPlayerTab, SW_SHOWNORMAL);
  } else {
    Show(m_pHomeButton, SW_SHOWNORMAL);
    Enable(m_pPlayerTab, FALSE);
    Show(m_pPlayerTab, SW_HIDE);
  }
}

void CTabPagesViewer::OnMinimise() {
  m_btnMinimise.ResetHover();
  // The calls with 1 and -1 must stay in balance, or the wait cursor remains.
  AfxDoWaitCursor(1);
  if (m_pOwner) m_pOwner->ShowMainWindow(FALSE, TRUE);
  AfxDoWaitCursor(-1);
}

void CTabPagesViewer::OnMenu() {
  m_btnMenu.ResetHover();
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.AppendMenu(MF_STRING, 1, LoadText(IDS_OPTION_ABOUT));
  menu.AppendMenu(MF_STRING, 2, LoadText(IDS_MENU_LIVE_UPDATE));
  menu.AppendMenu(MF_STRING, 3, LoadText(IDS_MENU_ONLINE_HELP));
  menu.AppendMenu(MF_STRING, 4, LoadText(IDS_MENU_WEBSITE));
  // Windows closes a popup menu on a click elsewhere only if its owner is the foreground window.
  SetForegroundWindow();
  POINT pt = {0, 0};
  ::GetCursorPos(&pt);
  // With TPM_RETURNCMD the chosen number is returned and no command message is sent, so the values
  // 1 to 4 do not pass through OnCommand. A menu closed without a choice returns 0 and falls to
  // the default case.
  int chosen = menu.TrackPopupMenu(TPM_RETURNCMD, pt.x, pt.y, this);
  menu.DestroyMenu();
  if (!m_pOwner) return;
  CAppSettings* settings = m_pOwner->m_pSettings;
  switch (chosen) {
    case 1:
      m_pOwner->ShowAbout();
      break;
    case 2:
      if (m_pOwner->m_pTrayIconWnd) m_pOwner->m_pTrayIconWnd->RunLiveUpdate();
      break;
    case 3:
      if (settings) settings->OpenHelpFile();
      break;
    case 4:
      if (settings) settings->OpenBT008Url();
      break;
    default:
      break;
  }
}

// Hidden first, playback stopped, the tray icon gone, then the program ends.
void CTabPagesViewer::OnExit() {
  ShowWindow(SW_HIDE);
  AfxDoWaitCursor(1);
  if (m_pControlBar) m_pControlBar->StopMedia();
  // The thread stands still for 300 ms after StopMedia. The window is already hidden, so this
  // pause does not show as a frozen frame.
  Sleep(300);
  if (m_pOwner && m_pOwner->m_pTrayIconWnd) m_pOwner->m_pTrayIconWnd->RemoveIcon();
  AfxDoWaitCursor(-1);
  if (m_pOwner) m_pOwner->ExitProgram();
}

// The stored path, else the player beside the program, else the one the user locates; the
// player's web page when none is found.
void CTabPagesViewer::OnRadioPlayer() {
  m_btnRadioPlayer.ResetHover();
  CAppSettings* settings = m_pOwner ? m_pOwner->m_pSettings : nullptr;
  if (!settings) return;
  CString stored = settings->GetRadioPlayerPath();
  if (IsExistingFile(stored) && EndsInExe(stored)) {
    StartProgram(stored);
    return;
  }
  CString beside = AfxNativePath(ProgramParentFolder() + kRadioPlayerBeside);
  if (IsExistingFile(beside)) {
    // The path is stored before the start, so that the next click finds it in the first check as
    // long as the file remains.
    settings->SetRadioPlayerPath(beside);
    StartProgram(beside);
    return;
  }
  CString chosen = LocateRadioPlayer();
  // An empty string, which LocateRadioPlayer returns when the user declines or cancels, fails this
  // check too and leads on to the web page.
  if (IsExistingFile(chosen)) {
    settings->SetRadioPlayerPath(chosen);
    StartProgram(chosen);
    return;
  }
  OpenWithShell(settings->GetBT017Url());
}

CString CTabPagesViewer::LocateRadioPlayer() {
  if (!m_pOwner || !m_pOwner->ShowMessageStyled(this, LoadText(IDS_RADIO_PLAYER_NOT_FOUND), 0)) return CString();
  // The dialog structure keeps just a pointer to this text, so the string has to live until
  // DoModal has returned.
  CString folder = ProgramParentFolder();
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kRadioPlayerFilter, this);
  dialog.m_ofn.lpstrTitle = kRadioPlayerTitle;
  dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() != IDOK) return CString();
  return dialog.GetPathName();
}

// Reading is enough to see the sibling product, as for the choice of the button.
void CTabPagesViewer::OnPromotion() {
  CRegistryKey key;
  // With the key present the click does nothing more; otherwise the promotion page is opened.
  if (key.Open(HKEY_LOCAL_MACHINE, kSiblingProductKey, KEY_READ)) {
    key.Close();
    return;
  }
  OpenWithShell(LoadText(IDS_PROMOTION_URL));
}

// Only the low word, the control's ID, is examined, so SelectTab can call this with a bare ID and
// no control handle. Handled or not, the command then goes on to CWnd::OnCommand.
BOOL CTabPagesViewer::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_TAB_PLAYER:
      OnPlayerTab();
      break;
    case IDC_TAB_STATION:
      OnListTab(FRAME_PAGE_STATION, m_pStationTab, m_pStationPage, TRUE, 1);
      break;
    case IDC_TAB_GAME:
      OnListTab(FRAME_PAGE_GAME, m_pGameTab, m_pGamePage, FALSE, 2);
      break;
    case IDC_TAB_HOME:
      OnHome();
      break;
    case IDC_MINIMISE:
      OnMinimise();
      break;
    case IDC_MENU:
      OnMenu();
      break;
    case IDC_EXIT:
      OnExit();
      break;
    case IDC_RADIO_PLAYER:
      OnRadioPlayer();
      break;
    case IDC_PROMOTION:
      OnPromotion();
      break;
    case IDC_HELP_BUTTON:
      m_btnPromotion.ResetHover();
      if (m_pOwner && m_pOwner->m_pSettings) m_pOwner->m_pSettings->OpenPromotion(TRUE);
      break;
    default:
      break;
  }
  return CWnd::OnCommand(wParam, lParam);
}

void CTabPagesViewer::SetAlwaysOnTop(BOOL bOn) {
  SetWindowPos(bOn ? &CWnd::wndTopMost : &CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (m_pControlBar) m_pControlBar->ShowAlwaysOnTopButtons(bOn);
  if (m_pOwner && m_pOwner->m_pSettings) {
    CAppSettings* settings = m_pOwner->m_pSettings;
    // The option follows the window even when it cannot be stored.
    if (!settings->SetValueThirteen(bOn ? 1 : 0)) settings->valueThirteen = bOn ? 1 : 0;
  }
}

// The box is placed in screen coordinates over the frame. With the frame's corner at (100, 50) it
// lands at (407, 574). The position is worked out at each call, so the box does not follow the
// frame by this method alone.
void CTabPagesViewer::ShowSearchArea() {
  if (!m_pSearchArea || !m_pSearchArea->GetSafeHwnd()) return;
  CRect rc;
  GetWindowRect(&rc);
  m_pSearchArea->SetWindowPos(&CWnd::wndTop, rc.left + kSearchOffsetX, rc.top + kSearchOffsetY, kSearchWidth,
                              kSearchHeight, SWP_SHOWWINDOW);
}

// Answers from the list opened last, even while the player page is shown, because OnPlayerTab and
// OnHome leave m_nLastListPage alone. Before any list has been opened the value is 0 and the
// result is empty.
CString CTabPagesViewer::GetCurrentPageSelection() {
  if (m_nLastListPage == 1 && m_pStationPage) return m_pStationPage->GetStationListViewer()->GetCurrentStationSN();
  if (m_nLastListPage == 2 && m_pGamePage) return m_pGamePage->GetStationListViewer()->GetCurrentStationSN();
  return "";
}

// Builds a query for stations whose name or UserComments contain the text anywhere. For example,
// the input a"b* becomes ab[*], which the query then matches as the plain characters ab*.
CString CTabPagesViewer::BuildStationSearch(const CString& strText) {
  // Inside the literal a double quote would end it, and "*", "?", "#" and "[" would be patterns:
  // quotes are dropped, the pattern characters go into a one-character class each.
  CString literal;
  const char* p = strText;
  for (; *p; ++p) {
    char c = *p;
    if (c == '"') continue;
    if (c == '*' || c == '?' || c == '#' || c == '[') {
      literal += '[';
      literal += c;
      literal += ']';
    } else {
      literal += c;
    }
  }
  CString q = "\"";
  return CString("select * from station where (NOT GenreID=11 and NOT GenreID=12) and ( stationname like ") + q +
         "*" + literal + "*" + q + "  and IsDeleted=FALSE" + " ) or ( UserComments like " + q + "*" + literal + "*" +
         q + "  and IsDeleted=FALSE )";
}

// Kind 0 searches the stations and kind 2 searches for videos on the web page in the player
// screen; other kinds are ignored.
void CTabPagesViewer::Search(CString strText, int nKind) {
  if (nKind == 0) {
    // The results are put into the page before the tab is selected, so the page comes up with them
    // already there.
    if (m_pStationPage) m_pStationPage->ShowSearchResults(7, BuildStationSearch(strText), "Search Result", 1, 0, "");
    SelectTab(IDC_TAB_STATION);
  } else if (nKind == 2) {
    // Playback stops before the player screen changes over to the web view.
    if (m_pControlBar) m_pControlBar->StopMedia();
    if (m_pPlayerScreen) {
      if (m_pPlayerScreen->m_pHTMLViewer) m_pPlayerScreen->m_pHTMLViewer->NavigatePage(3, strText, "VIDEOSEARCH");
      m_pPlayerScreen->ShowPlayer(3);
    }
    SelectTab(IDC_TAB_PLAYER);
  }
}

LRESULT CTabPagesViewer::OnStartupComplete(WPARAM wParam, LPARAM lParam) {
  ShowWindow(SW_SHOW);
  return 0;
}

// Holds the web page views back until the frame has been seen. The first visible OnPaint
// afterwards posts the message that releases them; ReleasePageViews can also be called directly to
// end the wait.
void CTabPagesViewer::HoldPageViewsUntilPainted() {
  m_bPageViewsHeld = TRUE;
  AfxWebHoldPageViews(TRUE);
}

void CTabPagesViewer::OnPaint() {
  CSkinableDialog::OnPaint();
  // The country list and the release wait until this paint is on the screen.
  if (IsWindowVisible()) m_bPainted = TRUE;
  // Posted rather than called, so the list is filled after this paint has returned. The flag stays
  // set until then, and further paints may post the message again.
  if (m_bCountriesPending && IsWindowVisible()) PostMessage(WM_FILL_COUNTRY_LIST, 0, 0);
  if (m_bPageViewsHeld && IsWindowVisible()) {
    // Cleared before posting, so later paints do not ask for the release a second time.
    m_bPageViewsHeld = FALSE;
    PostMessage(WM_RELEASE_PAGE_VIEWS, 0, 0);
  }
}

void CTabPagesViewer::ReleasePageViews() {
  m_bPageViewsHeld = FALSE;
  AfxWebHoldPageViews(FALSE);
}

LRESULT CTabPagesViewer::OnReleasePageViews(WPARAM wParam, LPARAM lParam) {
  ReleasePageViews();
  return 0;
}

// The list needs both this call and a visible paint, in either order. If the paint comes later,
// OnPaint posts the message; if it came earlier, no further paint can be counted on, so it is
// posted here.
void CTabPagesViewer::FillCountryListAfterPaint() {
  m_bCountriesPending = TRUE;
  // Painted already (shown while the database was sorted): at once, once the start-up is over.
  if (m_bPainted) PostMessage(WM_FILL_COUNTRY_LIST, 0, 0);
}

void CTabPagesViewer::FillPendingCountryList() {
  // Several messages may be waiting. The first one fills the list and clears the flag; the rest
  // return here.
  if (!m_bCountriesPending) return;
  m_bCountriesPending = FALSE;
  if (m_pStationPage) m_pStationPage->FillCountryList();
}

// The first call takes input away from the frame's children and creates the label and bar; later
// calls just update the text and position. EndDatabaseProgress has to follow, or the children
// remain disabled.
void CTabPagesViewer::ShowDatabaseProgress(const CString& strText, int nPercent) {
  if (!GetSafeHwnd()) return;
  if (!m_progressBar.GetSafeHwnd()) {
    // Every part that takes input leads to the database: none does until it can be read. The
    // frame keeps its own input, which only drags it.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
      if (child->IsWindowEnabled()) m_inputTaken.push_back(child->GetSafeHwnd());
    // Just the children that were enabled are in the list, so EndDatabaseProgress does not enable
    // one that was off before, such as the Home button. Handles are kept because the CWnd pointers
    // from GetWindow may be temporary.
    for (HWND h : m_inputTaken) ::EnableWindow(h, FALSE);
    CRect area(0, 0, 0, 0);
    if (m_pPlayerScreen && m_pPlayerScreen->GetSafeHwnd()) {
      m_pPlayerScreen->GetWindowRect(&area);
      ScreenToClient(&area);
    } else {
      GetClientRect(&area);
    }
    // Label and bar are centred with 6 pixels on each side of the middle. For a centre of (500,
    // 340) the label covers 200 to 800 across and 294 to 334 down, the bar 300 to 700 across and
    // 346 to 360 down.
    const CPoint mid = area.CenterPoint();
    m_progressLabel.Create("", WS_CHILD | SS_CENTER,
                           CRect(mid.x - kProgressTextWidth / 2, mid.y - kProgressTextHeight - 6,
                                 mid.x + kProgressTextWidth / 2, mid.y - 6),
                           this);
    m_progressLabel.SetFaceName(INFO_FONT_TAHOMA, DEFAULT_CHARSET)
        .SetPointSize(10)
        .SetTextColor(kProgressTextColour)
        .SetTransparentBackground(TRUE);
    m_progressBar.Create(WS_CHILD, CRect(mid.x - kProgressBarWidth / 2, mid.y + 6, mid.x + kProgressBarWidth / 2,
                                         mid.y + 6 + kProgressBarHeight),
                         this, 0);
    // The range matches nPercent, which is therefore passed to SetPos as it is.
    m_progressBar.SetRange(0, 100);
    m_progressBar.SetBarColor(kProgressBarColour);
    // Over the pages, which were made first.
    m_progressLabel.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    m_progressBar.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  }
  // With the text "Sorting" and 42 the label reads "Sorting  42%".
  m_progressLabel.SetLabelText(strText + "  " + IntToString(nPercent) + "%");
  m_progressBar.SetPos(nPercent);
}

// Undoes ShowDatabaseProgress. Without a progress display there are no windows and no handles to
// deal with, and just the repaint remains. Once the bar's window is gone, a later
// ShowDatabaseProgress builds everything anew.
void CTabPagesViewer::EndDatabaseProgress() {
  if (m_progressLabel.GetSafeHwnd()) m_progressLabel.DestroyWindow();
  if (m_progressBar.GetSafeHwnd()) m_progressBar.DestroyWindow();
  // A child may have been destroyed in the meantime, so each handle is tested before it is used.
  for (HWND h : m_inputTaken)
    if (::IsWindow(h)) ::EnableWindow(h, TRUE);
  m_inputTaken.clear();
  // Seen gone at once, though the start-up goes on for a moment.
  UpdateWindow();
}

LRESULT CTabPagesViewer::OnFillCountryList(WPARAM wParam, LPARAM lParam) {
  FillPendingCountryList();
  return 0;
}

LRESULT CTabPagesViewer::OnShowLoadingNotice(WPARAM wParam, LPARAM lParam) {
  // The notice is set before the tab is selected, so the player page comes up with it.
  if (m_pPlayerScreen) m_pPlayerScreen->ShowLoadingNotice("Loading channel data...", "");
  SelectTab(IDC_TAB_PLAYER);
  return 0;
}

LRESULT CTabPagesViewer::OnShowPlayerTab(WPARAM wParam, LPARAM lParam) {
  SelectTab(IDC_TAB_PLAYER);
  return 0;
}

LRESULT CTabPagesViewer::OnHelp(WPARAM wParam, LPARAM lParam) {
  if (m_pOwner && m_pOwner->m_pSettings) m_pOwner->m_pSettings->OpenHelpFile();
  return TRUE;
}

void CTabPagesViewer::OnSetFocus(CWnd* pOldWnd) {
  // The focus is passed on to the station page only while that page is the current one; the other
  // pages get nothing from here.
  if (m_nCurrentPage == FRAME_PAGE_STATION && m_pStationPage && m_pStationPage->GetSafeHwnd())
    m_pStationPage->OnSetFocus(pOldWnd);
  CSkinableDialog::OnSetFocus(pOldWnd);
}

void CTabPagesViewer::OnShowWindow(BOOL bShow, UINT nStatus) {
  CSkinableDialog::OnShowWindow(bShow, nStatus);
  if (bShow) UpdateWindow();
}

void CTabPagesViewer::LayoutTabPages() {
  MoveTabButtons();
  MovePages();
}

void CTabPagesViewer::FillSearchScopes() {
  if (m_pSearchArea) m_pSearchArea->FillSearchScopes();
}

// Returns null when the window cannot be created, so callers have to check. The object of a failed
// attempt is freed here.
CPopupDlg* CTabPagesViewer::CreatePopup() {
  auto* popup = new CPopupDlg(this);
  if (!popup->Create(IDD_POPUP, this)) {
    delete popup;
    return nullptr;
  }
  return popup;
}

// Also false when there is no owner or no settings object, so a missing answer counts as not
// installed.
BOOL CTabPagesViewer::IsWmpInstalled() const {
  return m_pOwner && m_pOwner->m_pSettings && m_pOwner->m_pSettings->IsWmpInstalled();
}

// No version is compared: being installed is enough. The same holds for the RealPlayer pair below.
BOOL CTabPagesViewer::IsWmpVersionUsable() const { return IsWmpInstalled(); }

BOOL CTabPagesViewer::IsRealPlayerInstalled() const {
  return m_pOwner && m_pOwner->m_pSettings && m_pOwner->m_pSettings->IsRealPlayerInstalled();
}

BOOL CTabPagesViewer::IsRealPlayerVersionUsable() const { return IsRealPlayerInstalled(); }

// Destroys just the windows of the control bar and the pages. The objects live on until the
// destructor, which finds no window left and simply deletes them.
void CTabPagesViewer::OnDestroy() {
  CSkinableDialog::OnDestroy();
  for (CWnd* w : {static_cast<CWnd*>(m_pControlBar), static_cast<CWnd*>(m_pPlayerScreen),
                  static_cast<CWnd*>(m_pStationPage), static_cast<CWnd*>(m_pGamePage)})
    if (w && w->GetSafeHwnd()) w->DestroyWindow();
}
