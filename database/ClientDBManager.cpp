/*
 * Serves the channel database to the rest of the program: recordsets opened by table id, small
 * lookup tables copied into memory, and single values such as table versions and the update
 * interval. Work on the database goes through OpenDatabase first, so a closed file is opened again
 * when next needed. The getters hand out the in-memory copies and read a table again only when its
 * reload flag is set. To swap the file, CloseForReplace comes first and ReopenAfterReplace last;
 * the latter refreshes the copies and tells the registered windows.
 */
#include "database/ClientDBManager.h"

#include <algorithm>
#include <memory>

#include "database/BannerRecordSet.h"
#include "database/CategoryRecordset.h"
#include "database/DescriptionRecordset.h"
#include "database/HistoryRecordset.h"
#include "database/MyFavourLinkRecordset.h"
#include "database/MyFavourRecordset.h"
#include "database/ScheduleTaskRecordset.h"
#include "database/StationRecordset.h"
#include "database/TableVersionsRecordset.h"
#include "database/UpdateDBRecordSet.h"
#include "foundation/Constants.h"
#include "ui/MessageBox.h"

IMPLEMENT_DYNAMIC(CClientDBManager, CWnd)

BEGIN_MESSAGE_MAP(CClientDBManager, CWnd)
END_MESSAGE_MAP()

namespace {

// String 277 of the string table: the text put before the manager's error messages.
const UINT IDS_ERROR_PREFIX = 277;

long LongOf(CDaoRecordset& rs, LPCSTR column) { return rs.GetFieldValue(column).AsLong(); }
CString TextOf(CDaoRecordset& rs, LPCSTR column) { return rs.GetFieldValue(column).AsString(); }

// Entry i of both arrays belongs to the same row, so the two are filled together. The caller must
// have allocated more than i entries.
void ReadIdName(IdNameArray& a, int i, CDaoRecordset& rs, LPCSTR idColumn, LPCSTR nameColumn) {
  a.ids[i] = LongOf(rs, idColumn);
  a.names[i] = TextOf(rs, nameColumn);
}

void ReadCodeName(CodeNameArray& a, int i, CDaoRecordset& rs, LPCSTR codeColumn, LPCSTR nameColumn) {
  a.codes[i] = TextOf(rs, codeColumn);
  a.names[i] = TextOf(rs, nameColumn);
}

// What every getter does: a table marked for reloading is read again first, then the cached
// copy is handed out.
template <class T>
const T& Cached(CClientDBManager& manager, BOOL& bReload, BOOL (CClientDBManager::*load)(), const T& cache) {
  // The flag is set from outside, as CDBAutoUpdate does for the update interval after a merge. It
  // drops after one load whatever that load returned, so the next attempt needs the flag set
  // again.
  if (bReload) {
    (manager.*load)();
    bReload = FALSE;
  }
  // The cache comes in by reference because the load replaces the pointer itself; a copy taken
  // before the load would name the deleted array.
  return cache;
}

}  // namespace

// One loader for every lookup table: every row of the table, in the engine's order. An error
// after the table opened is shown and ends the reading; the rows read so far stay.
template <class Array, class Read>
static BOOL LoadLookup(CClientDBManager* manager, Array*& cache, LPCSTR table, Read read) {
  // Tested before the old array goes: when the database can't be opened, the previous copy stays
  // usable.
  if (!manager->OpenDatabase()) return FALSE;
  // Pointers that a getter handed out earlier die here, so callers should fetch the array again
  // after a reload rather than keep it.
  delete cache;
  // OpenTable below may fail and return; without the null, the destructor or the next load would
  // delete the same array twice.
  cache = nullptr;
  std::unique_ptr<CDaoRecordset> rs(new CDaoRecordset(manager->m_pDatabase));
  if (!manager->m_pDatabase->OpenTable(rs.get(), table)) return FALSE;
  try {
    cache = new Array();
    // A DAO dynaset counts just the rows visited so far, so the last row is visited before the
    // count is used to size the arrays.
    rs->MoveLast();
    int rows = (int)rs->GetRecordCount();
    cache->Allocate(rows);
    rs->MoveFirst();
    for (int i = 0; i < rows && !rs->IsEOF(); ++i) {
      read(*cache, i, *rs);
      // Raised only once the whole row is in. If reading row 5 throws, count stays 5 and covers
      // rows 0 to 4.
      cache->count = i + 1;
      rs->MoveNext();
    }
  } catch (CException* e) {
    manager->ReportError(e);
    e->Delete();
  }
  rs->Close();
  // TRUE says that the table opened; an error caught while reading was shown but doesn't change
  // the result.
  return TRUE;
}

