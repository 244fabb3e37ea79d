// The browser's commands on single stations: status, favourites, removal and the channel editor.
#include <memory>

#include "database/ClientDBManager.h"
#include "database/HistoryRecordset.h"
#include "database/MyFavourLinkRecordset.h"
#include "database/StationRecordset.h"
#include "foundation/FreeHelpers.h"
#include "foundation/MessageTexts.h"
#include "playback/PlayerControlViewer.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "shell/StationDetailDlg.h"
#include "shell/StationListCtrl.h"
#include "shell/StationListViewer.h"
#include "shell/TabPagesViewer.h"
#include "ui/WinApp.h"

namespace {

// The favourite group the program adds to, "Favourites" in the lists' menu.
constexpr int kFavouritesGroup = 0;
// What the All Channels lists show: the popular ones (by DeleteAt) and the three station types.
const char* const kAllPopular = "8";
const char* const kAllTypes[] = {"10", "11", "12"};
// RemoveStation writes this type into a station taken off one of the three type lists. The row
// itself stays in the Station table.
const char* const kGeneralStationType = "ST0";

// Closes and frees the recordset and leaves the pointer null, so a second call returns at once. An
// exception from Close is swallowed here, which lets the catch blocks below call it without a new
// exception replacing the one they handle.
void DropSet(std::unique_ptr<CDaoRecordset>& set) {
  if (!set) return;
  try {
    if (set->IsOpen()) set->Close();
  } catch (CException* e) {
    e->Delete();
  }
  set.reset();
}

// The query has no condition on FavourSN, so it finds the station's links in every favourite
// group.
CString LinksOf(const CString& strSN) { return "select * from MyFavourLink where StationSN=" + AfxDaoTextLiteral(strSN); }

// Codes 1, 2 and 4 have texts of their own; any other value, such as 0 or 3, reads as online.
CString StatusTextOf(int nStatus) {
  switch (nStatus) {
    case 1:
      return LoadText(IDS_STATUS_LIVE);
    case 2:
      return LoadText(IDS_STATUS_NEW_STATION);
    case 4:
      return LoadText(IDS_STATUS_OFF_AIR);
    default:
      return LoadText(IDS_STATUS_ONLINE);
  }
}

// Column 0 of a row holds the station number, compared without regard to case. The result is -1
// when the number is not listed, and also when the list or its window does not exist.
int FindRow(CStationListCtrl* list, const CString& strSN) {
  if (!list || !list->GetSafeHwnd()) return -1;
  for (int i = 0; i < list->GetItemCount(); ++i)
    if (list->GetItemText(i, 0).CompareNoCase(strSN) == 0) return i;
  return -1;
}

// The cast gives null when there is no main window or it is of another class, so callers have to
// check the result before they use it.
CTabPagesViewer* MainFrame() {
  auto* main = dynamic_cast<CMainDialog*>(AfxGetMainWnd());
  return main ? main->GetFrame() : nullptr;
}

}  // namespace

