#include "shell/StationListCtrl.h"

IMPLEMENT_DYNAMIC(CStationListCtrl, CTransparentListCtrl)

BEGIN_MESSAGE_MAP(CStationListCtrl, CTransparentListCtrl)
END_MESSAGE_MAP()

CStationListCtrl::CStationListCtrl() : m_nSelectedRow(-1) {}
CStationListCtrl::~CStationListCtrl() = default;
CString CStationListCtrl::GetSelectedSN() const { return m_strSelectedSN; }
int CStationListCtrl::CellFromPoint(CPoint, CRect*, int*) const { return -1; }
INT_PTR CStationListCtrl::OnToolHitTest(CPoint, TOOLINFO*) const { return -1; }
void CStationListCtrl::DeselectRow(int) {}
int CStationListCtrl::DeselectSelected() { return -1; }
void CStationListCtrl::PreSubclassWindow() { CTransparentListCtrl::PreSubclassWindow(); }
void CStationListCtrl::OnRButtonDown(UINT, CPoint) { Default(); }
void CStationListCtrl::OnRButtonUp(UINT, CPoint) {}
void CStationListCtrl::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CStationListCtrl::OnItemChanged(NMHDR*, LRESULT* pResult) { *pResult = 0; }
void CStationListCtrl::OnSetFocus(CWnd*) { Default(); }