// The lookup pointers start null and the reload flags FALSE, so a getter gives null until
// LoadAllLookups or a single loader has run.
CClientDBManager::CClientDBManager(CWnd* pOwner) : m_pOwner(pOwner), m_pDatabase(new CChannelDatabase()) {}

CClientDBManager::~CClientDBManager() {
  delete m_pLanguages;
  delete m_pBanners;
  delete m_pStationTypes;
  delete m_pGenres;
  delete m_pPlayerTypes;
  delete m_pCountries;
  delete m_pSites;
  AfxDaoTerm();
  if (m_pDatabase) {
    try {
      if (m_pDatabase->IsOpen()) m_pDatabase->Close();
    } catch (CException* e) {
      // Dropped without a message, since an exception leaving a destructor would end the program.
      e->Delete();
    }
    delete m_pDatabase;
    m_pDatabase = nullptr;
  }
}

BOOL CClientDBManager::OpenDatabase() { return m_pDatabase && m_pDatabase->EnsureOpen(); }

BOOL CClientDBManager::CloseDatabase() { return m_pDatabase ? m_pDatabase->CloseDatabase() : FALSE; }

CDaoRecordset* CClientDBManager::OpenRecordset(int nTableId, CString strSQL) {
  if (!OpenDatabase()) return nullptr;
  CDaoRecordset* set = nullptr;
  switch (nTableId) {
    case DBT_CATEGORY: set = new CCategoryRecordset(m_pDatabase); break;
    case DBT_STATION: set = new CStationRecordset(m_pDatabase); break;
    case DBT_DESCRIPTION: set = new CDescriptionRecordset(m_pDatabase); break;
    case DBT_MYFAVOUR: set = new CMyFavourRecordset(m_pDatabase); break;
    case DBT_HISTORY: set = new CHistoryRecordset(m_pDatabase); break;
    case DBT_MYFAVOURLINK: set = new CMyFavourLinkRecordset(m_pDatabase); break;
    case DBT_SCHEDULETASK: set = new CScheduleTaskRecordset(m_pDatabase); break;
    case DBT_BANNER: set = new CBannerRecordSet(m_pDatabase); break;
    case DBT_UPDATEDB: set = new CUpdateDBRecordSet(m_pDatabase); break;
    case DBT_TABLEVERSIONS: set = new CTableVersionsRecordset(m_pDatabase); break;
    // An unknown id gives the same null as a failed open, so the caller can't tell the two apart.
    default: return nullptr;
  }
  if (!m_pDatabase->OpenRecordset(set, strSQL)) {
    // The caller never sees this recordset, so it has to be freed here.
    delete set;
    return nullptr;
  }
  return set;
}

// For a recordset the caller made itself: it stays the caller's, on failure too.
BOOL CClientDBManager::OpenRecordsetObject(CDaoRecordset* pSet, CString strSQL) {
  if (!OpenDatabase()) return FALSE;
  return m_pDatabase->OpenRecordset(pSet, strSQL);
}

