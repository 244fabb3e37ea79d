/*
 * Paints a report list whose cells lie on a picture of the parent, kept in m_bmBackground.
 * PreSubclassWindow creates that bitmap, OnEraseBkgnd passes it to the helper that paints the
 * parent's part, and the row painters copy from it at matching client coordinates. Selection
 * changes invalidate both the list and the parent area under it. The sort helper at the end works
 * apart from the painting: its constructor swaps the item data for wrappers, Sort compares those,
 * and its destructor puts the data back, so the list must outlive it.
 */
#include "skin/TransparentListCtrl.h"

#include <cstdlib>

#include "res/resource.h"
#include "skin/ShownText.h"
#include "ui/ClientDC.h"

IMPLEMENT_DYNAMIC(CTransparentListCtrl, CListCtrl)

namespace {

constexpr COLORREF kTextColour = RGB(255, 255, 255);
constexpr COLORREF kHighlightFill = RGB(240, 240, 240);
constexpr COLORREF kHighlightText = RGB(16, 16, 16);
constexpr COLORREF kSelectedCellFill = RGB(200, 200, 200);
constexpr COLORREF kSelectedCellText = RGB(64, 64, 64);
constexpr int kCellIndent = 15;
// DT_NOPREFIX keeps an ampersand in a cell's text visible instead of turning it into an underline.
constexpr UINT kCellFormat = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_LEFT | DT_TOP;

// Status words and their colours, tried in this order.
struct StatusColour {
  UINT nID;
  COLORREF crText;
};
constexpr StatusColour kStatusColours[] = {
    {IDS_STATUS_LIVE, RGB(120, 255, 0)},  {IDS_STATUS_ONLINE, RGB(160, 255, 0)},
    {IDS_STATUS_OFF_AIR, RGB(255, 60, 60)}, {IDS_STATUS_NEW_STATION, RGB(200, 0, 200)},
    {IDS_STATUS_NON_24_7, RGB(96, 96, 96)},
};

}  // namespace

BEGIN_MESSAGE_MAP(CTransparentListCtrl, CListCtrl)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_ERASEBKGND()
  ON_WM_RBUTTONUP()
  ON_WM_KEYDOWN()
  ON_WM_KILLFOCUS()
  ON_WM_SETFOCUS()
  ON_MESSAGE(WM_SETFONT, OnSetFont)
  ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CTransparentListCtrl::CTransparentListCtrl() : m_nSortColumn(-1), m_bSortAscending(TRUE) {}

CTransparentListCtrl::~CTransparentListCtrl() = default;

// The whole cell must equal a status word, ignoring case; a word with other text around it gets
// the default colour. The words come from string resources, and one that fails to load is skipped.
COLORREF CTransparentListCtrl::TextColourOf(const CString& strText) {
  for (const StatusColour& s : kStatusColours) {
    CString strWord;
    if (strWord.LoadString(s.nID) && strText.CompareNoCase(strWord) == 0) return s.crText;
  }
  return kTextColour;
}

void CTransparentListCtrl::PreSubclassWindow() {
  if (CHeaderCtrl* pHeader = GetHeaderCtrl()) m_header.SubclassWindow(pHeader->m_hWnd);
  CListCtrl::PreSubclassWindow();
  // Frees a bitmap left from an earlier attachment before a new one is created in the same member.
  m_bmBackground.DeleteObject();
  CWnd* pParent = GetParent();
  CClientDC dc(pParent ? pParent : this);
  m_bmBackground.CreateCompatibleBitmap(&dc, TRANSPARENT_LIST_BACK_CX, TRANSPARENT_LIST_BACK_CY);
}

BOOL CTransparentListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Windows sends WM_MEASUREITEM to the control's parent, which reflects it here; answering TRUE
  // stops further handling, so the height set by MeasureItem stands.
  if (message == WM_MEASUREITEM && lParam) {
    MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CTransparentListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* pHdr = reinterpret_cast<NMHDR*>(lParam);
  // The header is a child of the list, so its notifications arrive here. Both codes are tested
  // because the header may send the ANSI or the Unicode form.
  if (pHdr && (pHdr->code == HDN_BEGINTRACKA || pHdr->code == HDN_BEGINTRACKW))
    if (OnBeginTrack((UINT)pHdr->idFrom, pHdr, pResult)) return TRUE;
  return CListCtrl::OnNotify(wParam, lParam, pResult);
}

// FALSE lets the base class handle the start of a column drag; an override that returns TRUE ends
// the handling in OnNotify and supplies the answer through the result pointer.
BOOL CTransparentListCtrl::OnBeginTrack(UINT, NMHDR*, LRESULT*) { return FALSE; }

