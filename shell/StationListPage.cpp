/*
 * Builds a page of child windows and turns each choice of genre or country into a load of the
 * station browser. The last genre is remembered, so a new country reloads that same genre, and the
 * first time the page is shown it picks genre 1. Entries of the country list and m_countryIDs run
 * in parallel, and the list's position is the only link between them. FillCountryList needs the
 * window that OnInitDialog creates, so it has to run later. A search result switches the country
 * list off until a genre is selected again.
 */
#include "shell/StationListPage.h"

#include "foundation/AppSettings.h"
#include "foundation/FreeHelpers.h"
#include "foundation/MessageTexts.h"
#include "database/ClientDBManager.h"
#include "resource.h"
#include "shell/GenreSelDlg.h"
#include "shell/MainDialog.h"
#include "shell/TabPagesViewer.h"
#include "skin/SkinBitmap.h"
#include "ui/DataExchange.h"
#include "ui/MessageBox.h"
#include "ui/WinApp.h"

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr int kBrowserX = 1, kBrowserY = 50, kBrowserWidth = 990, kBrowserHeight = 387;
constexpr int kSelectorY = 65, kSelectorWidth = 991, kSelectorHeight = 210;
constexpr int kPictureX = 223, kPictureY = 3, kPictureWidth = 404, kPictureHeight = 33;
constexpr int kCountryX = 750, kCountryY = 10, kCountryWidth = 200, kCountryHeight = 20;
// Where the hint bubble points: left of the page at set-up, under the page's top when shown.
constexpr int kHintSetUpLeft = 256, kHintShowDown = 30;
constexpr COLORREF kHintText = RGB(200, 200, 200), kHintHover = RGB(255, 255, 255);
constexpr DWORD kHintAppear = 500, kHintStay = 5000, kHintDisappear = 500;
// The mode of a genre list, the mode it records for one country, and a search result.
constexpr int kModeGenre = 4, kModeCountry = 3, kModeSearch = 7;
constexpr int kStationTable = 2;

// The genre pictures by genre ID; 0 where a genre has none.
const UINT kGenrePictures[GENRE_PICTURE_COUNT] = {
    IDB_GENRE_PIC_GENERAL,     // 0
    IDB_GENRE_PIC_NEWS,        // 1
    IDB_GENRE_PIC_SPORTS,      // 2
    0,                         // 3
    IDB_GENRE_PIC_RELIGION,    // 4
    IDB_GENRE_PIC_ENTERTAINMENT,
    IDB_GENRE_PIC_SHOPPING,
    IDB_GENRE_PIC_EDUCATIONAL,
    IDB_GENRE_PIC_POLITICS,    // 8
    0, 0, 0, 0,                // 9 to 12
    IDB_GENRE_PIC_CLASSIC,     // 13
    IDB_GENRE_PIC_CARTOONS,    // 14
};

// Pairs the string resource of a country's name with its ID in the database.
struct FixedCountry {
  UINT text;
  int id;
};

// Shown in this order ahead of the countries from the database. "All Countries" must stay first,
// because LoadGenreForCountry treats entry 0 as no filter.
const FixedCountry kFixedCountries[] = {
    {IDS_ALL_COUNTRIES, COUNTRY_ID_ALL},
    {IDS_COUNTRY_USA, 1},
    {IDS_COUNTRY_CANADA, 6},
    {IDS_COUNTRY_UK, 36},
    {IDS_COUNTRY_AUSTRALIA, 5},
    {IDS_COUNTRY_GERMANY, 12},
    {IDS_COUNTRY_FRANCE, 13},
    {IDS_COUNTRY_MEXICO, 86},
    {IDS_COUNTRY_NETHERLANDS, 7},
    {IDS_COUNTRY_CHINA, 23},
    {IDS_COUNTRY_SPAIN, 9},
    {IDS_COUNTRY_ITALY, 24},
};

// Lets FillCountryList leave out database countries that the fixed part has already listed.
BOOL IsFixedCountry(long id) {
  for (const FixedCountry& c : kFixedCountries)
    if (c.id == id && c.text != 0) return TRUE;
  return FALSE;
}

CMainDialog* MainDialog() { return dynamic_cast<CMainDialog*>(AfxGetMainWnd()); }

// Counts as not the first run when the main window or its settings are missing, so no hint is set
// up then.
BOOL IsFirstRun() {
  CMainDialog* main = MainDialog();
  return main && main->m_pSettings && main->m_pSettings->IsFirstRun();
}

