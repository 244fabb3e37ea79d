#include "shell/StationListViewer.h"

#include "database/StationRecordset.h"
#include "ui/ListCtrl.h"

IMPLEMENT_DYNAMIC(CStationListViewer, CSkinableDialog)

BEGIN_MESSAGE_MAP(CStationListViewer, CSkinableDialog)
  ON_MESSAGE(WM_STATION_SELECTED, OnStationSelected)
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
      m_pLeftList(nullptr),
      m_pRightList(nullptr),
      m_hLastSelectedList(nullptr),
      m_nLastSelectedRow(-1),
      m_hListFont(nullptr),
      m_hOwnFont(nullptr) {}

CStationListViewer::~CStationListViewer() { CloseResult(); }

void CStationListViewer::DoDataExchange(CDataExchange* pDX) { CSkinableDialog::DoDataExchange(pDX); }

BOOL CStationListViewer::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  return TRUE;
}

BOOL CStationListViewer::OnCommand(WPARAM wParam, LPARAM lParam) { return TRUE; }

BOOL CStationListViewer::LoadStations(int nListMode, CString strKey, CString strLabel, int nUnused, int nCountryMode,
                                      CString strCountryID) {
  return FALSE;
}

void CStationListViewer::FillPage(int nFirstRow) {}

void CStationListViewer::UpdatePager() {}

LRESULT CStationListViewer::OnStationSelected(WPARAM wParam, LPARAM lParam) { return 1; }

void CStationListViewer::SortByColumn(int nColumn, BOOL bAscending) {}

void CStationListViewer::AddOrUpdateRow(int nOperation, CString strCategoryValue, CString strListLabel, CString strSN,
                                        CString strStationName, int nStatus, int nBandwidth, CString strStatusText,
                                        int nRow, CString strGenreName, int nSide) {}

CStationListCtrl* CStationListViewer::GetOtherList(CStationListCtrl* pList) { return nullptr; }

int CStationListViewer::GetTotalItemCount() { return 0; }

BOOL CStationListViewer::MoveAndRedraw(int x, int y, int cx, int cy) { return TRUE; }

CString CStationListViewer::StatusText(long lQualityRank, long lStatusCode, BOOL bStatusCode, int* pnStatus) {
  return CString();
}

COLORREF CStationListViewer::StatusColour(const CString& strStatusText) { return 0; }

CClientDBManager* CStationListViewer::GetDBManager() { return nullptr; }

BOOL CStationListViewer::ShowMessage(CString strText) { return FALSE; }

void CStationListViewer::CloseResult() {
  if (m_pResult) {
    if (m_pResult->IsOpen()) m_pResult->Close();
    delete m_pResult;
    m_pResult = nullptr;
  }
}

void CStationListViewer::EmptyLists() {}

void CStationListViewer::FillRows(BOOL bStatusCode) {}

void CStationListViewer::OnPageBoxEnter() {}

void CStationListViewer::OnMouseMove(UINT nFlags, CPoint point) {}

void CStationListViewer::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) { *pResult = 0; }

HBRUSH CStationListViewer::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  pDC->SetBkMode(TRANSPARENT);
  return nullptr;
}

void CStationListViewer::OnSetFocus(CWnd* pOldWnd) { Invalidate(); }

void CStationListViewer::OnShowWindow(BOOL bShow, UINT nStatus) { CSkinableDialog::OnShowWindow(bShow, nStatus); }

void CStationListViewer::OnRButtonDown(UINT nFlags, CPoint point) { CSkinableDialog::OnRButtonDown(nFlags, point); }
