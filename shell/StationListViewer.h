// CStationListViewer: the station browser of a list page. It runs one station query (a genre,
// optionally narrowed to a country, or a finished search statement), keeps its result open and
// shows it a page of 40 at a time in two lists of 20 rows with a pager below them. It also keeps
// the current station: the one last selected in its lists or last started by the control bar,
// on which its station commands act.
#pragma once

#include "core/Afx.h"
#include "shell/SelectAllEdit.h"
#include "skin/SkinButton.h"
#include "skin/SkinLabel.h"
#include "skin/SkinableDialog.h"

class CStationListCtrl;
class CStationRecordset;
class CClientDBManager;

#define IDD_STATION_LIST_VIEWER 135

#ifndef WM_STATION_SELECTED
#define WM_STATION_SELECTED (WM_USER + 1)
#endif

// How the shown list was selected; the numbers follow the list-mode titles of the string table.
enum ListMode {
  LIST_MODE_ALL = 1,
  LIST_MODE_FAVOURITES = 2,
  LIST_MODE_COUNTRY = 3,
  LIST_MODE_GENRE = 4,
  LIST_MODE_LANGUAGE = 5,
  LIST_MODE_HISTORY = 6,
  LIST_MODE_SEARCH = 7,
};

// The pager's buttons and the browser's other commands.
#define IDC_PAGE_FIRST 3201
#define IDC_PAGE_PREVIOUS 3202
#define IDC_PAGE_NEXT 3203
#define IDC_PAGE_LAST 3204
#define IDC_PAGE_GOTO 3205
#define IDC_ADD_CHANNEL 3011
#define IDC_STATION_LIST_LEFT 1131
#define IDC_STATION_LIST_RIGHT 1132
#define IDC_PAGE_COUNT_LABEL 1196
#define IDC_PAGE_BOX 1197
#define IDC_SEARCHING_LABEL 1070

// Rows of one page, and of one of its lists.
#define STATION_PAGE_SIZE 40
#define STATION_LIST_ROWS 20

class CStationListViewer : public CSkinableDialog {
  DECLARE_DYNAMIC(CStationListViewer)
 public:
  explicit CStationListViewer(CWnd* pParent = nullptr);
  ~CStationListViewer() override;