void ShowCreationFailure(CWnd* pParent) {
  ::MessageBox(pParent->GetSafeHwnd(), LoadText(IDS_STATION_PAGE_FAILED), LoadText(IDS_ALERT_CAPTION), MB_OK);
}

// TRUE when the station table has a station of the country that is not deleted.
BOOL HasLiveStation(CClientDBManager* pManager, long lCountryID) {
  CString sql;
  // One row is enough, since only the existence of a station matters.
  sql.Format("select top 1 * from station where countryid=%ld  and isdeleted=0", lCountryID);
  CDaoRecordset* set = pManager->OpenRecordset(kStationTable, sql);
  // A failed query counts as no station, so the country is left out of the list.
  if (!set) return FALSE;
  BOOL found = FALSE;
  try {
    // A record set that is at its end right after opening has no rows.
    found = !set->IsEOF();
    set->Close();
  } catch (CException* e) {
    // MFC exceptions caught by pointer must be freed with Delete. The record set itself is deleted
    // below on both paths, since this function owns it.
    e->Delete();
  }
  delete set;
  return found;
}

}  // namespace

IMPLEMENT_DYNAMIC(CStationListPage, CSkinableDialog)

BEGIN_MESSAGE_MAP(CStationListPage, CSkinableDialog)
  ON_WM_SHOWWINDOW()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_SETFOCUS()
  ON_WM_ACTIVATE()
  ON_MESSAGE(WM_NOTIFIER_CLICKED, OnNotifierClicked)
END_MESSAGE_MAP()

CStationListPage::CStationListPage(CWnd* pParent)
    : CSkinableDialog(IDD_LIST_PAGE, pParent),
      m_pBrowser(nullptr),
      m_strCurrentGenre("-1"),
      m_pGenreSelector(nullptr),
      m_bFirstShow(TRUE),
      m_bHintActive(FALSE),
      m_bHintClicked(FALSE) {}

// Each window is destroyed before the C++ object behind it is deleted. The handle tests skip
// windows that are already gone, and the genre selector's pointer is null if its creation failed.
CStationListPage::~CStationListPage() {
  m_countryFont.DeleteObject();
  if (m_countryList.GetSafeHwnd()) m_countryList.DestroyWindow();
  if (m_pBrowser && m_pBrowser->GetSafeHwnd()) m_pBrowser->DestroyWindow();
  if (m_pGenreSelector && m_pGenreSelector->GetSafeHwnd()) m_pGenreSelector->DestroyWindow();
  if (m_genreButton.GetSafeHwnd()) m_genreButton.DestroyWindow();
  delete m_pBrowser;
  delete m_pGenreSelector;
}

void CStationListPage::DoDataExchange(CDataExchange* pDX) {
  CSkinableDialog::DoDataExchange(pDX);
  // Ties the member to the control from the dialog template. This happens inside the base
  // OnInitDialog, so the picture can be used only after that call.
  DDX_Control(pDX, IDC_GENRE_PICTURE, m_genrePicture);
}

CStationListViewer* CStationListPage::NewBrowser() { return new CStationListViewer(this); }

CGenreSelDlg* CStationListPage::NewGenreSelector() { return new CGenreSelDlg(this); }

