/*
 * Shows stations in a list whose first column identifies each one, and turns mouse and focus
 * events into messages or calls to other windows. A change of selection is posted to the parent as
 * WM_STATION_SELECTED, while a right-click sends the same message and waits, because the menu
 * commands that follow rely on it. Playing goes through the main window to the player control bar;
 * the other commands go to the parent browser. Tool tips take two steps: a hit test packs row and
 * column into one id, and the text request unpacks it again.
 */
#include "shell/StationListCtrl.h"

#include "core/Exceptions.h"
#include "foundation/MessageTexts.h"
#include "playback/PlayerControlViewer.h"
#include "res/resource.h"
#include "shell/MainDialog.h"
#include "shell/StationListViewer.h"
#include "shell/TabPagesViewer.h"
#include "skin/ShownText.h"
#include "ui/ClientDC.h"
#include "ui/Cursor.h"
#include "ui/Menu.h"
#include "ui/WinApp.h"

IMPLEMENT_DYNAMIC(CStationListCtrl, CTransparentListCtrl)

namespace {

constexpr int kColumnSN = 0;
constexpr int kColumnName = 1;
constexpr int kFavouritesGroup = 0;
constexpr const char* kFavouritesGroupName = "Favourites";
// Tool ids: the row in the upper bits, the column in the lower ten, plus one so that none is 0.
constexpr int kToolColumnBits = 10;
// Ten one bits (1023), so this must change together with kToolColumnBits.
constexpr int kToolColumnMask = 0x3FF;
// Columns are this wide outside report view.
constexpr int kColumnWidthOutsideReport = 100000;
// Taken off the column width before a text is measured for its tip.
constexpr int kTextIndent = 15;

CString LoadText(UINT nID) {
  CString s;
  s.LoadString(nID);
  return s;
}

// The result is null when there is no main window or it is of another class, so each caller tests
// it.
CMainDialog* MainDialog() { return dynamic_cast<CMainDialog*>(AfxGetMainWnd()); }

}  // namespace

// The tool tip entry spans the whole id range because the id differs from cell to cell and cannot
// be listed beforehand.
BEGIN_MESSAGE_MAP(CStationListCtrl, CTransparentListCtrl)
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
  ON_WM_SETFOCUS()
  ON_NOTIFY_RANGE(TTN_NEEDTEXT, 0, 0xFFFFFFFF, OnToolTipText)
END_MESSAGE_MAP()

CStationListCtrl::CStationListCtrl() : m_nSelectedRow(-1) {}

CStationListCtrl::~CStationListCtrl() = default;

// EnableToolTips makes MFC call OnToolHitTest as the mouse moves over the list.
void CStationListCtrl::PreSubclassWindow() {
  EnableToolTips(TRUE);
  CTransparentListCtrl::PreSubclassWindow();
}

// The IsKindOf test is what makes the static_cast valid. Under a parent of another class the
// result is null, and callers then skip the browser's part.
CStationListViewer* CStationListCtrl::GetViewer() const {
  CWnd* pParent = GetParent();
  return pParent && pParent->IsKindOf(RUNTIME_CLASS(CStationListViewer)) ? static_cast<CStationListViewer*>(pParent)
                                                                         : nullptr;
}

void CStationListCtrl::SortParentByColumn(int nColumn, BOOL bAscending) {
  if (CStationListViewer* pViewer = GetViewer()) pViewer->SortByColumn(nColumn, bAscending);
}

// Keeps the last selected station even after the selection is cleared, when GetSelectedRow already
// gives -1.
CString CStationListCtrl::GetSelectedSN() const { return m_strSelectedSN; }

// Posting lets the list finish its own event first. The parent gets a row number that was right at
// posting time, so rows may have changed before it is handled.
void CStationListCtrl::ReportSelection(int nRow) {
  if (CWnd* pParent = GetParent()) pParent->PostMessage(WM_STATION_SELECTED, reinterpret_cast<WPARAM>(m_hWnd), nRow);
}