// Writes the status to the station's record, provided it lies on the current page of the open
// result, then repaints its row. The return value is 0 on every path and tells the caller nothing
// about success.
int CStationListViewer::UpdateStationStatus(CString strSN, int nStatus) {
  if (!m_pResult || !m_pResult->IsOpen()) return 0;
  try {
    // Positions count from zero and pages from one: page 1 starts at position 0, page 3 at 2 *
    // STATION_PAGE_SIZE. This moves the cursor of the shared m_pResult and does not put it back.
    m_pResult->SetAbsolutePosition((long)(m_nCurrentPage - 1) * STATION_PAGE_SIZE);
    if (m_pResult->IsEOF()) return 0;
    for (int k = 1; k <= STATION_PAGE_SIZE && !m_pResult->IsEOF(); ++k) {
      if (m_pResult->GetStationSN().CompareNoCase(strSN) != 0) {
        m_pResult->MoveNext();
        continue;
      }
      m_pResult->Edit();
      m_pResult->SetQualityRank(nStatus);
      m_pResult->Update();
      // The row is looked up in both lists: after a removal the page's positions no longer
      // match the lists' rows.
      CStationListCtrl* list = k <= STATION_LIST_ROWS ? m_pLeftList : m_pRightList;
      int row = FindRow(list, strSN);
      if (row < 0) {
        list = list == m_pLeftList ? m_pRightList : m_pLeftList;
        row = FindRow(list, strSN);
      }
      if (row >= 0) {
        // Drawing is off while the text changes, so the list does not paint in between; afterwards
        // just the rectangle of this row is marked for repainting.
        list->SetRedraw(FALSE);
        list->SetItemRedraw(row, 2, LVIF_TEXT, StatusTextOf(nStatus), 0, 0, 0, 0);
        CRect rc;
        list->GetItemRect(row, &rc, LVIR_BOUNDS);
        list->SetRedraw(TRUE);
        list->InvalidateRect(&rc);
        // The rectangle goes from the list's coordinates through the screen's to this window's, so
        // that the part of this window behind the row is repainted too.
        list->ClientToScreen(&rc);
        ScreenToClient(&rc);
        InvalidateRect(&rc);
      }
      for (CStationListCtrl* each : {m_pLeftList, m_pRightList})
        if (each && each->GetSafeHwnd()) each->SetRedraw(TRUE);
      UpdateWindow();
      break;
    }
  } catch (CException* e) {
    // Silent: a status that cannot be written stays as it was.
    e->Delete();
  }
  return 0;
}

// Returns 1 when the link was added, 2 when the station is already in that group and 0 when the
// link could not be made. The check covers the pair of group and station, so one station may be
// linked in several groups.
int CStationListViewer::AddToFavourites(int nGroup, CString strSN) {
  CClientDBManager* manager = GetDBManager();
  if (!manager) return 0;
  CString sql;
  // Format handles the group number alone. The station's literal is appended afterwards, so a
  // percent sign in it is not taken for a format code.
  sql.Format("select * from MyFavourLink where FavourSN=%d and StationSN=", nGroup);
  std::unique_ptr<CDaoRecordset> set(manager->OpenRecordset(DBT_MYFAVOURLINK, sql + AfxDaoTextLiteral(strSN)));
  try {
    if (set && !set->IsEOF()) {
      DropSet(set);
      return 2;
    }
    DropSet(set);
    set.reset(manager->OpenRecordset(DBT_MYFAVOURLINK, "select  * from MyFavourLink"));
    // The cast is null both for a recordset that was not opened and for one of another class, so
    // the one check below covers both.
    auto* links = dynamic_cast<CMyFavourLinkRecordset*>(set.get());
    if (!links) {
      DropSet(set);
      return 0;
    }
    links->AddNew();
    links->SetFavourSN(nGroup);
    links->SetStationSN(strSN);
    links->Update();
    DropSet(set);
    return 1;
  } catch (CException* e) {
    // A link that cannot be written is reported as one that could not be added.
    manager->ReportError(e);
    e->Delete();
    DropSet(set);
    return 0;
  }
}

// Asks the user first, then deletes the station's links in all groups, unlike RemoveStation, which
// in a favourites list deletes those of the shown group.
void CStationListViewer::RemoveFromAllFavourites(CString strSN) {
  if (!ShowMessage(MsgRemoveFavourite())) return;
  CClientDBManager* manager = GetDBManager();
  if (!manager) return;
  std::unique_ptr<CDaoRecordset> set(manager->OpenRecordset(DBT_MYFAVOURLINK, LinksOf(strSN)));
  if (!set) return;
  try {
    // A deleted DAO record stays current until the cursor moves, so MoveNext has to follow each
    // Delete before the set is used again.
    for (; !set->IsEOF(); set->MoveNext()) set->Delete();
  } catch (CException* e) {
    manager->ReportError(e);
    e->Delete();
  }
  DropSet(set);
}