BOOL CStationListPage::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  SetSkin(IDB_LIST_PAGE, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);

  m_pBrowser = NewBrowser();
  // On failure the browser object is kept without a window, which is why the loading methods test
  // its handle as well as the pointer.
  if (!m_pBrowser->Create(IDD_STATION_LIST_VIEWER, this)) {
    ShowCreationFailure(this);
  } else {
    m_pBrowser->MoveWindow(kBrowserX, kBrowserY, kBrowserWidth, kBrowserHeight);
    m_pBrowser->ShowWindow(SW_SHOW);
  }

  m_pGenreSelector = NewGenreSelector();
  if (!m_pGenreSelector->Create(IDD_GENRE_SEL, this)) {
    ShowCreationFailure(this);
    // Unlike the browser, a selector that could not be created is dropped, and the null pointer
    // disables it everywhere else.
    delete m_pGenreSelector;
    m_pGenreSelector = nullptr;
  } else {
    m_pGenreSelector->SetWindowPos(nullptr, 0, kSelectorY, kSelectorWidth, kSelectorHeight,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
    m_pGenreSelector->ShowWindow(SW_HIDE);
  }

  m_genreButton.CreateFromResources("", kButtonStyle, IDB_GENRE_BUTTON, IDB_GENRE_BUTTON_HOVER,
                                    IDB_GENRE_BUTTON_PRESSED, IDB_GENRE_BUTTON, SKIN_TRANSPARENT_COLOR, this,
                                    IDC_GENRE_BUTTON, SKIN_COLOR_TOLERANCE);
  // SWP_NOSIZE ignores the zero width and height, so the button only moves to the top left corner.
  m_genreButton.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  m_genreButton.ShowWindow(SW_SHOW);
  CString tip = LoadText(IDS_GENRE_BUTTON_TIP);
  m_genreButton.SetToolTipText(&tip, TRUE);

  // There is no CBS_SORT here, and there must not be: sorted entries would no longer match
  // m_countryIDs by position.
  m_countryList.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_CHILD | WS_VISIBLE,
                       CRect(kCountryX, kCountryY, kCountryX + kCountryWidth, kCountryY + kCountryHeight), this,
                       IDC_COUNTRY_LIST);
  // The size is in tenths of a point, so 90 is 9 points. The font is a member because the control
  // uses it without owning it.
  m_countryFont.CreatePointFont(90, "Tahoma");
  m_countryList.SetFont(&m_countryFont);

  // Genres without a picture keep an empty bitmap object, so array index and genre ID stay equal.
  for (int g = 0; g < GENRE_PICTURE_COUNT; ++g)
    if (kGenrePictures[g]) m_genrePictures[g].LoadBitmap(kGenrePictures[g]);
  m_searchPicture.LoadBitmap(IDB_SEARCH_PICTURE);

  // SS_BITMAP makes the static control display the bitmap that ShowPicture sets, and
  // SS_CENTERIMAGE centres it.
  m_genrePicture.ModifyStyle(0, SS_BITMAP | SS_CENTERIMAGE);
  m_genrePicture.SetWindowPos(nullptr, kPictureX, kPictureY, kPictureWidth, kPictureHeight,
                              SWP_NOZORDER | SWP_SHOWWINDOW);

  // The hint is prepared on a first run only; without m_bHintActive the later event handlers leave
  // the bubble alone.
  if (IsFirstRun()) {
    m_bHintActive = TRUE;
    m_hintBubble.Create(this);
    m_hintBubble.SetSkin(IDB_HINT_BUBBLE, 255, 0, 255);
    m_hintBubble.SetTextColor(kHintText, kHintHover);
    CPoint origin(0, 0);
    // The bubble's fixed point is in screen coordinates. OnShowWindow sets it again before the
    // bubble is shown.
    ClientToScreen(&origin);
    m_hintBubble.m_nFixedPointX = origin.x - kHintSetUpLeft;
    m_hintBubble.m_nFixedPointY = origin.y;
    m_hintBubble.m_bFixedPoint = TRUE;
  }
  return TRUE;
}

// The position in the list is the index into m_countryIDs: entry 2 is Canada and gives 6. An entry
// past the end also gives COUNTRY_ID_ALL.
int CStationListPage::GetCountryID(int nEntry) const {
  if (nEntry <= 0 || nEntry >= m_countryIDs.GetSize()) return COUNTRY_ID_ALL;
  return m_countryIDs[nEntry];
}

// Rebuilds the country list and its parallel ID array together; every entry added to one must be
// added to the other at once. If the countries cannot be had, both stay empty and the program is
// told to exit.
void CStationListPage::FillCountryList() {
  m_countryList.ResetContent();
  m_countryIDs.RemoveAll();

  CMainDialog* main = MainDialog();
  CClientDBManager* manager = main ? main->m_pDBManager : nullptr;
  IdNameArray* countries = manager ? manager->GetCountries() : nullptr;
  if (!countries) {
    if (main) main->ShowMessage(this, MsgCountryLoadFailed());
    // The program cannot go on without its countries; it leaves by its own exit path, so the
    // exit-time updates still run.
    if (main && main->m_pFrame && main->m_pFrame->GetSafeHwnd())
      main->m_pFrame->PostMessage(WM_COMMAND, TAB_COMMAND_EXIT, 0);
    else if (CWnd* wnd = AfxGetMainWnd())
      wnd->PostMessage(WM_QUIT, 0, 0);
    return;
  }

  for (const FixedCountry& c : kFixedCountries) {
    m_countryList.AddString(LoadText(c.text));
    m_countryIDs.Add(c.id);
  }
  for (int i = 0; i < countries->count; ++i) {
    const long id = countries->ids[i];
    // The fixed test comes first because it is cheap, while HasLiveStation runs a database query
    // for each remaining country.
    if (IsFixedCountry(id) || !HasLiveStation(manager, id)) continue;
    m_countryList.AddString(countries->names[i]);
    m_countryIDs.Add(static_cast<int>(id));
  }
  // Setting the selection from code sends no CBN_SELCHANGE, so the browser is not reloaded here.
  m_countryList.SetCurSel(0);
  m_countryList.Invalidate();
  m_countryList.UpdateWindow();
}

