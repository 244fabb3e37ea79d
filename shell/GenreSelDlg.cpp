/*
 * Lays out picture buttons from one table and turns a click into a genre choice on the station
 * page. CreateGenreButtons gives the buttons their commands, and OnCommand checks an incoming
 * command against the same table before it passes the genre ID to SelectGenre. The pop-up does not
 * hide itself: a command, a mouse release on its surface and the loss of activation each ask the
 * page to do so through ShowGenreSelector(FALSE).
 */
#include "shell/GenreSelDlg.h"

#include "foundation/FreeHelpers.h"
#include "database/ClientDBManager.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "shell/StationListPage.h"
#include "shell/TabPagesViewer.h"
#include "skin/SkinBitmap.h"
#include "ui/WinApp.h"

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

// One row of the table: the button's command, its two pictures, its place in the pop-up and the
// string ID of its tip. GENRE_BUTTON_COUNT must match the number of rows, since a larger count
// would add rows of zeros and make command 0 pass as a genre.
struct GenreButton {
  UINT command;
  UINT normal;
  UINT hover;
  int x;
  int y;
  UINT tip;
};

// The pressed and disabled pictures are the normal one.
const GenreButton kGenreButtons[GENRE_BUTTON_COUNT] = {
    {IDC_GENRE_GENERAL, IDB_GENRE_GENERAL, IDB_GENRE_GENERAL_HOVER, 130, 10, IDS_GENRE_GENERAL},
    {IDC_GENRE_NEWS, IDB_GENRE_NEWS, IDB_GENRE_NEWS_HOVER, 280, 10, IDS_GENRE_NEWS},
    {IDC_GENRE_SPORTS, IDB_GENRE_SPORTS, IDB_GENRE_SPORTS_HOVER, 430, 10, IDS_GENRE_SPORTS},
    {IDC_GENRE_CLASSIC, IDB_GENRE_CLASSIC, IDB_GENRE_CLASSIC_HOVER, 580, 10, IDS_GENRE_CLASSIC},
    {IDC_GENRE_RELIGION, IDB_GENRE_RELIGION, IDB_GENRE_RELIGION_HOVER, 730, 10, IDS_GENRE_RELIGION},
    {IDC_GENRE_ENTERTAINMENT, IDB_GENRE_ENTERTAINMENT, IDB_GENRE_ENTERTAINMENT_HOVER, 130, 110,
     IDS_GENRE_ENTERTAINMENT},
    {IDC_GENRE_SHOPPING, IDB_GENRE_SHOPPING, IDB_GENRE_SHOPPING_HOVER, 280, 110, IDS_GENRE_SHOPPING},
    {IDC_GENRE_EDUCATIONAL, IDB_GENRE_EDUCATIONAL, IDB_GENRE_EDUCATIONAL_HOVER, 430, 110, IDS_GENRE_EDUCATIONAL},
    {IDC_GENRE_POLITICS, IDB_GENRE_POLITICS, IDB_GENRE_POLITICS_HOVER, 580, 110, IDS_GENRE_POLITICS},
    {IDC_GENRE_CARTOONS, IDB_GENRE_CARTOONS, IDB_GENRE_CARTOONS_HOVER, 730, 110, IDS_GENRE_CARTOONS},
};

// The commands 8000 to 8014 that have a button.
BOOL IsGenreCommand(UINT nCommand) {
  // Searching the table refuses a number without a button, which a plain range test would let
  // through.
  for (const GenreButton& b : kGenreButtons)
    if (b.command == nCommand) return TRUE;
  return FALSE;
}

}  // namespace

IMPLEMENT_DYNAMIC(CGenreSelDlg, CSkinableDialog)

BEGIN_MESSAGE_MAP(CGenreSelDlg, CSkinableDialog)
  ON_WM_ACTIVATE()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CGenreSelDlg::CGenreSelDlg(CWnd* pParent) : CSkinableDialog(IDD_GENRE_SEL, pParent) {}

CGenreSelDlg::~CGenreSelDlg() = default;

void CGenreSelDlg::DoDataExchange(CDataExchange* pDX) { CSkinableDialog::DoDataExchange(pDX); }

BOOL CGenreSelDlg::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  SetSkin(IDB_GENRE_SEL, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
  CreateGenreButtons();
  return TRUE;
}

void CGenreSelDlg::CreateGenreButtons() {
  for (int i = 0; i < GENRE_BUTTON_COUNT; ++i) {
    const GenreButton& b = kGenreButtons[i];
    CSkinButton& button = m_genreButtons[i];
    // A button that cannot be created is left out, and the loop goes on with the others.
    if (!button.CreateFromResources("", kButtonStyle, b.normal, b.hover, b.normal, b.normal, SKIN_TRANSPARENT_COLOR,
                                    this, b.command, SKIN_COLOR_TOLERANCE))
      continue;
    // SWP_NOSIZE makes the zero width and height count for nothing, so the button keeps the size
    // it was created with.
    button.SetWindowPos(nullptr, b.x, b.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    CString tip = LoadText(b.tip);
    button.SetToolTipText(&tip, TRUE);
  }
}

// Gives null when neither the parent nor the main dialog's frame leads to a station page, so
// callers test the result.
CStationListPage* CGenreSelDlg::GetStationPage() {
  // The pop-up's parent is the station page; the frame's page stands in when it has another.
  if (auto* page = dynamic_cast<CStationListPage*>(GetParent())) return page;
  auto* main = dynamic_cast<CMainDialog*>(AfxGetMainWnd());
  if (main && main->m_pFrame) return main->m_pFrame->GetStationPage();
  return nullptr;
}

BOOL CGenreSelDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nCommand = LOWORD(wParam);
  CStationListPage* page = GetStationPage();
  if (!page) return TRUE;
  // The low word carries the control's command: 8003 less the base 8000 gives genre "3". A command
  // outside the table changes no genre but still closes the pop-up below.
  if (IsGenreCommand(nCommand)) page->SelectGenre(IntToString(static_cast<int>(nCommand) - GENRE_COMMAND_BASE));
  page->ShowGenreSelector(FALSE);
  return TRUE;
}

void CGenreSelDlg::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CSkinableDialog::OnActivate(nState, pWndOther, bMinimized);
  if (nState != WA_INACTIVE) return;
  // Hiding an active window can itself deactivate it, so the page may be asked to close the pop-up
  // twice for one click.
  if (CStationListPage* page = GetStationPage()) page->ShowGenreSelector(FALSE);
}

// Presses on the buttons go to the buttons' own windows and arrive in OnCommand; this handles a
// release on the surface around them.
void CGenreSelDlg::OnLButtonUp(UINT nFlags, CPoint point) {
  if (CStationListPage* page = GetStationPage()) page->ShowGenreSelector(FALSE);
  CSkinableDialog::OnLButtonUp(nFlags, point);
}

void CGenreSelDlg::OnMouseMove(UINT nFlags, CPoint point) {}