// What removal means depends on the station and the list: a record is deleted, a favourite link is
// deleted, or fields of the station are changed. The station is m_strCurrentSN; pList and nRow
// just name the row to take off the screen and must belong to that station.
void CStationListViewer::RemoveStation(CStationListCtrl* pList, int nRow) {
  const CString sn = m_strCurrentSN;
  if (sn.IsEmpty()) {
    ShowMessage(MsgNoChannelSelected());
    return;
  }
  CClientDBManager* manager = GetDBManager();
  if (!manager) return;

  // The first character decides before the list mode is looked at, so a station starting with U is
  // deleted for good even from a favourites list. The index is valid because an empty number has
  // returned above.
  if (sn[0] == 'U') {
    // A channel of the user's own goes with its favourite links, all or nothing.
    CChannelDatabase* db = manager->m_pDatabase;
    if (!db || !db->EnsureOpen() || !db->m_pWorkspace) return;
    CDaoParameters params{COleVariant(sn)};
    try {
      db->m_pWorkspace->BeginTrans();
      try {
        // With dbFailOnError a failed statement raises an exception, which leads to the rollback
        // below.
        db->Execute("DELETE FROM MyFavourLink WHERE StationSN = ?", dbFailOnError, params);
        db->Execute("DELETE FROM Station WHERE StationSN = ?", dbFailOnError, params);
        db->m_pWorkspace->CommitTrans();
      } catch (CException*) {
        db->m_pWorkspace->Rollback();
        // The same exception goes on to the outer handler, which reports and frees it, so it must
        // not be deleted here.
        throw;
      }
    } catch (CException* e) {
      manager->ReportError(e);
      e->Delete();
      return;
    }
  } else {
    std::unique_ptr<CDaoRecordset> set;
    try {
      if (m_nListMode == LIST_MODE_FAVOURITES) {
        // The category's text is turned into a number and back, so nothing but a number from it
        // gets into the SQL.
        CString sql = "select * from MyFavourLink where FavourSN=" + IntToString((int)StringToLong(m_strCategoryValue)) +
                      " and StationSN=" + AfxDaoTextLiteral(sn);
        set.reset(manager->OpenRecordset(DBT_MYFAVOURLINK, sql));
        int deleted = 0;
        if (set)
          for (; !set->IsEOF(); set->MoveNext(), ++deleted) set->Delete();
        DropSet(set);
        // Without a deleted link the list and the selection stay as they are.
        if (!deleted) return;
      } else {
        const BOOL allPopular = m_nListMode == LIST_MODE_ALL && m_strCategoryValue == kAllPopular;
        BOOL allType = FALSE;
        for (const char* type : kAllTypes) allType = allType || (m_nListMode == LIST_MODE_ALL && m_strCategoryValue == type);
        // Modes without a removal rule leave before the database is opened. In LIST_MODE_ALL the
        // category decides: "8" and "10" go on, "9" returns.
        if (m_nListMode != LIST_MODE_GENRE && m_nListMode != LIST_MODE_COUNTRY && m_nListMode != LIST_MODE_LANGUAGE &&
            m_nListMode != LIST_MODE_SEARCH && !allPopular && !allType)
          return;
        set.reset(manager->OpenRecordset(DBT_STATION, "select * from station where StationSN=" + AfxDaoTextLiteral(sn)));
        auto* station = dynamic_cast<CStationRecordset*>(set.get());
        // A station that is gone meanwhile changes nothing.
        if (!station || station->IsEOF()) {
          DropSet(set);
          return;
        }
        station->Edit();
        // In the genre, country and language lists the matching ID becomes 0 and the station is
        // marked deleted; a search result is just marked.
        switch (m_nListMode) {
          case LIST_MODE_GENRE:
            station->SetGenreID(0);
            station->m_IsDeleted = 1;
            break;
          case LIST_MODE_COUNTRY:
            station->SetCountryID(0);
            station->m_IsDeleted = 1;
            break;
          case LIST_MODE_LANGUAGE:
            station->SetLanguageID(0);
            station->m_IsDeleted = 1;
            break;
          case LIST_MODE_SEARCH:
            station->m_IsDeleted = 1;
            break;
          default:
            // The guard above lets no other mode than LIST_MODE_ALL come here. Neither branch
            // marks the station deleted.
            if (allPopular)
              station->SetDeleteAt("");
            else
              station->SetStationTypeSN(kGeneralStationType);
            break;
        }
        station->Update();
        DropSet(set);
      }
    } catch (CException* e) {
      manager->ReportError(e);
      e->Delete();
      DropSet(set);
      return;
    }
  }

  if (pList && pList->GetSafeHwnd() && nRow >= 0 && nRow < pList->GetItemCount()) pList->DeleteItem(nRow);
  // The station that plays stays the one the player's commands reach; the removed one is gone.
  m_strCurrentSN = m_strPlayingSN;
  // The rows below the deleted one have moved up, so the remembered list and row could now name
  // another station.
  m_hLastSelectedList = nullptr;
  m_nLastSelectedRow = -1;
  // The result is read again without the station, at a page that still exists.
  RefreshLists();
  Invalidate();
  UpdateWindow();
}