void CTransparentListCtrl::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  LOGFONT lf{};
  CFont* pFont = GetFont();
  if (pFont && pFont->GetLogFont(&lf)) {
    // lfHeight is negative when it gives the character height and positive when it gives the cell
    // height, so the sign is dropped: -11 gives rows 12 pixels high.
    lpMeasureItemStruct->itemHeight = (UINT)(std::abs(lf.lfHeight) + 1);
    return;
  }
  CClientDC dc(this);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  lpMeasureItemStruct->itemHeight = (UINT)(tm.tmHeight + 1);
}

LRESULT CTransparentListCtrl::OnSetFont(WPARAM, LPARAM) {
  // The default handling must store the font first, because the measuring set off below reads it
  // back through GetFont.
  LRESULT lResult = Default();
  // The control measures its rows only when it is told it moved.
  CRect rc;
  GetWindowRect(&rc);
  WINDOWPOS wp{};
  wp.hwnd = m_hWnd;
  wp.cx = rc.Width();
  wp.cy = rc.Height();
  wp.flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return lResult;
}

BOOL CTransparentListCtrl::OnEraseBkgnd(CDC*) {
  // The parent's own painting under the list, without whatever lies over it on the screen.
  PrintBackgroundUnder(this, GetParent(), &m_bmBackground);
  // TRUE tells Windows that the background is done, so it is not erased again with a brush.
  return TRUE;
}

void CTransparentListCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  if (!pDC) return;
  int nItem = (int)lpDrawItemStruct->itemID;
  int nSaved = pDC->SaveDC();

  UINT nState = GetItemState(nItem, 0xFFFF);
  // A drop target is highlighted regardless of focus; a selected row needs the focus or the
  // LVS_SHOWSELALWAYS style.
  BOOL bHighlight = (nState & LVIS_DROPHILITED) ||
                    ((nState & LVIS_SELECTED) && (GetFocus() == this || (GetStyle() & LVS_SHOWSELALWAYS)));

  CRect rcRow;
  GetItemRect(nItem, &rcRow, LVIR_BOUNDS);
  CRect rcClient;
  GetClientRect(&rcClient);
  // Widens the row to the client edge, so the strip to the right of the last column gets the
  // background too.
  if (rcRow.right < rcClient.right) rcRow.right = rcClient.right;
  // The whole background bitmap is copied below, and this clip confines it to the row; without it,
  // drawing one row would paint over its neighbours. RestoreDC removes the clip again.
  pDC->IntersectClipRect(&rcRow);

  pDC->FillSolidRect(&rcRow, RGB(0, 0, 0));
  if (m_bmBackground.GetSafeHandle()) {
    CDC mem;
    mem.CreateCompatibleDC(pDC);
    CBitmap* pOld = mem.SelectObject(&m_bmBackground);
    // Source and target both start at 0,0, so the picture stays fixed to the client area while
    // rows scroll over it. Parts of a row beyond the bitmap's size stay black.
    pDC->BitBlt(0, 0, TRANSPARENT_LIST_BACK_CX, TRANSPARENT_LIST_BACK_CY, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(pOld);
  }

  // Each cell lies where its column lies, column 0 (the hidden key) included.
  pDC->SetBkMode(TRANSPARENT);
  int x = rcRow.left;
  for (int k = 0; GetColumn(k, nullptr); ++k) {
    int cx = GetColumnWidth(k);
    CRect rcCell(x, rcRow.top, x + cx, rcRow.bottom);
    // Advances before the skip below, so an empty cell still takes up its width and later columns
    // keep their places.
    x += cx;
    CString strText = GetItemText(nItem, k);
    // Skipping here also leaves out the highlight fill, so an empty cell of a highlighted row
    // keeps showing the background.
    if (strText.IsEmpty() || cx <= 0) continue;
    CRect rcText = rcCell;
    rcText.left += kCellIndent;
    if (bHighlight) {
      pDC->FillSolidRect(&rcCell, kHighlightFill);
      pDC->SetTextColor(kHighlightText);
    } else {
      pDC->SetTextColor(TextColourOf(strText));
    }
    pDC->DrawText(FitShownText(pDC, strText, rcText, kCellFormat), &rcText, kCellFormat);
  }
  pDC->RestoreDC(nSaved);
}