// The control also notifies when a row loses its selection, so the selected row is looked up
// afresh instead of being read from the notification. With nothing selected the row becomes -1,
// m_strSelectedSN stays as it was and nothing is posted.
void CStationListCtrl::OnItemChanged(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  m_nSelectedRow = GetNextItem(-1, LVNI_SELECTED);
  if (m_nSelectedRow < 0) return;
  m_strSelectedSN = GetItemText(m_nSelectedRow, kColumnSN);
  ReportSelection(m_nSelectedRow);
}

void CStationListCtrl::OnLButtonDblClk(UINT, CPoint) {
  // The control handles the double-click first, so the lookup below sees the selection it leaves.
  Default();
  int nRow = GetNextItem(-1, LVNI_SELECTED);
  if (nRow < 0) return;
  m_strSelectedSN = GetItemText(nRow, kColumnSN);
  ReportSelection(nRow);
  if (m_strSelectedSN.IsEmpty()) return;
  // PlayStation takes a reference; the copy keeps the text unchanged if a selection event rewrites
  // m_strSelectedSN during the call.
  CString strSN = m_strSelectedSN;
  ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  PlayStation(strSN);
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

// Any missing link from main window to frame to control bar ends the request silently.
void CStationListCtrl::PlayStation(const CString& strSN) {
  CMainDialog* pMain = MainDialog();
  CTabPagesViewer* pFrame = pMain ? pMain->GetFrame() : nullptr;
  if (CPlayerControlViewer* pControl = pFrame ? pFrame->GetControlBar() : nullptr) pControl->PlayStation(strSN);
}

// The list's own area must be invalidated first, because the conversion then rewrites rc into the
// parent's coordinates. A row without a rectangle, such as one out of range, is skipped.
void CStationListCtrl::RepaintRow(int nRow) {
  CRect rc;
  if (!GetItemRect(nRow, &rc, LVIR_BOUNDS)) return;
  InvalidateRect(&rc);
  if (CWnd* pParent = GetParent()) {
    ClientToScreen(&rc);
    pParent->ScreenToClient(&rc);
    pParent->InvalidateRect(&rc);
    pParent->UpdateWindow();
  }
}

void CStationListCtrl::DeselectRow(int nRow) {
  // State 0 under this mask clears both the selection and the focus mark and leaves other state
  // bits alone.
  SetItemState(nRow, 0, LVIS_SELECTED | LVIS_FOCUSED);
  RepaintRow(nRow);
}

// Returns the row it cleared, or -1 when none was selected. Only the first selected row is
// handled.
int CStationListCtrl::DeselectSelected() {
  int nRow = GetNextItem(-1, LVNI_SELECTED);
  if (nRow >= 0) DeselectRow(nRow);
  return nRow;
}

void CStationListCtrl::OnRButtonDown(UINT, CPoint point) {
  if (GetFocus() != this) SetFocus();
  // Must follow SetFocus: gaining the focus can select the remembered row again in OnSetFocus, and
  // that selection has to go as well.
  DeselectSelected();
  Default();
  CWnd* pParent = GetParent();
  int nRow = HitTest(point);
  if (nRow >= 0) {
    SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Name and station are copied before the menu opens, so playing and adding use the clicked
    // station's texts; removal goes by the row number.
    CString strName = GetItemText(nRow, kColumnName);
    CString strSN = GetItemText(nRow, kColumnSN);
    // The browser's current station is the clicked one before any command acts on it.
    if (pParent) pParent->SendMessage(WM_STATION_SELECTED, reinterpret_cast<WPARAM>(m_hWnd), nRow);
    CStationListViewer* pViewer = GetViewer();

    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_STATION_PLAY, LoadText(IDS_MENU_PLAY) + " " + strName);
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_STATION_ADD_TO_FAVOURITES, LoadText(IDS_MENU_ADD_TO_FAVOURITES));
    menu.AppendMenu(MF_STRING, ID_STATION_REMOVE, LoadText(IDS_MENU_REMOVE));
    menu.AppendMenu(MF_STRING, ID_STATION_DETAILS, LoadText(IDS_MENU_VIEW_DETAILS) + " " + strName);
    // Only a browser with m_bBrowseList set offers the command for a new channel.
    if (pViewer && pViewer->m_bBrowseList) {
      menu.AppendMenu(MF_SEPARATOR);
      menu.AppendMenu(MF_STRING, ID_STATION_ADD_NEW_CHANNEL, LoadText(IDS_MENU_ADD_NEW_CHANNEL));
    }
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND. A dismissed
    // menu gives 0, which no command id uses, so it ends in the default case.
    int nChoice = menu.TrackPopupMenu(TPM_RETURNCMD, ptScreen.x, ptScreen.y, this);
    if (pParent) pParent->UpdateWindow();
    switch (nChoice) {
      case ID_STATION_PLAY: PlayStation(strSN); break;
      case ID_STATION_ADD_TO_FAVOURITES:
        if (pViewer) {
          int nResult = pViewer->AddToFavourites(kFavouritesGroup, strSN);
          // Result 1 means added and 2 already in the group; any other value is reported as a
          // failure.
          CString strText = nResult == 1   ? MsgChannelAddedToGroup(strName, kFavouritesGroupName)
                            : nResult == 2 ? MsgAlreadyInGroup(strName, kFavouritesGroupName)
                                           : MsgAddToGroupFailed(strName, kFavouritesGroupName);
          if (CMainDialog* pMain = MainDialog()) pMain->ShowMessage(this, strText);
        }
        break;
      case ID_STATION_REMOVE:
        if (pViewer) pViewer->RemoveStation(this, nRow);
        break;
      case ID_STATION_DETAILS:
        if (pParent) pParent->UpdateWindow();
        if (pViewer) pViewer->ViewModifyDetails();
        break;
      case ID_STATION_ADD_NEW_CHANNEL:
        if (pViewer) pViewer->AddNewChannel();
        break;
      default: break;
    }
    menu.DestroyMenu();
  }
  if (CWnd* pNow = GetParent()) pNow->UpdateWindow();
}