void CStationListViewer::ViewModifyDetails() { ViewStationDetails(m_strCurrentSN); }

void CStationListViewer::ViewStationDetails(CString strSN) {
  if (strSN.IsEmpty()) {
    ShowMessage(MsgNoChannelSelected());
    return;
  }
  CStationDetailDlg editor(this, MainFrame(), strSN, m_nListMode, m_strCategoryValue, m_strListLabel);
  // A saved change shows at once, where the list has the station.
  if (editor.DoModal() == IDOK) RefreshLists();
}

void CStationListViewer::AddNewChannel() {
  // ViewStationDetails refuses an empty station number, so a new channel opens the editor directly
  // with one.
  CStationDetailDlg editor(this, MainFrame(), "", m_nListMode, m_strCategoryValue, m_strListLabel);
  if (editor.DoModal() == IDOK) RefreshLists();
}

// Both numbers are set: RemoveStation later falls back on m_strPlayingSN when the current station
// has been removed.
void CStationListViewer::SetNowPlayingSN(CString strSN) {
  m_strCurrentSN = strSN;
  m_strPlayingSN = strSN;
}

void CStationListViewer::PlaySelected(CString strSN, CString strUnused) {
  strSN.Trim();
  if (strSN.IsEmpty()) {
    ShowMessage(MsgNoChannelSelected());
    return;
  }
  CTabPagesViewer* frame = MainFrame();
  if (frame && frame->GetControlBar()) frame->GetControlBar()->PlayStation(strSN);
}

void CStationListViewer::CheckAll() {
  CTabPagesViewer* frame = MainFrame();
  if (!frame || !frame->GetControlBar()) return;
  for (CStationListCtrl* list : {m_pLeftList, m_pRightList}) {
    if (!list || !list->GetSafeHwnd()) continue;
    // PlayStation is called for row after row with no wait in this loop, the left list first.
    for (int i = 0; i < list->GetItemCount(); ++i) frame->GetControlBar()->PlayStation(list->GetItemText(i, 0));
  }
}

void CStationListViewer::SetHistoryFlag(int nHistoryID) {
  CClientDBManager* manager = GetDBManager();
  if (!manager) return;
  std::unique_ptr<CDaoRecordset> set(
      manager->OpenRecordset(DBT_HISTORY, "select  *  from history where ID=" + IntToString(nHistoryID)));
  auto* history = dynamic_cast<CHistoryRecordset*>(set.get());
  try {
    if (history && !history->IsEOF()) {
      // DAO counts just the records visited so far, so the cursor goes to the last one before
      // GetRecordCount is compared with 1.
      history->MoveLast();
      if (history->GetRecordCount() == 1) {
        history->Edit();
        history->m_Status = 4;
        history->Update();
      }
    }
  } catch (CException* e) {
    manager->ReportError(e);
    e->Delete();
  }
  DropSet(set);
}