BOOL CClientDBManager::LoadAllLookups() {
  BOOL ok = TRUE;
  // Each one runs, whatever the ones before it gave.
  ok = LoadPlayerTypes() && ok;
  // The call stands to the left of &&; with ok first, one failure would skip the loaders after it.
  ok = LoadCountries() && ok;
  ok = LoadGenres() && ok;
  ok = LoadLanguages() && ok;
  ok = LoadAutoUpdateFreq() && ok;
  ok = LoadBanners() && ok;
  ok = LoadStationTypes() && ok;
  ok = LoadSites() && ok;
  return ok;
}

BOOL CClientDBManager::LoadPlayerTypes() {
  return LoadLookup(this, m_pPlayerTypes, TABLE_PLAYER_TYPE, [](CodeNameArray& a, int i, CDaoRecordset& rs) {
    ReadCodeName(a, i, rs, "PlayerTypeSN", "PlayerTypeName");
  });
}

BOOL CClientDBManager::LoadCountries() {
  return LoadLookup(this, m_pCountries, TABLE_COUNTRY, [](IdNameArray& a, int i, CDaoRecordset& rs) {
    ReadIdName(a, i, rs, "CountryID", "CountryName");
  });
}

BOOL CClientDBManager::LoadGenres() {
  return LoadLookup(this, m_pGenres, TABLE_GENRE, [](IdNameArray& a, int i, CDaoRecordset& rs) {
    ReadIdName(a, i, rs, "GenreID", "GenreName");
  });
}

BOOL CClientDBManager::LoadLanguages() {
  return LoadLookup(this, m_pLanguages, TABLE_LANGUAGE, [](IdNameArray& a, int i, CDaoRecordset& rs) {
    ReadIdName(a, i, rs, "LanguageID", "LanguageName");
  });
}

BOOL CClientDBManager::LoadStationTypes() {
  return LoadLookup(this, m_pStationTypes, TABLE_STATION_TYPE, [](CodeNameArray& a, int i, CDaoRecordset& rs) {
    ReadCodeName(a, i, rs, "StationTypeSN", "StationTypeName");
  });
}

BOOL CClientDBManager::LoadSites() {
  return LoadLookup(this, m_pSites, TABLE_VIDEO_SEARCH_LINK, [](CodeNameArray& a, int i, CDaoRecordset& rs) {
    // Here codes holds the site's name and names holds its URL.
    ReadCodeName(a, i, rs, "SiteName", "SiteURL");
  });
}

BOOL CClientDBManager::LoadBanners() {
  return LoadLookup(this, m_pBanners, TABLE_BANNER, [](BannerArray& a, int i, CDaoRecordset& rs) {
    a.BannerTargetSN[i] = TextOf(rs, "BannerTargetSN");
    a.ZoneID[i] = LongOf(rs, "ZoneID");
    a.BannerURL[i] = TextOf(rs, "BannerURL");
    a.BannerName[i] = TextOf(rs, "BannerName");
    a.Frequency[i] = LongOf(rs, "Frequency");
    a.Refresh[i] = LongOf(rs, "Refresh");
  });
}

CodeNameArray* CClientDBManager::GetPlayerTypes() {
  return Cached(*this, m_bReloadPlayerTypes, &CClientDBManager::LoadPlayerTypes, m_pPlayerTypes);
}

IdNameArray* CClientDBManager::GetCountries() {
  return Cached(*this, m_bReloadCountries, &CClientDBManager::LoadCountries, m_pCountries);
}

IdNameArray* CClientDBManager::GetGenres() {
  return Cached(*this, m_bReloadGenres, &CClientDBManager::LoadGenres, m_pGenres);
}

IdNameArray* CClientDBManager::GetLanguages() {
  return Cached(*this, m_bReloadLanguages, &CClientDBManager::LoadLanguages, m_pLanguages);
}

CodeNameArray* CClientDBManager::GetStationTypes() {
  return Cached(*this, m_bReloadStationTypes, &CClientDBManager::LoadStationTypes, m_pStationTypes);
}