// Accepts one or two digits only, which keeps the number usable as an index. "1" gives the news
// picture, "3" gives 0 because its slot is empty, and "20" gives 0 because it is past the 15
// slots.
UINT CStationListPage::GetGenrePictureID(const CString& strGenreID) {
  if (strGenreID.IsEmpty() || strGenreID.GetLength() > 2 || !IsAllDigits(strGenreID)) return 0;
  const long g = StringToLong(strGenreID);
  return g < GENRE_PICTURE_COUNT ? kGenrePictures[g] : 0;
}

// Turns the genre and the chosen country into one browser call. Genre "1" with entry 0 loads mode
// 4 with no country; with entry 2 it adds mode 3 and the country text "6". Returns FALSE while the
// browser has no window.
BOOL CStationListPage::LoadGenreForCountry(const CString& strGenreID) {
  if (!m_pBrowser || !m_pBrowser->GetSafeHwnd()) return FALSE;
  // No selection (an empty list) counts as "All Countries".
  const int entry = m_countryList.GetSafeHwnd() ? m_countryList.GetCurSel() : CB_ERR;
  if (entry <= 0) return m_pBrowser->LoadStations(kModeGenre, strGenreID, "", 1, 0, "");
  return m_pBrowser->LoadStations(kModeGenre, strGenreID, "", 1, kModeCountry, IntToString(GetCountryID(entry)));
}