  // Queries and display.
  BOOL LoadStations(int nListMode, CString strKey, CString strLabel, int nUnused, int nCountryMode,
                    CString strCountryID);
  void FillPage(int nFirstRow);
  void UpdatePager();
  afx_msg LRESULT OnStationSelected(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDatabaseReplaced(WPARAM wParam, LPARAM lParam);
  CString GetCurrentStationSN() const { return m_strCurrentSN; }
  // Not called by the program.
  void SortByColumn(int nColumn, BOOL bAscending);
  // Operation 1 appends a row to the left (side 0) or right (side 1) list; operation 0 rewrites
  // the station's row already there with the name and status text, or takes it away when no
  // name is given.
  void AddOrUpdateRow(int nOperation, CString strCategoryValue, CString strListLabel, CString strSN,
                      CString strStationName, int nStatus, int nBandwidth, CString strStatusText, int nRow,
                      CString strGenreName, int nSide);
  CStationListCtrl* GetOtherList(CStationListCtrl* pList);
  int GetTotalItemCount();
  BOOL MoveAndRedraw(int x, int y, int cx, int cy);

  // Commands on single stations.
  virtual int UpdateStationStatus(CString strSN, int nStatus);
  virtual int AddToFavourites(int nGroup, CString strSN);
  virtual void RemoveFromAllFavourites(CString strSN);
  virtual void RemoveStation(CStationListCtrl* pList, int nRow);
  virtual void ViewModifyDetails();
  // The channel editor for the given station (the one a player plays, say), whatever is current.
  virtual void ViewStationDetails(CString strSN);
  virtual void AddNewChannel();
  virtual void SetNowPlayingSN(CString strSN);
  // Not called by the program.
  virtual void PlaySelected(CString strSN, CString strUnused);
  virtual void CheckAll();
  virtual void SetHistoryFlag(int nHistoryID);

  // The status text a row shows: the StatusCode test first when bStatusCode is set, then the
  // QualityRank. *pnStatus receives the status the row counts as.
  static CString StatusText(long lQualityRank, long lStatusCode, BOOL bStatusCode, int* pnStatus = nullptr);

  // Read by the lists and by the station commands.
  CStationRecordset* m_pResult;
  CSkinButton m_btnFirst;
  CSkinButton m_btnPrevious;
  CSkinButton m_btnNext;
  CSkinButton m_btnLast;
  CSkinButton m_btnGoTo;
  CSkinLabel m_lblPageCount;
  // "Searching...", shown below the left list while a search reads the catalogue.
  CSkinLabel m_lblSearching;
  CSelectAllEdit m_editPage;
  CString m_strPage;
  int m_nPageCount;
  int m_nCurrentPage;
  int m_nPageSize;
  int m_nListMode;
  CString m_strCategoryValue;
  CString m_strListLabel;
  CString m_strCurrentSN;
  // The station last started by the control bar; it stays current after a removal.
  CString m_strPlayingSN;
  BOOL m_bBrowseList;
  // Rows 1 to 20 of the page, and rows 21 to 40; owned, subclassed from 1131 and 1132.
  CStationListCtrl* m_pLeftList;
  CStationListCtrl* m_pRightList;
  CString m_strStatement;
  HWND m_hLastSelectedList;
  int m_nLastSelectedRow;
  // The lists' font before the browser changed it, and the browser's own.
  HFONT m_hListFont;
  HFONT m_hOwnFont;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}

  // The database manager of the main dialog, or NULL.
  virtual CClientDBManager* GetDBManager();
  // A message through the main dialog, the browser as parent; TRUE when closed with OK.
  virtual BOOL ShowMessage(CString strText);
  // The station result of the statement from the manager, or NULL.
  virtual CStationRecordset* OpenStatement(CClientDBManager* pManager, const CString& strStatement);

  // Switches drawing off while it lives: of both lists, or of the browser itself.
  class RedrawGuard {
   public:
    RedrawGuard(CStationListViewer* pViewer, BOOL bViewer);
    ~RedrawGuard() { Restore(); }
    RedrawGuard(const RedrawGuard&) = delete;
    RedrawGuard& operator=(const RedrawGuard&) = delete;
    void Restore();

   private:
    CStationListViewer* m_pViewer;
    BOOL m_bViewer;
    BOOL m_bOff;
  };

  void CloseResult();
  // The browser's result over the statement, or NULL. A search while the catalogue's folded names
  // are still read (it then reads the table, most of a second over a large one) shows the
  // searching line while it runs, painted before it starts; any other shows nothing.
  CStationRecordset* OpenResult(const CString& strStatement, BOOL bSearch);
  void UpdateRow(CStationListCtrl* pList, const CString& strSN, const CString& strStationName,
                 const CString& strStatusText, int nRow);
  // Runs the shown list's statement again and shows the current page, or the last one that is
  // left; a search that showed nothing of its own keeps the lists as they are.
  void RefreshLists();
  // The result closed and nothing left to page.
  void DropResult();
  void EmptyLists();
  // The record count, the page count and the first page from the result's first row.
  void ShowFirstPage(BOOL bStatusCode);
  // Up to a page of rows from the result's current row on.
  void FillRows(BOOL bStatusCode);
  void OnPageBoxEnter();
  // TRUE while FillRows adds the rows of a page.
  BOOL m_bFillingPage;
  // The filter of the special lists of mode 1, by their key, ending in " and ".
  static CString AllChannelsFilter(CClientDBManager* pManager, const CString& strKey);

  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);

  DECLARE_MESSAGE_MAP()
};
