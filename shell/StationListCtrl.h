// CStationListCtrl: one of a browser's two station lists. It reports selections to the browser,
// plays a station on a double-click and offers the station commands on a right-click.
#pragma once

#include "core/Afx.h"
#include "skin/TransparentListCtrl.h"

class CStationListViewer;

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
  afx_msg void OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

  // The browser the list belongs to, or NULL.
  CStationListViewer* GetViewer() const;
  // Posts WM_STATION_SELECTED for the row to the parent.
  void ReportSelection(int nRow);
  // Sorting goes to the browser the list belongs to.
  void SortParentByColumn(int nColumn, BOOL bAscending) override;
  // Plays a station on the control bar of the main window's frame.
  virtual void PlayStation(const CString& strSN);
  // Repaints a row in the list and the same area of the parent.
  void RepaintRow(int nRow);

  int m_nSelectedRow;
  CString m_strSelectedSN;
};