// A null picture clears the area. The control gets only the bitmap's handle, so the bitmap must
// outlive its display; the page keeps them as members.
void CStationListPage::ShowPicture(CBitmap* pPicture) {
  if (!m_genrePicture.GetSafeHwnd()) return;
  m_genrePicture.SetBitmap(pPicture ? static_cast<HBITMAP>(pPicture->GetSafeHandle()) : nullptr);
  m_genrePicture.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Enables the country list again, which a search result may have disabled, and keeps the country
// chosen there. The genre is remembered even if loading fails, so a later change of country tries
// it again.
void CStationListPage::SelectGenre(CString strGenreID) {
  if (m_countryList.GetSafeHwnd()) m_countryList.EnableWindow(TRUE);
  LoadGenreForCountry(strGenreID);
  m_strCurrentGenre = strGenreID;
  const UINT id = GetGenrePictureID(strGenreID);
  // A nonzero id proves that the genre number is between 0 and 14, so it is a valid index.
  ShowPicture(id ? &m_genrePictures[StringToLong(strGenreID)] : nullptr);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CStationListPage::ShowGenreSelector(BOOL bShow) {
  if (!m_pGenreSelector || !m_pGenreSelector->GetSafeHwnd()) return;
  m_pGenreSelector->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

// Handles only the search mode, 7. The picture and the country list change only after a successful
// load; a failed one leaves the page as it was. m_strCurrentGenre is not touched.
void CStationListPage::ShowSearchResults(int nMode, CString strStatement, CString strTitle, int nTable, int nPage,
                                         CString strExtra) {
  if (nMode != kModeSearch || !m_pBrowser || !m_pBrowser->GetSafeHwnd()) return;
  if (!m_pBrowser->LoadStations(nMode, strStatement, strTitle, nTable, nPage, strExtra)) return;
  ShowPicture(&m_searchPicture);
  if (m_countryList.GetSafeHwnd()) m_countryList.EnableWindow(FALSE);
}

BOOL CStationListPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == IDC_GENRE_BUTTON && m_pGenreSelector && m_pGenreSelector->GetSafeHwnd()) {
    CRect rc;
    GetWindowRect(&rc);
    // The position is in screen coordinates taken from the page's window, so the selector opens 65
    // pixels below the page's top wherever the page is now.
    m_pGenreSelector->SetWindowPos(&CWnd::wndTop, rc.left, rc.top + kSelectorY, kSelectorWidth, kSelectorHeight,
                                   SWP_SHOWWINDOW);
  } else if (id == IDC_COUNTRY_LIST && HIWORD(wParam) == CBN_SELCHANGE) {
    // The list already holds the new selection when CBN_SELCHANGE arrives, so the remembered genre
    // is loaded for the new country.
    LoadGenreForCountry(m_strCurrentGenre);
  }
  return CSkinableDialog::OnCommand(wParam, lParam);
}

BOOL CStationListPage::PreTranslateMessage(MSG* pMsg) { return CSkinableDialog::PreTranslateMessage(pMsg); }

void CStationListPage::OnShowWindow(BOOL bShow, UINT nStatus) {
  if (bShow && m_bFirstShow) {
    // Cleared before the genre is loaded, so that a further show event during the load does not
    // start it again.
    m_bFirstShow = FALSE;
    SelectGenre("1");
  }
  CSkinableDialog::OnShowWindow(bShow, nStatus);
  if (!m_bHintActive || !m_hintBubble.GetSafeHwnd()) return;
  // Once clicked, the bubble stays hidden on every later show; otherwise it returns each time the
  // page is shown.
  if (!bShow || m_bHintClicked) {
    m_hintBubble.Hide();
    return;
  }
  CPoint origin(0, 0);
  // Worked out at each show, because the window may have moved since the last one.
  ClientToScreen(&origin);
  m_hintBubble.m_nFixedPointX = origin.x;
  m_hintBubble.m_nFixedPointY = origin.y + kHintShowDown;
  m_hintBubble.Show("", kHintAppear, kHintStay, kHintDisappear);
}

// Records the click so that OnShowWindow does not bring the bubble back.
LRESULT CStationListPage::OnNotifierClicked(WPARAM wParam, LPARAM lParam) {
  if (m_bHintActive) {
    m_bHintClicked = TRUE;
    m_hintBubble.Hide();
  }
  return 1;
}

void CStationListPage::OnLButtonUp(UINT nFlags, CPoint point) {
  CSkinableDialog::OnLButtonUp(nFlags, point);
  // Hides the bubble without marking it as clicked, so it appears again at the next show.
  if (m_bHintActive && m_hintBubble.GetSafeHwnd()) m_hintBubble.Hide();
}

void CStationListPage::OnSetFocus(CWnd* pOldWnd) {
  // Marks the browser for repainting whenever the page takes the focus.
  if (m_pBrowser && m_pBrowser->GetSafeHwnd()) m_pBrowser->Invalidate();
  CSkinableDialog::OnSetFocus(pOldWnd);
}

void CStationListPage::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CSkinableDialog::OnActivate(nState, pWndOther, bMinimized);
  // Repaints on activation by mouse or otherwise, but not when the page is being deactivated.
  if (nState == WA_ACTIVE || nState == WA_CLICKACTIVE)
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CStationListPage::OnMouseMove(UINT nFlags, CPoint point) {}

// Destroys the windows but leaves the browser and selector objects to the destructor, whose handle
// tests then pass over the windows already gone.
void CStationListPage::DestroyChildren() {
  CSkinableDialog::OnDestroy();
  if (m_pBrowser && m_pBrowser->GetSafeHwnd()) m_pBrowser->DestroyWindow();
  if (m_genreButton.GetSafeHwnd()) m_genreButton.DestroyWindow();
  if (m_pGenreSelector && m_pGenreSelector->GetSafeHwnd()) m_pGenreSelector->DestroyWindow();
}

int CStationListPage::UpdateStationStatus(CString strSN, int nStatus) {
  return m_pBrowser ? m_pBrowser->UpdateStationStatus(strSN, nStatus) : 0;
}

// Without a browser the result is 0, which is neither 1 (added) nor 2 (already there), the two
// codes CStationListCtrl tells apart from failure.
int CStationListPage::AddToFavourites(int nGroup, CString strSN) {
  return m_pBrowser ? m_pBrowser->AddToFavourites(nGroup, strSN) : 0;
}

void CStationListPage::RemoveFromFavourites(CString strSN) {
  if (m_pBrowser) m_pBrowser->RemoveFromAllFavourites(strSN);
}

// Without a browser the station is dropped, not kept for later.
void CStationListPage::SetNowPlayingSN(CString strSN) {
  if (m_pBrowser) m_pBrowser->SetNowPlayingSN(strSN);
}

void CStationListPage::ViewModifyDetails() {
  if (m_pBrowser) m_pBrowser->ViewModifyDetails();
}