// The release of the right button is swallowed, so that the list sends no right-click of its own.
void CStationListCtrl::OnRButtonUp(UINT, CPoint) {}

// Restores the browser's remembered row when the focus arrives and nothing is selected, but only
// if that row was remembered for this very list. Selecting it raises OnItemChanged, which reports
// it to the browser again.
void CStationListCtrl::OnSetFocus(CWnd* pOldWnd) {
  CStationListViewer* pViewer = GetViewer();
  if (GetNextItem(-1, LVNI_SELECTED) < 0 && pViewer && pViewer->m_hLastSelectedList == m_hWnd &&
      pViewer->m_nLastSelectedRow >= 0)
    SetItemState(pViewer->m_nLastSelectedRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  CTransparentListCtrl::OnSetFocus(pOldWnd);
}

// Returns the row under the point, or -1, and fills the two outputs only on a hit; either may be
// null. Outside report view the whole item counts as a single column 0.
int CStationListCtrl::CellFromPoint(CPoint point, CRect* pCellRect, int* pColumn) const {
  BOOL bReport = (GetStyle() & LVS_TYPEMASK) == LVS_REPORT;
  CHeaderCtrl* pHeader = bReport ? GetHeaderCtrl() : nullptr;
  int nColumns = bReport ? (pHeader ? pHeader->GetItemCount() : 0) : 1;
  int nTop = GetTopIndex();
  // Limits the search to the visible page: with top row 10, 8 rows per page and 15 items, rows 10
  // to 14 are tested.
  int nBottom = std::min(nTop + GetCountPerPage(), GetItemCount());
  if (nBottom < nTop) return -1;
  CRect rcClient;
  GetClientRect(&rcClient);
  for (int nRow = nTop; nRow < nBottom; ++nRow) {
    CRect rcRow;
    if (!GetItemRect(nRow, &rcRow, bReport ? LVIR_BOUNDS : LVIR_ICON)) continue;
    if (!bReport) {
      CRect rcLabel;
      // Icon and label have separate rectangles outside report view, so they are joined to let a
      // point on either count.
      if (GetItemRect(nRow, &rcLabel, LVIR_LABEL)) rcRow.UnionRect(&rcRow, &rcLabel);
    }
    if (!rcRow.PtInRect(point)) continue;
    // Starting at the row's own left edge, which is negative when scrolled sideways, keeps the
    // columns in step with the scroll position.
    int nLeft = rcRow.left;
    for (int nColumn = 0; nColumn < nColumns; ++nColumn) {
      int nWidth = bReport ? GetColumnWidth(nColumn) : kColumnWidthOutsideReport;
      // Both edges are included, so the left column wins a shared one: with widths 100 and 50 from
      // 0, x = 100 is column 0 and x = 101 is column 1.
      if (point.x >= nLeft && point.x <= nLeft + nWidth) {
        if (pCellRect) *pCellRect = CRect(nLeft, rcRow.top, std::min<int>(rcClient.right, nLeft + nWidth), rcRow.bottom);
        if (pColumn) *pColumn = nColumn;
        return nRow;
      }
      nLeft += nWidth;
    }
  }
  return -1;
}

INT_PTR CStationListCtrl::OnToolHitTest(CPoint point, TOOLINFO* pTI) const {
  CRect rcCell;
  int nColumn = 0;
  int nRow = CellFromPoint(point, &rcCell, &nColumn);
  if (nRow < 0) return -1;
  // Row 3, column 2 gives 3 * 1024 + 2 + 1 = 3075. Each cell has its own id, so moving to another
  // cell counts as a new tool.
  INT_PTR nID = (((INT_PTR)nRow << kToolColumnBits) | (nColumn & kToolColumnMask)) + 1;
  if (pTI) {
    pTI->hwnd = m_hWnd;
    pTI->uId = (UINT_PTR)nID;
    pTI->rect = rcCell;
    // With the callback value the tip asks for its text by TTN_NEEDTEXT, which arrives in
    // OnToolTipText.
    pTI->lpszText = LPSTR_TEXTCALLBACK;
  }
  return nID;
}

// A cell's tip is its whole text, when the cell cuts it off.
void CStationListCtrl::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
  auto* pInfo = reinterpret_cast<NMTTDISPINFO*>(pNMHDR);
  *pResult = 0;
  // Reverses the packing of OnToolHitTest: 3075 - 1 = 3074, whose upper bits give row 3 and lower
  // ten bits column 2. An id of 0 becomes -1 and is refused.
  INT_PTR nID = (INT_PTR)pNMHDR->idFrom - 1;
  if (nID < 0) return;
  int nRow = (int)(nID >> kToolColumnBits);
  int nColumn = (int)(nID & kToolColumnMask);
  CString strText = GetItemText(nRow, nColumn);
  if (strText.IsEmpty()) return;
  CClientDC dc(this);
  // The text is measured in the list's own font, since a fresh device context starts with the
  // system font; the old one is put back before the context is released.
  CFont* pOld = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
  // Whether the cell cuts the text off shows in the start that fills the cell.
  const CRect rcText(0, 0, std::max(0, GetColumnWidth(nColumn) - kTextIndent), 1);
  int cx = dc.GetTextExtent(FitShownText(&dc, strText, rcText, DT_SINGLELINE | DT_NOPREFIX)).cx;
  if (pOld) dc.SelectObject(pOld);
  if (cx <= rcText.Width()) return;
  AfxCopyErrorMessage(strText, pInfo->szText, (UINT)sizeof pInfo->szText);
}
