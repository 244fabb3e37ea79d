#include "skin/SkinHeaderCtrl.h"

BEGIN_MESSAGE_MAP(CSkinHeaderCtrl, CHeaderCtrl)
END_MESSAGE_MAP()

CSkinHeaderCtrl::CSkinHeaderCtrl() : m_nSortColumn(-1), m_bSortAscending(TRUE) {}
CSkinHeaderCtrl::~CSkinHeaderCtrl() = default;
void CSkinHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
void CSkinHeaderCtrl::SetSortIndicator(int nColumn, BOOL bAscending) {
  m_nSortColumn = nColumn;
  m_bSortAscending = bAscending;
}
void CSkinHeaderCtrl::OnPaint() { Default(); }
BOOL CSkinHeaderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }
BOOL CSkinHeaderCtrl::OnSetCursor(CWnd*, UINT, UINT) { return TRUE; }
void CSkinHeaderCtrl::OnLButtonDblClk(UINT, CPoint) {}
void CSkinHeaderCtrl::OnLButtonDown(UINT, CPoint) {}
void CSkinHeaderCtrl::EnsureBackground() {}
