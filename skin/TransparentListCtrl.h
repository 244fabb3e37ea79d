// CTransparentListCtrl: an owner-drawn report list whose rows show the parent's background under
// their texts; status words are drawn in their own colours; a selection shows only while focused.
#pragma once

#include "core/Afx.h"
#include "gdi/Gdi.h"
#include "skin/SkinHeaderCtrl.h"
#include "ui/ListCtrl.h"

// Size of the background the list keeps of its parent.
#define TRANSPARENT_LIST_BACK_CX 494
#define TRANSPARENT_LIST_BACK_CY 340

class CTransparentListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(CTransparentListCtrl)
 public:
  CTransparentListCtrl();
  ~CTransparentListCtrl() override;

  BOOL SetItemRedraw(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState,
                     UINT nStateMask, LPARAM lParam);
  void DeleteAllItemsQuiet();
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  virtual void DrawSubItem(CDC* pDC, int nItem, CRect rcCell, BOOL bSelected, int nSubItem);
  virtual BOOL OnBeginTrack(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
  void PaintVisibleRows();
  void ToggleSort(int nColumn);

  // The colour a cell's text is drawn in when its row is not highlighted.
  static COLORREF TextColourOf(const CString& strText);

  CSkinHeaderCtrl& GetSkinHeader() { return m_header; }
  int GetSortColumn() const { return m_nSortColumn; }
  BOOL IsSortAscending() const { return m_bSortAscending; }

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 protected:
  void PreSubclassWindow() override;

  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  DECLARE_MESSAGE_MAP()

  // Hands a new sort order to whoever shows the list's rows; the station list asks its browser.
  virtual void SortParentByColumn(int nColumn, BOOL bAscending);
  // Clears the item's selected and focused states and repaints it in the list and the parent.
  void ClearItemSelection(int nItem);
  // Invalidates a rectangle of the list's client area in the list and the same area of the parent.
  void InvalidateHere(const CRect& rc);

  int m_nSortColumn;
  BOOL m_bSortAscending;
  CSkinHeaderCtrl m_header;
  CBitmap m_bmBackground;
};

// The kinds of texts a list can be sorted by.
#define LIST_SORT_INTEGER 2
#define LIST_SORT_TEXT 3
#define LIST_SORT_DATE 4
#define LIST_SORT_REAL 5

// An item's own data with the text of the sort column, while a sort runs.
struct CListSortItem {
  DWORD_PTR dwData;
  CString strText;
};

// Sorts a list by the texts of one column (integers, texts, dates or real numbers).
class CListSortHelper {
 public:
  CListSortHelper(CListCtrl* pList, int nColumn);
  ~CListSortHelper();

  void Sort(BOOL bAscending, int nType);
  static int CALLBACK CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

 private:
  CListCtrl* m_pList;
  int m_nColumn;
};
