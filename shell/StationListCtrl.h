// CStationListCtrl: one of a browser's two station lists. It reports selections to the browser,
// plays a station on a double-click and offers the station commands on a right-click.
#pragma once

#include "core/Afx.h"
#include "skin/TransparentListCtrl.h"

// Posted to the browser: wParam = the list's window, lParam = the row.
#define WM_STATION_SELECTED (WM_USER + 1)

// Ids of the context menu's commands.
#define ID_STATION_PLAY 1
#define ID_STATION_ADD_TO_FAVOURITES 2
#define ID_STATION_REMOVE 5
#define ID_STATION_DETAILS 6
#define ID_STATION_ADD_NEW_CHANNEL 7

class CStationListCtrl : public CTransparentListCtrl {
  DECLARE_DYNAMIC(CStationListCtrl)
 public:
  CStationListCtrl();
  ~CStationListCtrl() override;

  CString GetSelectedSN() const;
  int GetSelectedRow() const { return m_nSelectedRow; }
  int CellFromPoint(CPoint point, CRect* pCellRect, int* pColumn) const;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
  void DeselectRow(int nRow);
  int DeselectSelected();

 protected:
  void PreSubclassWindow() override;

  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  DECLARE_MESSAGE_MAP()

  int m_nSelectedRow;
  CString m_strSelectedSN;
};