CodeNameArray* CClientDBManager::GetSites() {
  return Cached(*this, m_bReloadSites, &CClientDBManager::LoadSites, m_pSites);
}

BannerArray* CClientDBManager::GetBanners() {
  return Cached(*this, m_bReloadBanners, &CClientDBManager::LoadBanners, m_pBanners);
}

long CClientDBManager::GetAutoUpdateFreq() {
  return Cached(*this, m_bReloadAutoUpdateFreq, &CClientDBManager::LoadAutoUpdateFreq, m_lAutoUpdateFreq);
}

BOOL CClientDBManager::LoadAutoUpdateFreq() {
  if (!OpenDatabase()) return FALSE;
  std::unique_ptr<CDaoRecordset> rs(new CDaoRecordset(m_pDatabase));
  BOOL opened = m_pDatabase->OpenTable(rs.get(), TABLE_UPDATE_DB);
  // Cleared before the result of the open is looked at, so a table that can't be opened, or hasn't
  // exactly one row, leaves 0. CDBAutoUpdate takes values outside 1800 to 43200 as unusable and
  // waits 3600 seconds instead.
  m_lAutoUpdateFreq = 0;
  if (!opened) return FALSE;
  try {
    rs->MoveLast();
    if (rs->GetRecordCount() != 1) {
      rs->Close();
      return FALSE;
    }
    rs->MoveFirst();
    m_lAutoUpdateFreq = LongOf(*rs, "AutoUpdateFreq");
  } catch (CException* e) {
    ReportError(e);
    e->Delete();
  }
  rs->Close();
  return TRUE;
}

// Writes the cached member, so SetCachedAutoUpdateFreq must be called first to store a new value.
BOOL CClientDBManager::SaveAutoUpdateFreq() {
  if (!OpenDatabase()) return FALSE;
  std::unique_ptr<CDaoRecordset> rs(new CDaoRecordset(m_pDatabase));
  if (!m_pDatabase->OpenTable(rs.get(), TABLE_UPDATE_DB)) return FALSE;
  rs->MoveLast();
  if (rs->GetRecordCount() != 1) return FALSE;
  rs->Edit();
  rs->SetFieldValue("AutoUpdateFreq", COleVariant((long)m_lAutoUpdateFreq));
  rs->Update();
  rs->Close();
  return TRUE;
}

long CClientDBManager::GetTableVersion(int nTableId) {
  CString sql;
  sql.Format("select * from tableversions where tablenameid=%d", nTableId);
  if (!OpenDatabase()) return -1;
  std::unique_ptr<CTableVersionsRecordset> rs(new CTableVersionsRecordset(m_pDatabase));
  if (!m_pDatabase->OpenRecordset(rs.get(), sql)) return -1;
  long version = -1;
  // No row leaves -1, and a count other than one gives 0. CDBAutoUpdate merges when the server's
  // version is greater than this one, so with either result a server version of 5 counts as newer.
  if (!rs->IsEOF()) version = rs->GetRecordCount() == 1 ? rs->m_VersionID : 0;
  rs->Close();
  return version;
}

BOOL CClientDBManager::SetTableVersion(int nTableId, long lVersion) {
  CString sql;
  sql.Format("select * from tableversions where tablenameid=%d", nTableId);
  if (!OpenDatabase()) return FALSE;
  std::unique_ptr<CTableVersionsRecordset> rs(new CTableVersionsRecordset(m_pDatabase));
  if (!m_pDatabase->OpenRecordset(rs.get(), sql)) return FALSE;
  BOOL done = FALSE;
  // Only an existing row is changed; a table id without one gets no new row and the result is
  // FALSE.
  if (!rs->IsEOF() && rs->GetRecordCount() == 1) {
    rs->Edit();
    rs->m_VersionID = lVersion;
    rs->Update();
    done = TRUE;
  }
  rs->Close();
  return done;
}

