/*
 * Builds a station query, keeps its recordset open and shows it page by page in two lists.
 * LoadStations makes or takes the statement, OpenResult runs it, ShowFirstPage counts the rows,
 * and FillRows spreads a page over the lists. The pager commands and the page box change
 * m_nCurrentPage and call FillPage, which moves within the same open recordset. m_pResult,
 * m_nPageCount and m_nCurrentPage are shared by these steps, and UpdatePager has to run after they
 * change so that the buttons fit them. m_strStatement outlives the recordset, so RefreshLists can
 * run the query again after the database file is replaced.
 */
#include "shell/StationListViewer.h"

#include <cstdio>

#include "dao/Dao.h"
#include "database/ClientDBManager.h"
#include "database/DatabaseUpdater.h"
#include "database/DbTableId.h"
#include "database/StationRecordset.h"
#include "foundation/Constants.h"
#include "foundation/FreeHelpers.h"
#include "foundation/MessageTexts.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "shell/StationListCtrl.h"
#include "skin/QuovantaMessageDlg.h"
#include "skin/ShownText.h"
#include "skin/SkinBitmap.h"
#include "ui/DataExchange.h"
#include "ui/ListCtrl.h"
#include "ui/MessageBox.h"
#include "ui/WaitCursor.h"
#include "ui/WinApp.h"

