#include "skin/TransparentListCtrl.h"

IMPLEMENT_DYNAMIC(CTransparentListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CTransparentListCtrl, CListCtrl)
END_MESSAGE_MAP()

CTransparentListCtrl::CTransparentListCtrl() : m_nSortColumn(-1), m_bSortAscending(TRUE) {}
CTransparentListCtrl::~CTransparentListCtrl() = default;

BOOL CTransparentListCtrl::SetItemRedraw(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage,
                                         UINT nState, UINT nStateMask, LPARAM lParam) {
  return SetItem(nItem, nSubItem, nMask, lpszItem, nImage, nState, nStateMask, lParam);
}
void CTransparentListCtrl::DeleteAllItemsQuiet() { DeleteAllItems(); }
void CTransparentListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
void CTransparentListCtrl::DrawSubItem(CDC*, int, CRect, BOOL, int) {}
BOOL CTransparentListCtrl::OnBeginTrack(UINT, NMHDR*, LRESULT*) { return FALSE; }
void CTransparentListCtrl::PaintVisibleRows() {}
void CTransparentListCtrl::ToggleSort(int) {}
COLORREF CTransparentListCtrl::TextColourOf(const CString&) { return RGB(255, 255, 255); }
BOOL CTransparentListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
}
BOOL CTransparentListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return CListCtrl::OnNotify(wParam, lParam, pResult);
}
void CTransparentListCtrl::PreSubclassWindow() { CListCtrl::PreSubclassWindow(); }
void CTransparentListCtrl::OnLButtonDown(UINT, CPoint) { Default(); }
void CTransparentListCtrl::OnLButtonDblClk(UINT, CPoint) { Default(); }
BOOL CTransparentListCtrl::OnEraseBkgnd(CDC*) { return TRUE; }
void CTransparentListCtrl::OnRButtonUp(UINT, CPoint) { Default(); }
void CTransparentListCtrl::OnKeyDown(UINT, UINT, UINT) {}
void CTransparentListCtrl::OnKillFocus(CWnd*) { Default(); }
void CTransparentListCtrl::OnSetFocus(CWnd*) { Default(); }
LRESULT CTransparentListCtrl::OnSetFont(WPARAM, LPARAM) { return Default(); }
void CTransparentListCtrl::MeasureItem(LPMEASUREITEMSTRUCT) {}
void CTransparentListCtrl::ClearItemSelection(int) {}
void CTransparentListCtrl::InvalidateHere(const CRect&) {}

CListSortHelper::CListSortHelper(CListCtrl* pList, int nColumn) : m_pList(pList), m_nColumn(nColumn) {}
CListSortHelper::~CListSortHelper() = default;
void CListSortHelper::Sort(BOOL, int) {}
int CALLBACK CListSortHelper::CompareItems(LPARAM, LPARAM, LPARAM) { return 0; }