BOOL CClientDBManager::ResetQualityRank() {
  if (!OpenDatabase()) return FALSE;
  // A batch at a time, each committed on its own: a reset stopped anywhere is simply done again
  // before the next merge, and no write of the program's waits for a reset of a large catalogue.
  CDaoQueryDef batch(m_pDatabase);
  // The null name makes a temporary query that isn't saved in the database file.
  batch.Create(nullptr, "UPDATE Station SET QualityRank = 3 WHERE StationSN IN "
                        "(SELECT TOP 2000 StationSN FROM Station WHERE QualityRank = 2)");
  // Rows set to 3 no longer match the inner SELECT, so each pass finds the next ones. With 4500
  // stations at rank 2, one row per StationSN, the passes change 2000, 2000, 500 and 0 rows, and
  // the last ends the loop.
  do {
    batch.Execute();
  } while (batch.GetRecordsAffected() > 0);
  return TRUE;
}

// The exception stays the caller's to delete, as LoadLookup does after the call.
void CClientDBManager::ReportError(CException* e) {
  char message[256] = {0};
  if (e) e->GetErrorMessage(message, sizeof message);
  CString text(message);
  // Only the latest text is remembered: A, A, B, A shows A, B and A again.
  if (text.CompareNoCase(m_strLastError) == 0) return;
  // Stored before the box opens, because the box runs a message loop in which the same error could
  // be reported again.
  m_strLastError = text;
  CString prefix(" ");
  CString loaded;
  if (loaded.LoadString(IDS_ERROR_PREFIX)) prefix = loaded;
  prefix += text;
  AfxMessageBox(prefix, MB_OK, 0);
}

CString CClientDBManager::GetDatabasePath() const { return m_pDatabase ? m_pDatabase->GetPath() : CString(); }

BOOL CClientDBManager::CloseForReplace(int nAttempts) {
  if (!m_pDatabase) return FALSE;
  // The tries follow each other without a pause, and success needs both the close to succeed and
  // the database to be no longer open.
  for (int i = 0; i < nAttempts; ++i) {
    if (m_pDatabase->CloseDatabase() && !m_pDatabase->IsOpen()) return TRUE;
  }
  return FALSE;
}

BOOL CClientDBManager::ReopenAfterReplace() {
  // Raised before the holders are told, so a holder that asks for the generation while handling
  // the message already sees the new one.
  ++m_lGeneration;
  // Every cached lookup described the old file.
  const BOOL ok = OpenDatabase() && LoadAllLookups();
  // A holder may remove itself while it is told.
  const std::vector<HWND> holders = m_resultHolders;
  // SendMessage returns only after the window has handled the message, so one holder may destroy
  // another before its turn; hence the IsWindow test at each step.
  for (HWND h : holders) {
    if (::IsWindow(h)) ::SendMessage(h, WM_CHANNEL_DATABASE_REPLACED, 0, 0);
  }
  // The holders were told even if this is FALSE, which means that the open or at least one lookup
  // failed.
  return ok;
}

void CClientDBManager::AddResultHolder(HWND hWnd) {
  // Windows that went without saying so are forgotten here.
  m_resultHolders.erase(std::remove_if(m_resultHolders.begin(), m_resultHolders.end(),
                                       [](HWND h) { return !::IsWindow(h); }),
                        m_resultHolders.end());
  // A window that registers twice is kept once, so it gets one message per replacement and a
  // single removal is enough.
  if (hWnd && std::find(m_resultHolders.begin(), m_resultHolders.end(), hWnd) == m_resultHolders.end())
    m_resultHolders.push_back(hWnd);
}

// A handle that isn't in the list changes nothing.
void CClientDBManager::RemoveResultHolder(HWND hWnd) {
  m_resultHolders.erase(std::remove(m_resultHolders.begin(), m_resultHolders.end(), hWnd), m_resultHolders.end());
}