namespace {

constexpr DWORD kPagerStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kListExStyle = 0x2820;  // full-row select, underline hot, several work areas
constexpr int kListWidth = 494, kListHeight = 340;
// LoadStations appends this text to its browse statements, and SortByColumn searches for exactly
// the same text to cut it off again. Both must go on using this one constant.
constexpr char kOrderBy[] = " ORDER BY QualityRank Asc, StatusCode Asc, StationName Asc";

// The pointer to member lets one table serve both the creation of the buttons in OnInitDialog and
// the hover reset in OnCommand.
struct PagerButton {
  CSkinButton CStationListViewer::*button;
  UINT id, normal, hover, pressed, disabled;
  int x, y;
  UINT tip;
};

// Positions are in the dialog's client coordinates. The gap between Previous at 433 and Next at
// 535 holds the page box (from 472, 22 wide) and the page count label (from 495, 25 wide).
const PagerButton kPager[] = {
    {&CStationListViewer::m_btnFirst, IDC_PAGE_FIRST, IDB_PAGE_FIRST, IDB_PAGE_FIRST_HOVER, IDB_PAGE_FIRST_PRESSED,
     IDB_PAGE_FIRST_DISABLED, 401, 350, IDS_FIRST_PAGE_TIP},
    {&CStationListViewer::m_btnPrevious, IDC_PAGE_PREVIOUS, IDB_PAGE_PREVIOUS, IDB_PAGE_PREVIOUS_HOVER,
     IDB_PAGE_PREVIOUS_PRESSED, IDB_PAGE_PREVIOUS_DISABLED, 433, 350, IDS_PREVIOUS_PAGE_TIP},
    {&CStationListViewer::m_btnNext, IDC_PAGE_NEXT, IDB_PAGE_NEXT, IDB_PAGE_NEXT_HOVER, IDB_PAGE_NEXT_PRESSED,
     IDB_PAGE_NEXT_DISABLED, 535, 350, IDS_NEXT_PAGE_TIP},
    {&CStationListViewer::m_btnLast, IDC_PAGE_LAST, IDB_PAGE_LAST, IDB_PAGE_LAST_HOVER, IDB_PAGE_LAST_PRESSED,
     IDB_PAGE_LAST_DISABLED, 567, 350, IDS_LAST_PAGE_TIP},
    {&CStationListViewer::m_btnGoTo, IDC_PAGE_GOTO, IDB_PAGE_GOTO, IDB_PAGE_GOTO_HOVER, IDB_PAGE_GOTO_PRESSED,
     IDB_PAGE_GOTO_DISABLED, 518, 350, IDS_GOTO_PAGE_TIP},
};

void ShowIf(CWnd& wnd, BOOL bShow) {
  if (wnd.GetSafeHwnd()) wnd.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

// The code of the station type whose name is the text, without regard to case; "" when none.
CString StationTypeCode(CClientDBManager* pManager, UINT nNameID) {
  // Without a manager or a type table the code is empty, just as when no name matches. The two
  // arrays run in parallel: names[i] belongs to codes[i], and the first match wins.
  CodeNameArray* types = pManager ? pManager->GetStationTypes() : nullptr;
  if (!types) return CString();
  CString name = LoadText(nNameID);
  for (int i = 0; i < types->count; ++i)
    if (types->names[i].CompareNoCase(name) == 0) return types->codes[i];
  return CString();
}

}  // namespace

// The searching line's text, light on the dark skin below the lists.
constexpr COLORREF kSearchingColor = RGB(0xD0, 0xD0, 0xD0);

IMPLEMENT_DYNAMIC(CStationListViewer, CSkinableDialog)

CStationListViewer::RedrawGuard::RedrawGuard(CStationListViewer* pViewer, BOOL bViewer)
    : m_pViewer(pViewer), m_bViewer(bViewer), m_bOff(TRUE) {
  // A guard covers either the browser or its two lists, not both, so ShowFirstPage uses one of
  // each kind in turn.
  if (m_bViewer) {
    if (m_pViewer->GetSafeHwnd()) m_pViewer->SetRedraw(FALSE);
    return;
  }
  for (CStationListCtrl* list : {m_pViewer->m_pLeftList, m_pViewer->m_pRightList})
    if (list->GetSafeHwnd()) list->SetRedraw(FALSE);
}

// m_bOff makes a second call do nothing. ShowFirstPage restores early, and the destructor then
// calls this again. If an exception comes first, the destructor alone turns drawing back on.
void CStationListViewer::RedrawGuard::Restore() {
  if (!m_bOff) return;
  m_bOff = FALSE;
  if (m_bViewer) {
    if (m_pViewer->GetSafeHwnd()) m_pViewer->SetRedraw(TRUE);
    return;
  }
  for (CStationListCtrl* list : {m_pViewer->m_pLeftList, m_pViewer->m_pRightList})
    if (list->GetSafeHwnd()) list->SetRedraw(TRUE);
}

// The pager buttons, Enter and the add-channel command have no entry here, because the OnCommand
// override takes them.
BEGIN_MESSAGE_MAP(CStationListViewer, CSkinableDialog)
  ON_MESSAGE(WM_STATION_SELECTED, OnStationSelected)
  ON_MESSAGE(WM_CHANNEL_DATABASE_REPLACED, OnDatabaseReplaced)
  ON_NOTIFY(LVN_COLUMNCLICK, IDC_STATION_LIST_LEFT, OnColumnClick)
  ON_WM_CTLCOLOR()
  ON_WM_SETFOCUS()
  ON_WM_SHOWWINDOW()
  ON_WM_RBUTTONDOWN()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CStationListViewer::CStationListViewer(CWnd* pParent)
    : CSkinableDialog(IDD_STATION_LIST_VIEWER, pParent),
      m_pResult(nullptr),
      m_nPageCount(0),
      m_nCurrentPage(0),
      m_nPageSize(STATION_PAGE_SIZE),
      m_nListMode(-1),
      m_bBrowseList(FALSE),
      m_pLeftList(new CStationListCtrl),
      m_pRightList(new CStationListCtrl),
      m_hLastSelectedList(nullptr),
      m_nLastSelectedRow(-1),
      m_hListFont(nullptr),
      m_hOwnFont(nullptr),
      m_bFillingPage(FALSE) {}

// The lists get their former font back before m_hOwnFont is deleted, so no list window is left
// using a deleted font. Their windows are destroyed before the list objects that serve them are
// deleted.
CStationListViewer::~CStationListViewer() {
  for (CStationListCtrl* list : {m_pLeftList, m_pRightList}) {
    if (list->GetSafeHwnd()) {
      if (m_hListFont) list->SetFont(CFont::FromHandle(m_hListFont), FALSE);
      list->DestroyWindow();
    }
  }
  if (m_hOwnFont) ::DeleteObject(m_hOwnFont);
  CloseResult();
  delete m_pLeftList;
  delete m_pRightList;
}

// UpdateData(FALSE) copies m_strPage into the page box, as UpdatePager needs, and UpdateData(TRUE)
// reads the box back for OnPageBoxEnter.
void CStationListViewer::DoDataExchange(CDataExchange* pDX) {
  CSkinableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PAGE_COUNT_LABEL, m_lblPageCount);
  DDX_Control(pDX, IDC_SEARCHING_LABEL, m_lblSearching);
  DDX_Control(pDX, IDC_PAGE_BOX, m_editPage);
  DDX_Text(pDX, IDC_PAGE_BOX, m_strPage);
  DDX_Control(pDX, IDC_STATION_LIST_LEFT, *m_pLeftList);
  DDX_Control(pDX, IDC_STATION_LIST_RIGHT, *m_pRightList);
}