void CTransparentListCtrl::DrawSubItem(CDC* pDC, int nItem, CRect rcCell, BOOL bSelected, int nSubItem) {
  if (!pDC || nItem == -1 || nItem >= GetCountPerPage()) return;
  if (bSelected) {
    pDC->FillSolidRect(&rcCell, kSelectedCellFill);
  } else if (m_bmBackground.GetSafeHandle()) {
    CDC mem;
    mem.CreateCompatibleDC(pDC);
    CBitmap* pOld = mem.SelectObject(&m_bmBackground);
    pDC->BitBlt(rcCell.left, rcCell.top, rcCell.Width(), rcCell.Height(), &mem, rcCell.left, rcCell.top, SRCCOPY);
    mem.SelectObject(pOld);
  }
  COLORREF crText = bSelected ? kSelectedCellText : kTextColour;
  // A disabled list uses the normal text colour even on a selected cell.
  if (!IsWindowEnabled()) crText = kTextColour;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(crText);
  CString strText = GetItemText(nItem, nSubItem);
  pDC->DrawText(FitShownText(pDC, strText, rcCell, kCellFormat), &rcCell, kCellFormat);
}

void CTransparentListCtrl::PaintVisibleRows() {
  CRect rcClient;
  GetClientRect(&rcClient);
  CClientDC dc(this);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap bm;
  // At least one pixel each way, since a list sized to nothing would otherwise ask for an empty
  // bitmap.
  bm.CreateCompatibleBitmap(&dc, std::max(1, rcClient.Width()), std::max(1, rcClient.Height()));
  CBitmap* pOld = mem.SelectObject(&bm);
  // White is the neutral value for the SRCAND copy at the end: ANDed with white, a screen pixel
  // keeps its colour, so areas without rows stay as they were.
  mem.FillSolidRect(&rcClient, RGB(255, 255, 255));
  if (CFont* pFont = GetFont()) mem.SelectObject(pFont);
  int nTop = GetTopIndex();
  int nEnd = std::min(nTop + GetCountPerPage(), GetItemCount());
  for (int nItem = nTop; nItem < nEnd; ++nItem) {
    CRect rcRow;
    GetItemRect(nItem, &rcRow, LVIR_BOUNDS);
    BOOL bSelected = (GetItemState(nItem, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    int x = rcRow.left;
    for (int nSub = 0; nSub <= 2; ++nSub) {
      int cx = GetColumnWidth(nSub);
      DrawSubItem(&mem, nItem, CRect(x, rcRow.top, x + cx, rcRow.bottom), bSelected, nSub);
      x += cx;
    }
  }
  dc.BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &mem, 0, 0, SRCAND);
  // The bitmap has to leave the memory DC before both are destroyed, as GDI does not delete a
  // selected bitmap.
  mem.SelectObject(pOld);
}

// A repeated column flips the direction, while another column keeps the current one. From the
// initial state, column 2 sorts ascending, column 2 again descending, and column 3 then descending
// as well.
void CTransparentListCtrl::ToggleSort(int nColumn) {
  if (nColumn == m_nSortColumn)
    m_bSortAscending = !m_bSortAscending;
  else
    m_nSortColumn = nColumn;
  SortParentByColumn(m_nSortColumn, m_bSortAscending);
  m_header.SetSortIndicator(m_nSortColumn, m_bSortAscending);
}

// Does nothing here, so in a plain list ToggleSort changes just the stored order and the header's
// indicator; a derived class does the reordering.
void CTransparentListCtrl::SortParentByColumn(int, BOOL) {}

BOOL CTransparentListCtrl::SetItemRedraw(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage,
                                         UINT nState, UINT nStateMask, LPARAM lParam) {
  BOOL bSet = SetItem(nItem, nSubItem, nMask, lpszItem, nImage, nState, nStateMask, lParam);
  if (bSet) {
    CRect rc;
    GetItemRect(nItem, &rc, LVIR_BOUNDS);
    InvalidateHere(rc);
    // Makes the parent paint its invalidated area now instead of when the message queue runs
    // empty.
    if (CWnd* pParent = GetParent()) pParent->UpdateWindow();
  }
  return bSet;
}

void CTransparentListCtrl::DeleteAllItemsQuiet() {
  // With redraw off, the removal causes no repainting in between; it must be switched on again or
  // the list stops updating.
  SendMessage(WM_SETREDRAW, FALSE);
  DeleteAllItems();
  SendMessage(WM_SETREDRAW, TRUE);
}

void CTransparentListCtrl::InvalidateHere(const CRect& rc) {
  InvalidateRect(&rc);
  if (CWnd* pParent = GetParent()) {
    // MapWindowPoints changes the rectangle in place, so a copy is converted to the parent's
    // coordinates.
    CRect rcParent = rc;
    MapWindowPoints(pParent, &rcParent);
    pParent->InvalidateRect(&rcParent);
  }
}

void CTransparentListCtrl::ClearItemSelection(int nItem) {
  SetItemState(nItem, 0, LVIS_SELECTED | LVIS_FOCUSED);
  CRect rc;
  if (GetItemRect(nItem, &rc, LVIR_BOUNDS)) InvalidateHere(rc);
}

void CTransparentListCtrl::OnLButtonDown(UINT, CPoint) {
  if (GetFocus() != this) SetFocus();
  int nSelected = GetNextItem(-1, LVNI_SELECTED);
  // The old selection goes before Default runs, because Default is what selects the row under the
  // pointer; in the reverse order the new selection would be cleared.
  if (nSelected >= 0) ClearItemSelection(nSelected);
  Default();
  if (CWnd* pParent = GetParent()) pParent->UpdateWindow();
}

void CTransparentListCtrl::OnLButtonDblClk(UINT, CPoint) { Default(); }

void CTransparentListCtrl::OnRButtonUp(UINT, CPoint) { Default(); }

// The list has no keyboard navigation.
void CTransparentListCtrl::OnKeyDown(UINT, UINT, UINT) {}

void CTransparentListCtrl::OnKillFocus(CWnd*) {
  Default();
  int nSelected = GetNextItem(-1, LVNI_SELECTED);
  if (nSelected >= 0) ClearItemSelection(nSelected);
  if (CWnd* pParent = GetParent()) pParent->UpdateWindow();
}

void CTransparentListCtrl::OnSetFocus(CWnd*) {
  int nSelected = GetNextItem(-1, LVNI_SELECTED);
  CWnd* pParent = GetParent();
  if (nSelected >= 0 && pParent) {
    CRect rc;
    GetItemRect(nSelected, &rc, LVIR_BOUNDS);
    MapWindowPoints(pParent, &rc);
    pParent->InvalidateRect(&rc);
    pParent->UpdateWindow();
  }
  Default();
}

// ---- sorting by a column's texts --------------------------------------------------------------

CListSortHelper::CListSortHelper(CListCtrl* pList, int nColumn) : m_pList(pList), m_nColumn(nColumn) {
  for (int i = 0; i < m_pList->GetItemCount(); ++i) {
    auto* pItem = new CListSortItem{m_pList->GetItemData(i), m_pList->GetItemText(i, m_nColumn)};
    m_pList->SetItemData(i, reinterpret_cast<DWORD_PTR>(pItem));
  }
}

CListSortHelper::~CListSortHelper() {
  for (int i = 0; i < m_pList->GetItemCount(); ++i) {
    auto* pItem = reinterpret_cast<CListSortItem*>(m_pList->GetItemData(i));
    if (!pItem) continue;
    // The item's own data is restored before the wrapper holding it is deleted.
    m_pList->SetItemData(i, pItem->dwData);
    delete pItem;
  }
}

void CListSortHelper::Sort(BOOL bAscending, int nType) {
  // One parameter carries both kind and direction: a descending integer sort passes -2, which
  // works because no kind is 0.
  m_pList->SortItems(&CListSortHelper::CompareItems, (DWORD_PTR)(LPARAM)(bAscending ? nType : -nType));
}

// Gets the wrappers, not the items' own data, so it may run only through a live helper. With
// lParamSort -2, the texts "10" and "9" give 10 - 9 = 1, times direction -1 is -1, and "10" comes
// first.
int CALLBACK CListSortHelper::CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  const auto* p1 = reinterpret_cast<const CListSortItem*>(lParam1);
  const auto* p2 = reinterpret_cast<const CListSortItem*>(lParam2);
  if (!p1 || !p2) return 0;
  int nDirection = lParamSort < 0 ? -1 : 1;
  int nResult = 0;
  switch (std::labs((long)lParamSort)) {
    case LIST_SORT_INTEGER: nResult = std::atoi(p1->strText) - std::atoi(p2->strText); break;
    case LIST_SORT_TEXT: nResult = p1->strText.CompareNoCase(p2->strText); break;
    case LIST_SORT_DATE: {
      COleDateTime t1, t2;
      if (!t1.ParseDateTime(p1->strText) || !t2.ParseDateTime(p2->strText)) return 0;
      nResult = t1 < t2 ? -1 : 1;
      break;
    }
    case LIST_SORT_REAL: nResult = std::atof(p2->strText) > std::atof(p1->strText) ? -1 : 1; break;
    default: return 0;
  }
  return nResult * nDirection;
}
