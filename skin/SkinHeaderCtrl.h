// CSkinHeaderCtrl: a list header that draws white captions over its parent's background and
// takes no clicks, no sizing and no dragging.
#pragma once

#include "core/Afx.h"
#include "gdi/Gdi.h"
#include "ui/HeaderCtrl.h"

class CSkinHeaderCtrl : public CHeaderCtrl {
 public:
  CSkinHeaderCtrl();
  ~CSkinHeaderCtrl() override;

  // Owner-draw requests of the items; the header paints its captions itself.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  void SetSortIndicator(int nColumn, BOOL bAscending);

  int GetSortColumn() const { return m_nSortColumn; }
  BOOL IsSortAscending() const { return m_bSortAscending; }

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

  // Makes the background bitmap (the header's client size) when it has none of that size.
  void EnsureBackground();

  int m_nSortColumn;
  BOOL m_bSortAscending;
  CBitmap m_bmBackground;
};