BOOL CStationListViewer::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  SetSkin(IDB_BROWSER_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);

  m_pLeftList->SetExtendedStyle(kListExStyle);
  m_pRightList->SetExtendedStyle(kListExStyle);
  // MoveWindow places a child relative to its parent, so the parent is set before the positions
  // below. The left list covers x from 1 up to 495, where the right one begins.
  m_pLeftList->SetParent(this);
  m_pRightList->SetParent(this);
  m_pLeftList->MoveWindow(1, 0, kListWidth, kListHeight);
  m_pRightList->MoveWindow(495, 0, kListWidth, kListHeight);

  // The handle of the former font is kept for the destructor. Its description is the base of the
  // new font, so only height, weight and face change; without a font the other fields stay zero.
  CFont* listFont = m_pLeftList->GetFont();
  LOGFONT lf = {};
  if (listFont) {
    m_hListFont = (HFONT)listFont->GetSafeHandle();
    listFont->GetLogFont(&lf);
  }
  lf.lfHeight = 13;
  lf.lfWeight = 400;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Tahoma");
  CFont own;
  if (own.CreateFontIndirect(&lf)) {
    // Detach takes the handle from the local CFont, which would otherwise delete it at the end of
    // this method while the lists still use it. From here m_hOwnFont owns it.
    m_hOwnFont = (HFONT)own.Detach();
    m_pLeftList->SetFont(CFont::FromHandle(m_hOwnFont));
    m_pRightList->SetFont(CFont::FromHandle(m_hOwnFont));
  }

  m_strPage.Empty();
  m_editPage.MoveWindow(472, 353, 22, 15);
  m_editPage.ShowWindow(SW_SHOW);
  UpdateData(FALSE);

  // Column 0 holds the station's SN at width 0, out of the user's sight; UpdateRow finds a
  // station's row by that text. The widths 0 + 320 + 174 make up the full 494 of kListWidth.
  for (CStationListCtrl* list : {m_pLeftList, m_pRightList}) {
    list->InsertColumn(0, LoadText(IDS_COLUMN_SN), LVCFMT_LEFT, 0);
    list->InsertColumn(1, LoadText(IDS_COLUMN_STATION_NAME), LVCFMT_LEFT, 320);
    list->InsertColumn(2, LoadText(IDS_COLUMN_STATUS), LVCFMT_LEFT, 174);
  }

  m_nListMode = -1;
  m_strCategoryValue.Empty();
  m_strListLabel.Empty();

  for (const PagerButton& b : kPager) {
    CSkinButton& button = this->*b.button;
    button.CreateFromResources("", kPagerStyle, b.normal, b.hover, b.pressed, b.disabled, SKIN_TRANSPARENT_COLOR, this,
                               b.id, SKIN_COLOR_TOLERANCE);
    // SWP_NOSIZE ignores the two zero sizes, so the button keeps the size it was created with. It
    // stays hidden until UpdatePager finds a page to go to.
    button.SetWindowPos(nullptr, b.x, b.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
    CString tip = LoadText(b.tip);
    button.SetToolTipText(&tip, TRUE);
  }

  m_lblPageCount.MoveWindow(495, 353, 25, 15);
  m_lblPageCount.SetTransparentBackground(TRUE).SetLabelText("");
  m_lblSearching.MoveWindow(4, 353, 300, 15);
  m_lblSearching.SetTransparentBackground(TRUE).SetTextColor(kSearchingColor).SetLabelText(LoadText(IDS_SEARCHING));
  m_lblSearching.ShowWindow(SW_HIDE);
  UpdatePager();
  // The result kept open between queries belongs to the database file; the manager says when
  // the file is replaced.
  if (CClientDBManager* manager = GetDBManager()) manager->AddResultHolder(m_hWnd);
  return TRUE;
}

// The database file was replaced: the result belonged to the old file. The same query runs on
// the new one and the page shown stays, as far as the new result reaches.
LRESULT CStationListViewer::OnDatabaseReplaced(WPARAM, LPARAM) {
  if (m_pResult) RefreshLists();
  return 0;
}

void CStationListViewer::RefreshLists() {
  // Without a result the lists show a query by mode that found nothing (which may find something
  // now), the rows a search without matches left on screen with their statement, or rows of an
  // earlier list with no statement of theirs behind them.
  const BOOL statementShown = m_nListMode >= 0 && (m_bBrowseList || m_nListMode == LIST_MODE_SEARCH);
  if (m_strStatement.IsEmpty() || (!m_pResult && !statementShown)) return;
  // ShowFirstPage sets m_nCurrentPage to 1, so the page on screen is remembered before the query
  // runs again.
  const int page = m_nCurrentPage;
  CloseResult();
  EmptyLists();
  m_pResult = OpenResult(m_strStatement, m_nListMode == LIST_MODE_SEARCH);
  try {
    // Only the result and the page numbers go. The statement stays, so a later refresh of a browse
    // list can find rows again.
    if (!m_pResult || m_pResult->IsEOF()) {
      DropResult();
      return;
    }
    ShowFirstPage(m_bBrowseList);
    // The old page is held within the new page count. With page 5 on screen and 130 rows left,
    // there are 4 pages, so page 4 is shown from position 120 with its 10 rows.
    const int shown = page < 1 ? 1 : page > m_nPageCount ? m_nPageCount : page;
    if (shown > 1) {
      m_nCurrentPage = shown;
      FillPage((shown - 1) * m_nPageSize);
    }
  } catch (CException* e) {
    e->Delete();
    DropResult();
  }
}

// The cast relies on DBT_STATION giving a CStationRecordset. The browser owns what it gets here,
// and CloseResult deletes it.
CStationRecordset* CStationListViewer::OpenStatement(CClientDBManager* pManager, const CString& strStatement) {
  return static_cast<CStationRecordset*>(pManager->OpenRecordset(DBT_STATION, strStatement));
}

CStationRecordset* CStationListViewer::OpenResult(const CString& strStatement, BOOL bSearch) {
  CClientDBManager* manager = GetDBManager();
  if (!manager) return nullptr;
  // The order of the tests matters: m_pDatabase is used only after OpenDatabase has succeeded.
  const BOOL reads = bSearch && m_lblSearching.GetSafeHwnd() && manager->OpenDatabase() &&
                     !manager->m_pDatabase->IsFoldedTextRead();
  if (reads) {
    m_lblSearching.ShowWindow(SW_SHOW);
    // The query below holds up this thread, so a normal paint message would not be handled until
    // it ended. RDW_UPDATENOW paints the line before the query starts.
    m_lblSearching.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  CStationRecordset* result = nullptr;
  // The searching line is hidden on failure too, and the same exception then goes on to the
  // caller.
  try {
    result = OpenStatement(manager, strStatement);
  } catch (...) {
    if (reads) m_lblSearching.ShowWindow(SW_HIDE);
    throw;
  }
  if (reads) m_lblSearching.ShowWindow(SW_HIDE);
  return result;
}

CClientDBManager* CStationListViewer::GetDBManager() {
  // The manager is reached only through the main dialog. With another main window or none the
  // result is NULL, and OpenResult then opens nothing.
  CMainDialog* main = dynamic_cast<CMainDialog*>(AfxGetMainWnd());
  return main ? main->GetDBManager() : nullptr;
}

BOOL CStationListViewer::ShowMessage(CString strText) {
  if (CMainDialog* main = dynamic_cast<CMainDialog*>(AfxGetMainWnd())) return main->ShowMessage(this, strText);
  CQuovantaMessageDlg box(this, strText, 0, 0, 0);
  return box.DoModal() == IDOK;
}

// May be called with nothing open. An exception from Close is dropped so that the object is still
// deleted and the pointer cleared, since the other methods take a non-null m_pResult as an open
// result.
void CStationListViewer::CloseResult() {
  if (!m_pResult) return;
  try {
    if (m_pResult->IsOpen()) m_pResult->Close();
  } catch (CException* e) {
    e->Delete();
  }
  delete m_pResult;
  m_pResult = nullptr;
}

void CStationListViewer::EmptyLists() {
  if (m_pLeftList->GetSafeHwnd()) m_pLeftList->DeleteAllItemsQuiet();
  if (m_pRightList->GetSafeHwnd()) m_pRightList->DeleteAllItemsQuiet();
}

// The text and the status number can differ. Rank 2 with code 0 gives the new-station text and
// status 2; rank 7 gives the online text and status 3. Rank 1 with code 5 and bStatusCode set
// gives the non-24/7 text, yet the status stays 1.
CString CStationListViewer::StatusText(long lQualityRank, long lStatusCode, BOOL bStatusCode, int* pnStatus) {
  int status = (int)lQualityRank;
  UINT id;
  if (lQualityRank == 1) {
    id = IDS_STATUS_LIVE;
  } else if (lQualityRank == 2) {
    id = IDS_STATUS_NEW_STATION;
  } else if (lQualityRank == 4) {
    id = IDS_STATUS_OFF_AIR;
  } else {
    id = IDS_STATUS_ONLINE;
    status = 3;
  }
  if (pnStatus) *pnStatus = status;
  // A null StatusCode reads as 0.
  if (bStatusCode && lStatusCode != 0) id = IDS_STATUS_NON_24_7;
  return LoadText(id);
}

// Needs an open result standing on the first row wanted, and emptied lists, because rows are
// appended. Rows 1 to 20 go left and 21 to 40 go right; reading stops early at the end of the
// result, so a last page of 10 rows leaves the right list empty.
void CStationListViewer::FillRows(BOOL bStatusCode) {
  m_bFillingPage = TRUE;
  // The destructor clears the flag even when reading a record throws. If it stayed set,
  // AddOrUpdateRow would go on using the quiet path for rows added alone.
  struct Reset {
    BOOL& flag;
    ~Reset() { flag = FALSE; }
  } reset{m_bFillingPage};
  for (int row = 1; row <= m_nPageSize && !m_pResult->IsEOF(); ++row) {
    int status = 0;
    CString text = StatusText(m_pResult->m_QualityRank, m_pResult->m_StatusCode, bStatusCode, &status);
    AddOrUpdateRow(1, m_strCategoryValue, m_strListLabel, m_pResult->GetStationSN(), m_pResult->GetStationName(),
                   status, (int)m_pResult->m_Bandwidth, text, row - 1, CString(), row <= STATION_LIST_ROWS ? 0 : 1);
    m_pResult->MoveNext();
  }
}

void CStationListViewer::AddOrUpdateRow(int nOperation, CString strCategoryValue, CString strListLabel, CString strSN,
                                        CString strStationName, int nStatus, int nBandwidth, CString strStatusText,
                                        int nRow, CString strGenreName, int nSide) {
  CStationListCtrl* list = nSide == 0 ? m_pLeftList : nSide == 1 ? m_pRightList : nullptr;
  if (!list || !list->GetSafeHwnd()) return;
  // A row holds no more of a name than a table update stores of one, whatever an older database
  // holds: the list, its tips, menus and boxes then lay out no more than that.
  strStationName = CutShownText(strStationName, CDatabaseUpdater::MAX_NAME_BYTES);
  if (nOperation == 0) {
    UpdateRow(list, strSN, strStationName, strStatusText, nRow);
    return;
  }
  if (nOperation != 1) return;
  // The row goes after the last one, so the order on screen is the order of the calls. nRow counts
  // only for operation 0.
  int item = list->InsertItem(list->GetItemCount(), strSN);
  if (item < 0) return;
  // While a page is filled the list does not draw, and the page is drawn once at its end; a row
  // added alone is drawn at once, with the browser behind it.
  if (m_bFillingPage) {
    list->SetItemText(item, 1, strStationName);
    list->SetItemText(item, 2, strStatusText);
    return;
  }
  list->SetItemRedraw(item, 1, LVIF_TEXT, strStationName, 0, 0, 0, 0);
  list->SetItemRedraw(item, 2, LVIF_TEXT, strStatusText, 0, 0, 0, 0);
}

// The row of the station already on the page (at nRow when it is there, else wherever the list
// has it) is rewritten with the name and status text given, or taken away when no name is given.
void CStationListViewer::UpdateRow(CStationListCtrl* pList, const CString& strSN, const CString& strStationName,
                                   const CString& strStatusText, int nRow) {
  int item = -1;
  // The position given is only a hint, accepted when the SN there matches without regard to case.
  // Otherwise the whole list is searched and the first match is taken.
  if (nRow >= 0 && nRow < pList->GetItemCount() && pList->GetItemText(nRow, 0).CompareNoCase(strSN) == 0)
    item = nRow;
  for (int i = 0; item < 0 && i < pList->GetItemCount(); ++i)
    if (pList->GetItemText(i, 0).CompareNoCase(strSN) == 0) item = i;
  if (item < 0) return;
  if (strStationName.IsEmpty()) {
    // With row 5 remembered, deleting row 2 makes it 4, deleting row 5 itself makes it -1, and
    // deleting row 8 leaves it alone.
    pList->DeleteItem(item);
    // The row remembered as selected keeps pointing at its station.
    if (m_hLastSelectedList == pList->GetSafeHwnd() && m_nLastSelectedRow >= item)
      m_nLastSelectedRow = m_nLastSelectedRow == item ? -1 : m_nLastSelectedRow - 1;
    pList->Invalidate();
    return;
  }
  pList->SetItemRedraw(item, 1, LVIF_TEXT, strStationName, 0, 0, 0, 0);
  pList->SetItemRedraw(item, 2, LVIF_TEXT, strStatusText, 0, 0, 0, 0);
}

// In search mode strKey is the whole statement, and the lists are replaced only once a match is
// known. The other modes empty the lists first and build a statement around strKey. They return
// TRUE even when nothing is found or opened, and FALSE only after an exception while reading; a
// search also returns FALSE when it has no match.
BOOL CStationListViewer::LoadStations(int nListMode, CString strKey, CString strLabel, int nUnused, int nCountryMode,
                                      CString strCountryID) {
  CClientDBManager* manager = GetDBManager();
  if (nListMode == LIST_MODE_SEARCH) {
    // A search that shows nothing leaves the statement of the rows still on screen, which a
    // removal or an edit reads again.
    const CString shown = m_strStatement;
    CloseResult();
    m_strStatement = strKey;
    m_pResult = OpenResult(strKey, TRUE);
    if (!m_pResult) {
      m_strStatement = shown;
      return FALSE;
    }
    try {
      if (m_pResult->IsEOF()) {
        CloseResult();
        m_strStatement = shown;
        ShowMessage(MsgNoMatchingRecords());
        return FALSE;
      }
      // The mode, label and browse flag change only here, after a row was found, so they go on
      // describing the old rows when a search shows nothing.
      m_strCategoryValue.Empty();
      m_nListMode = LIST_MODE_SEARCH;
      m_strListLabel = "Search";
      m_bBrowseList = FALSE;
      EmptyLists();
      ShowFirstPage(FALSE);
    } catch (CException* e) {
      e->Delete();
      DropResult();
      return FALSE;
    }
    return TRUE;
  }

  // Set before the query runs, so that RefreshLists may repeat this statement later even if it
  // finds nothing now.
  m_bBrowseList = TRUE;
  EmptyLists();
  // Every value enters as a text literal; the engine compares it with the numeric columns as a number.
  CString key = AfxDaoTextLiteral(strKey);
  CString statement;
  // Each case leaves its parenthesis open for the optional country test below. Genre 12 with
  // country 5 becomes: select * from station where ( GenreID=[12] and IsDeleted=0  and
  // CountryID=[5] ) followed by kOrderBy, the brackets standing for the text literals.
  switch (nListMode) {
    case LIST_MODE_COUNTRY:
      statement = "select * from station where ( CountryID=" + key + " and IsDeleted=0 ";
      break;
    case LIST_MODE_GENRE:
      statement = "select * from station where ( GenreID=" + key + " and IsDeleted=0 ";
      break;
    case LIST_MODE_LANGUAGE:
      statement = "select * from station where ( LanguageID=" + key + " and IsDeleted=0 ";
      break;
    case LIST_MODE_FAVOURITES:
      statement = "select * from station where ( StationSN in (select StationSN from MyFavourLink where FavourSN=" +
                  key + ") and IsDeleted=0 ";
      break;
    case LIST_MODE_ALL:
      statement = "select * from station where ( " + AllChannelsFilter(manager, strKey) + "IsDeleted=0 ";
      break;
    default:
      // For a mode without a case of its own, strKey is the statement itself. It must also leave a
      // parenthesis open, since the closing one and the order are appended here too.
      statement = strKey;
      break;
  }
  CloseResult();
  CString country = strCountryID;
  country.Trim();
  if (country.IsEmpty())
    statement += " )";
  else
    statement += " and CountryID=" + AfxDaoTextLiteral(country) + " )";
  statement += kOrderBy;
  m_strStatement = statement;
  m_pResult = OpenResult(statement, FALSE);
  if (!m_pResult) {
    // Nothing of the previous query stays on screen, nor its mode for the lists' menu.
    m_nListMode = -1;
    m_strCategoryValue.Empty();
    m_strListLabel.Empty();
    m_nPageCount = 0;
    m_nCurrentPage = 0;
    UpdatePager();
    return TRUE;
  }
  // With a country given, the mode and value kept are those of the country; the genre or other key
  // then lives on only in the statement.
  if (!country.IsEmpty()) {
    m_nListMode = nCountryMode;
    m_strCategoryValue = country;
  } else {
    m_nListMode = nListMode;
    m_strCategoryValue = strKey;
  }
  m_strListLabel = strLabel;
  m_nPageCount = 0;
  m_nCurrentPage = 0;
  try {
    if (m_pResult->IsEOF()) {
      // An empty result is not kept: nothing can be paged or written through it.
      CloseResult();
      UpdatePager();
      return TRUE;
    }
    ShowFirstPage(TRUE);
  } catch (CException* e) {
    e->Delete();
    DropResult();
    AfxMessageBox("exception");
    return FALSE;
  }
  return TRUE;
}

// The filter stands in front of the IsDeleted test, hence its trailing "and". Key 9 gives
// QualityRank=2 and IsDeleted=0, while a key not listed adds no condition, so all stations not
// deleted are shown.
CString CStationListViewer::AllChannelsFilter(CClientDBManager* pManager, const CString& strKey) {
  long key = StringToLong(strKey);
  switch (key) {
    case 8:
      return "(DeleteAt=" + AfxDaoTextLiteral(DELETE_AT_POPULAR) + ")  and ";
    case 9:
      return " QualityRank=2 and ";
    case 10:
      return " stationtypesn=" + AfxDaoTextLiteral(StationTypeCode(pManager, IDS_STATION_TYPE_LIVE_TV)) + " and ";
    case 11:
      return " stationtypesn=" + AfxDaoTextLiteral(StationTypeCode(pManager, IDS_STATION_TYPE_RECORDED_TV)) + " and ";
    case 12:
      return " stationtypesn=" + AfxDaoTextLiteral(StationTypeCode(pManager, IDS_STATION_TYPE_VIDEO_CLIPS)) + " and ";
    case 13:
      return " stationtypesn=" + AfxDaoTextLiteral(StationTypeCode(pManager, IDS_LIST_MODE_GENERAL)) + " and ";
    default:
      return CString();
  }
}

// The result must have at least one row, which callers check with IsEOF, and they empty the lists
// before the call.
void CStationListViewer::ShowFirstPage(BOOL bStatusCode) {
  // A DAO recordset may count only the records visited so far, so it goes to the last one before
  // GetRecordCount and then back to the first for FillRows.
  m_pResult->MoveLast();
  m_pResult->MoveFirst();
  RedrawGuard redraw(this, FALSE);
  long count = m_pResult->GetRecordCount();
  // A started page counts as a whole one: 95 rows give 2 + 1 = 3 pages, and 80 rows give exactly
  // 2.
  m_nPageCount = (int)(count / m_nPageSize + (count % m_nPageSize ? 1 : 0));
  m_nCurrentPage = m_nPageCount ? 1 : 0;
  FillRows(bStatusCode);
  // Turning drawing back on does not by itself promise a repaint of the rows added meanwhile, so
  // both lists are invalidated afterwards.
  redraw.Restore();
  m_pLeftList->Invalidate();
  m_pRightList->Invalidate();
  // The pager's label repaints its parent at once when its text changes; with the browser not
  // drawing meanwhile, the page is painted once, with the lists.
  RedrawGuard viewer(this, TRUE);
  UpdatePager();
}

// The lists' rows and m_strStatement are left alone. With a page count of 0, UpdatePager hides the
// whole pager.
void CStationListViewer::DropResult() {
  CloseResult();
  m_nPageCount = 0;
  m_nCurrentPage = 0;
  UpdatePager();
}

// nFirstRow counts from 0 and is the first row of the page. Page 3 starts at (3 - 1) * 40 = 80 and
// shows the 81st to the 120th row. The caller sets m_nCurrentPage first, because the pager is
// drawn from it.
void CStationListViewer::FillPage(int nFirstRow) {
  if (!m_pResult) return;
  {
    // The inner block ends the guard before the Invalidate below, so that the repaint is asked for
    // when the browser draws again.
    RedrawGuard redraw(this, TRUE);
    EmptyLists();
    try {
      m_pResult->SetAbsolutePosition(nFirstRow);
      FillRows(TRUE);
    } catch (CException* e) {
      // A position past the end shows an empty page.
      e->Delete();
    }
    if (m_hLastSelectedList && m_nLastSelectedRow >= 0) {
      CStationListCtrl* list = m_hLastSelectedList == m_pLeftList->GetSafeHwnd()    ? m_pLeftList
                               : m_hLastSelectedList == m_pRightList->GetSafeHwnd() ? m_pRightList
                                                                                    : nullptr;
      if (list && m_nLastSelectedRow < list->GetItemCount())
        list->SetItemState(m_nLastSelectedRow, 0, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // A remembered row number means nothing on the new page. m_strCurrentSN is not touched, so the
    // current station survives paging.
    m_hLastSelectedList = nullptr;
    m_nLastSelectedRow = -1;
    UpdatePager();
  }
  Invalidate();
}

// Everything shown follows from the page count and the current page. On page 1 of 3 only Next and
// Last appear, on page 2 all four, and on page 3 only First and Previous.
void CStationListViewer::UpdatePager() {
  if (m_nPageCount < 1) {
    ShowIf(m_lblPageCount, FALSE);
    ShowIf(m_editPage, FALSE);
    m_strPage.Empty();
  } else {
    if (m_lblPageCount.GetSafeHwnd()) m_lblPageCount.SetLabelText("/" + IntToString(m_nPageCount));
    m_strPage = IntToString(m_nCurrentPage);
    if (GetSafeHwnd()) UpdateData(FALSE);
    ShowIf(m_editPage, TRUE);
    ShowIf(m_lblPageCount, TRUE);
  }
  BOOL back = m_nPageCount >= 1 && m_nCurrentPage >= 2;
  BOOL forward = m_nPageCount >= 1 && m_nCurrentPage < m_nPageCount;
  ShowIf(m_btnFirst, back);
  ShowIf(m_btnPrevious, back);
  ShowIf(m_btnNext, forward);
  ShowIf(m_btnLast, forward);
  // The go-to button stays hidden in every state; a page is chosen by typing its number and
  // pressing Enter.
  ShowIf(m_btnGoTo, FALSE);
  if (GetSafeHwnd()) Invalidate();
}

// Returns TRUE for every command and does not call the base class, so a command without a case
// here ends here. A new one needs its own case.
BOOL CStationListViewer::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  switch (id) {
    case IDC_PAGE_FIRST:
    case IDC_PAGE_PREVIOUS:
    case IDC_PAGE_NEXT:
    case IDC_PAGE_LAST: {
      for (const PagerButton& b : kPager)
        if (b.id == id) (this->*b.button).ResetHover();
      if (!m_pResult) break;
      if (id == IDC_PAGE_FIRST) m_nCurrentPage = 1;
      // There is no range check on these steps. They rely on UpdatePager hiding Previous and First
      // on page 1, and Next and Last on the last page.
      if (id == IDC_PAGE_PREVIOUS) m_nCurrentPage -= 1;
      if (id == IDC_PAGE_NEXT) m_nCurrentPage += 1;
      if (id == IDC_PAGE_LAST) m_nCurrentPage = m_nPageCount;
      FillPage((m_nCurrentPage - 1) * m_nPageSize);
      break;
    }
    // Enter in a dialog arrives as IDOK. Here it goes to the page box instead of closing the
    // browser.
    case IDOK:
      OnPageBoxEnter();
      break;
    case IDC_ADD_CHANNEL:
      AddNewChannel();
      break;
    default:
      break;
  }
  return TRUE;
}

void CStationListViewer::OnPageBoxEnter() {
  // Enter pressed while another control has the focus is ignored without a message.
  if (!m_pResult || CWnd::GetFocus() != &m_editPage) return;
  BOOL valid = FALSE;
  long n = 0;
  try {
    if (UpdateData(TRUE)) {
      n = StringToLong(m_strPage);
      // Comparing lengths refuses text that is not the plain form of the number: "07" gives 7,
      // which is one character long against two.
      valid = n >= 1 && n <= m_nPageCount && IntToString((int)n).GetLength() == m_strPage.GetLength();
    }
  } catch (CException* e) {
    e->Delete();
  }
  if (valid) {
    if (n == m_nCurrentPage) return;
    m_nCurrentPage = (int)n;
    FillPage((m_nCurrentPage - 1) * m_nPageSize);
    return;
  }
  ShowMessage(LoadText(IDS_BAD_PAGE_VALUE));
  // The box goes back to the page really on screen, because UpdateData(TRUE) may have put the
  // refused text into m_strPage.
  m_strPage = IntToString(m_nCurrentPage);
  UpdateData(FALSE);
}

LRESULT CStationListViewer::OnStationSelected(WPARAM wParam, LPARAM lParam) {
  HWND hList = (HWND)wParam;
  // The test for a non-null handle keeps a null wParam from matching a list that has no window. A
  // handle of neither list returns 1 and changes nothing.
  CStationListCtrl* list = hList && hList == m_pLeftList->GetSafeHwnd()    ? m_pLeftList
                           : hList && hList == m_pRightList->GetSafeHwnd() ? m_pRightList
                                                                           : nullptr;
  if (!list) return 1;
  m_hLastSelectedList = hList;
  m_nLastSelectedRow = (int)lParam;
  m_strCurrentSN = list->GetSelectedSN();
  return 0;
}

void CStationListViewer::SortByColumn(int nColumn, BOOL bAscending) {
  if (!m_pResult || (nColumn != 1 && nColumn != 2)) return;
  CWaitCursor wait;
  CString order = CString(" order by ") + (nColumn == 1 ? "stationname" : "qualityrank") + " " +
                  (bAscending ? "ASC" : "DESC");
  // Works on a copy. m_strStatement keeps its own order, so a later RefreshLists returns to that
  // order.
  CString statement = m_strStatement;
  int at = statement.Find(kOrderBy);
  if (at >= 0) statement = statement.Left(at);
  statement += order;
  CloseResult();
  m_pResult = OpenResult(statement, m_nListMode == LIST_MODE_SEARCH);
  if (!m_pResult) {
    DropResult();
    return;
  }
  // The sorted query picks the same rows, so the page count stays and only the position starts
  // over.
  m_nCurrentPage = 1;
  FillPage(0);
}

CStationListCtrl* CStationListViewer::GetOtherList(CStationListCtrl* pList) {
  if (pList == m_pLeftList) return m_pRightList;
  if (pList == m_pRightList) return m_pLeftList;
  return nullptr;
}

// Counts the rows on the current page, not those of the whole result.
int CStationListViewer::GetTotalItemCount() {
  int count = 0;
  if (m_pLeftList->GetSafeHwnd()) count += m_pLeftList->GetItemCount();
  if (m_pRightList->GetSafeHwnd()) count += m_pRightList->GetItemCount();
  return count;
}

BOOL CStationListViewer::MoveAndRedraw(int x, int y, int cx, int cy) {
  MoveWindow(x, y, cx, cy, TRUE);
  Invalidate();
  UpdateWindow();
  return TRUE;
}

void CStationListViewer::OnMouseMove(UINT nFlags, CPoint point) {}

// A click on a column header is answered but does not sort the list.
void CStationListViewer::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) { *pResult = 0; }

HBRUSH CStationListViewer::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  pDC->SetBkMode(TRANSPARENT);
  return nullptr;
}

void CStationListViewer::OnSetFocus(CWnd* pOldWnd) { Invalidate(); }

void CStationListViewer::OnShowWindow(BOOL bShow, UINT nStatus) {
  CSkinableDialog::OnShowWindow(bShow, nStatus);
  if (bShow) {
    Invalidate();
    if (m_pRightList->GetSafeHwnd()) m_pRightList->Invalidate();
  }
}

void CStationListViewer::OnRButtonDown(UINT nFlags, CPoint point) { CSkinableDialog::OnRButtonDown(nFlags, point); }
