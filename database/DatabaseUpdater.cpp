#include "database/DatabaseUpdater.h"

#include <algorithm>
#include <ctime>
#include <mutex>
#include <vector>

#include "database/BannerRecordSet.h"
#include "database/ClientDBManager.h"
#include "database/DbTableId.h"
#include "database/UpdateDBRecordSet.h"
#include "foundation/Constants.h"
#include "foundation/FreeHelpers.h"
#include "inet/WinInet.h"
#include "system/DataRoot.h"

namespace {

std::mutex g_addressLock;
CString g_strUpdateServerAddress;
bool g_bAddressSet = false;

// Texts and numbers of one record type, by the child element that carries each.
template <class R>
struct FieldSpec {
  const char* pszChild;  // also the column's name
  CString R::*pText;
  long R::*pNumber;
  bool bBoolean = false;  // a Yes/No column: any number but 0 is TRUE
};

const FieldSpec<CStationRecord> kStationFields[] = {
    {"stationSN", &CStationRecord::StationSN, nullptr},
    {"categorySN", &CStationRecord::CategorySN, nullptr},
    {"genreID", nullptr, &CStationRecord::GenreID},
    {"stationTypeSN", &CStationRecord::StationTypeSN, nullptr},
    {"playerTypeSN", &CStationRecord::PlayerTypeSN, nullptr},
    {"languageID", nullptr, &CStationRecord::LanguageID},
    {"countryID", nullptr, &CStationRecord::CountryID},
    {"stationName", &CStationRecord::StationName, nullptr},
    {"webURL", &CStationRecord::WebURL, nullptr},
    {"streamURL", &CStationRecord::StreamURL, nullptr},
    {"city", &CStationRecord::City, nullptr},
    {"state", &CStationRecord::State, nullptr},
    {"bandwidth", nullptr, &CStationRecord::Bandwidth},
    {"qualityRank", nullptr, &CStationRecord::QualityRank},
    {"userComments", &CStationRecord::UserComments, nullptr},
    {"isUserDefined", nullptr, &CStationRecord::IsUserDefined},
    {"isDeleted", nullptr, &CStationRecord::IsDeleted},
    {"DeleteAt", &CStationRecord::DeleteAt, nullptr},
    {"LongStreamURL", &CStationRecord::LongStreamURL, nullptr},
    {"RetryCount", nullptr, &CStationRecord::RetryCount},
    {"StatusCode", nullptr, &CStationRecord::StatusCode},
};

const FieldSpec<CBannerTargetRecord> kBannerTargetFields[] = {
    {"bannerTargetSN", &CBannerTargetRecord::BannerTargetSN, nullptr},
    {"zoneID", nullptr, &CBannerTargetRecord::ZoneID},
    {"bannerURL", &CBannerTargetRecord::BannerURL, nullptr},
    {"bannerName", &CBannerTargetRecord::BannerName, nullptr},
    {"frequency", nullptr, &CBannerTargetRecord::Frequency},
    {"refresh", nullptr, &CBannerTargetRecord::Refresh, true},
};

const FieldSpec<CCategoryRecord> kCategoryFields[] = {
    {"categorySN", &CCategoryRecord::CategorySN, nullptr},
    {"categoryName", &CCategoryRecord::CategoryName, nullptr},
    {"isUserDefined", nullptr, &CCategoryRecord::IsUserDefined},
    {"isDeleted", nullptr, &CCategoryRecord::IsDeleted},
};

const FieldSpec<CStationTypeRecord> kStationTypeFields[] = {
    {"stationTypeSN", &CStationTypeRecord::StationTypeSN, nullptr},
    {"stationTypeName", &CStationTypeRecord::StationTypeName, nullptr},
};

const FieldSpec<CPlayerTypeRecord> kPlayerTypeFields[] = {
    {"playerTypeSN", &CPlayerTypeRecord::PlayerTypeSN, nullptr},
    {"playerTypeName", &CPlayerTypeRecord::PlayerTypeName, nullptr},
};

// Letters and digits only, 1 to 20 of them: what every key of the catalogue looks like. Keys
// travel into other statements and into page commands, so nothing else is let in.
bool LooksLikeKey(const CString& key) {
  const int n = key.GetLength();
  if (n < 1 || n > 20) return false;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = (unsigned char)key[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

bool StartsWithNoCase(const CString& text, const char* prefix) {
  return AfxCompareNoCaseN(text, prefix, (int)strlen(prefix)) == 0;
}

bool HasHttpScheme(const CString& address) {
  return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

// An address the players fetch from the network; never a local file or anything a page runs.
bool IsNetworkStream(const CString& address) {
  static const char* const kSchemes[] = {STREAM_PREFIX_HTTP, "https://", STREAM_PREFIX_MMS, STREAM_PREFIX_MMST,
                                         STREAM_PREFIX_RTSP, STREAM_PREFIX_RTSPU};
  for (const char* scheme : kSchemes)
    if (StartsWithNoCase(address, scheme)) return true;
  return false;
}

// A catalogue station: "SSN" and letters and digits, never a user's channel ("U..."). What it
// plays comes from the network (the long address, when there is one, is what plays, so the
// short one may then be empty), and its web page is an http or https page or none.
bool IsCatalogueRow(const CStationRecord& r) {
  if (!LooksLikeKey(r.StationSN) || !StartsWithNoCase(r.StationSN, "SSN") || r.IsUserDefined != 0) return false;
  if (!r.StreamURL.IsEmpty() && !IsNetworkStream(r.StreamURL)) return false;
  if (!r.LongStreamURL.IsEmpty() && !IsNetworkStream(r.LongStreamURL)) return false;
  if (r.StreamURL.IsEmpty() && r.LongStreamURL.IsEmpty()) return false;
  return r.WebURL.IsEmpty() || HasHttpScheme(r.WebURL);
}

bool IsCatalogueRow(const CBannerTargetRecord& r) {
  return LooksLikeKey(r.BannerTargetSN) && !StartsWithNoCase(r.BannerTargetSN, "U");
}

bool IsCatalogueRow(const CCategoryRecord& r) {
  return LooksLikeKey(r.CategorySN) && !StartsWithNoCase(r.CategorySN, "U") && r.IsUserDefined == 0;
}

bool IsCatalogueRow(const CStationTypeRecord& r) { return LooksLikeKey(r.StationTypeSN); }

bool IsCatalogueRow(const CPlayerTypeRecord& r) { return LooksLikeKey(r.PlayerTypeSN); }

// The unreserved characters stay; every other byte becomes %XX.
CString PercentEncode(const CString& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text.str()) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += (char)c;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return CString(std::move(out));
}

// The child's name as written, without the blanks a server may leave after it.
bool ChildNameIs(const CString& name, const char* pszChild) {
  CString trimmed(name);
  trimmed.TrimRight();
  return AfxCompareNoCase(trimmed, pszChild) == 0;
}

}  // namespace

CString GetUpdateServerAddress() {
  std::lock_guard<std::mutex> lock(g_addressLock);
  return g_bAddressSet ? g_strUpdateServerAddress : GetUpdateConnectorLocation();
}

void SetUpdateServerAddress(const CString& strAddress) {
  std::lock_guard<std::mutex> lock(g_addressLock);
  g_strUpdateServerAddress = strAddress;
  g_bAddressSet = true;
}

namespace {

// The address came from the database under the data root; another root starts from the setting.
void ForgetUpdateServerAddress() {
  std::lock_guard<std::mutex> lock(g_addressLock);
  g_strUpdateServerAddress.Empty();
  g_bAddressSet = false;
}

[[maybe_unused]] const bool g_addressResetRegistered = AfxRegisterDataRootReset(ForgetUpdateServerAddress);

}  // namespace

namespace {

// Reads an answer: the root (whatever its name) with "version" and "autoUpdateFreq", then each
// "Update" element holding the table's element and optionally a "ModifyType" after it. Children
// are found by name in any order; a missing one leaves its field empty (0 for a number).
template <class R, size_t N>
BOOL ReadAnswer(CXmlDocument& doc, const char* pszTable, const FieldSpec<R> (&fields)[N], long& lVersion,
                long& lInterval, CList<R, R&>& list0, CList<R, R&>& list1, long& lRefused) {
  doc.ResetPos();
  if (!doc.FindElement(nullptr)) {
    lVersion = lInterval = 0;
    return FALSE;
  }
  lVersion = StringToLong(doc.GetCurrentAttribute("version"));
  lInterval = StringToLong(doc.GetCurrentAttribute("autoUpdateFreq"));
  if (!doc.EnterElement()) return FALSE;
  BOOL bResult = FALSE;
  for (BOOL bFound = doc.FindElement("Update"); bFound; bFound = doc.FindElement("Update")) {
    doc.EnterElement();
    if (doc.FindElement(pszTable)) {
      int iParent = 0, iTable = 0, iChild = 0;
      doc.GetPos(iParent, iTable, iChild);
      R record;
      bool seen[N] = {};
      for (int c = doc.GetElementRecord(iTable).iFirstChild; c; c = doc.GetElementRecord(c).iNextSibling) {
        const CString name = doc.GetTagName(c);
        for (size_t f = 0; f < N; ++f) {
          if (seen[f] || !ChildNameIs(name, fields[f].pszChild)) continue;
          seen[f] = true;
          if (fields[f].pText)
            record.*(fields[f].pText) = doc.GetElementText(c);
          else
            record.*(fields[f].pNumber) = StringToLong(doc.GetElementText(c));
          break;
        }
      }
      const long lModifyType = doc.FindElement("ModifyType") ? StringToLong(doc.GetCurrentText()) : 0;
      if (!IsCatalogueRow(record))
        ++lRefused;
      else if (lModifyType == 0)
        list0.AddTail(record);
      else if (lModifyType == 1)
        list1.AddTail(record);
      bResult = TRUE;
    }
    doc.LeaveElement();
  }
  doc.LeaveElement();
  return bResult;
}

// One table's request and answer. A failed fetch leaves an empty document, empty lists and
// version 0; only an answer sets the interval, so a failed fetch keeps the one an earlier answer
// gave.
template <class R, size_t N>
BOOL FetchTable(CXmlWebDocument& doc, const CString& strUrl, const char* pszTable, const FieldSpec<R> (&fields)[N],
                long& lVersion, BOOL& bAnswered, CList<R, R&>& list0, CList<R, R&>& list1, long& lUpdateInterval,
                BOOL& bIntervalAnswered, long& lRefused, DWORD& dwFetchError) {
  list0.RemoveAll();
  list1.RemoveAll();
  doc.ResetPos();
  doc.ParseText("");
  bAnswered = FALSE;
  if (!doc.LoadFromUrl(strUrl)) {
    // A whole body that is no XML document is a bad answer too; the first failure is kept.
    if (!dwFetchError) dwFetchError = doc.m_dwFetchError ? doc.m_dwFetchError : ERROR_HTTP_INVALID_SERVER_RESPONSE;
    doc.ResetPos();
    doc.ParseText("");
    lVersion = 0;
    return FALSE;
  }
  bAnswered = TRUE;
  long lInterval = 0;
  const BOOL bRead = ReadAnswer(doc, pszTable, fields, lVersion, lInterval, list0, list1, lRefused);
  lUpdateInterval = lInterval;
  bIntervalAnswered = TRUE;
  return bRead;
}

template <class R>
void BindField(CDaoQueryDef& q, int nParam, const R& r, const FieldSpec<R>& f) {
  if (f.pText) {
    const CString& text = r.*(f.pText);
    // An empty text is stored as no value, as the recordsets store it.
    if (text.IsEmpty())
      q.SetParamValueNull(nParam);
    else
      q.SetParamValue(nParam, COleVariant(text));
  } else {
    const long v = r.*(f.pNumber);
    q.SetParamValue(nParam, COleVariant(f.bBoolean ? (v ? -1L : 0L) : v));
  }
}

// The table's version inside the running transaction; a missing row is added.
void WriteVersion(CDaoDatabase& db, int nTableId, const char* pszTableName, long lVersion) {
  CDaoQueryDef update(&db);
  update.Create(nullptr, "UPDATE TableVersions SET VersionID = ? WHERE TableNameID = ?");
  update.SetParamValue(0, COleVariant(lVersion));
  update.SetParamValue(1, COleVariant((long)nTableId));
  update.Execute();
  if (update.GetRecordsAffected() > 0) return;
  char date[16] = {0};
  const time_t now = time(nullptr);
  struct tm parts {};
  localtime_r(&now, &parts);
  strftime(date, sizeof date, "%Y-%m-%d", &parts);
  CDaoQueryDef insert(&db);
  insert.Create(nullptr, "INSERT INTO TableVersions (VersionID, TableNameID, TableName, UpdatedDate) VALUES (?, ?, ?, ?)");
  insert.SetParamValue(0, COleVariant(lVersion));
  insert.SetParamValue(1, COleVariant((long)nTableId));
  insert.SetParamValue(2, COleVariant(pszTableName));
  insert.SetParamValue(3, COleVariant(date));
  insert.Execute();
}

// The records in the order of their keys, without regard to case; records of one key keep their
// order, so the last one still wins. Rows near each other in the file are then written together,
// which saves most of the page reads of a large merge.
template <class R>
std::vector<const R*> InKeyOrder(CList<R, R&>& list, CString R::*pKey) {
  std::vector<std::pair<std::string, const R*>> keyed;
  keyed.reserve((size_t)list.GetCount());
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    const R& r = list.GetNext(pos);
    CString key(r.*pKey);
    key.MakeUpper();
    keyed.emplace_back(key.str(), &r);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const R*> out;
  out.reserve(keyed.size());
  for (const auto& k : keyed) out.push_back(k.second);
  return out;
}

// Merges both lists of a table and writes its version, all in one transaction. List 0 inserts
// or updates (a found row keeps the column pszKeepOnUpdate, when one is named), list 1 only
// updates. Every value is bound. TRUE when a row was written; a failure writes nothing.
template <class R, size_t N>
BOOL MergeTable(CClientDBManager* pManager, const char* pszTable, const FieldSpec<R> (&fields)[N],
                const char* pszKeepOnUpdate, CList<R, R&>& list0, CList<R, R&>& list1, int nTableId,
                const char* pszVersionName, long lVersion, BOOL bAnswered, BOOL& bMergeFailed) {
  if (!pManager || !pManager->OpenDatabase() || !pManager->m_pDatabase) return FALSE;
  // Without an answer there is nothing to merge and no version to store.
  if (!bAnswered) return FALSE;
  CDaoDatabase& db = *pManager->m_pDatabase;
  CString insert = CString("INSERT INTO ") + pszTable + " (", marks, setKeep, setAll;
  for (size_t f = 0; f < N; ++f) {
    insert += CString(f ? ", " : "") + fields[f].pszChild;
    marks += f ? ", ?" : "?";
    if (f == 0) continue;
    const CString set = CString(fields[f].pszChild) + " = ?";
    setAll += CString(setAll.IsEmpty() ? "" : ", ") + set;
    if (!pszKeepOnUpdate || AfxCompareNoCase(fields[f].pszChild, pszKeepOnUpdate) != 0)
      setKeep += CString(setKeep.IsEmpty() ? "" : ", ") + set;
  }
  insert += ") VALUES (" + marks + ")";
  const CString where = CString(" WHERE ") + fields[0].pszChild + " = ?";
  const CString updateKeep = CString("UPDATE ") + pszTable + " SET " + setKeep + where;
  const CString updateAll = CString("UPDATE ") + pszTable + " SET " + setAll + where;

  long lWritten = 0;
  CDaoWorkspace* pWorkspace = db.m_pWorkspace;
  pWorkspace->BeginTrans();
  try {
    CDaoQueryDef qInsert(&db), qUpdateKeep(&db), qUpdateAll(&db);
    if (!list0.IsEmpty()) {
      qInsert.Create(nullptr, insert);
      qUpdateKeep.Create(nullptr, updateKeep);
    }
    if (!list1.IsEmpty()) qUpdateAll.Create(nullptr, updateAll);
    // Binds the columns of an update: every one but the key (and the one kept), then the key.
    auto bindUpdate = [&](CDaoQueryDef& q, const R& r, bool keep) {
      int p = 0;
      for (size_t f = 1; f < N; ++f)
        if (!keep || !pszKeepOnUpdate || AfxCompareNoCase(fields[f].pszChild, pszKeepOnUpdate) != 0)
          BindField(q, p++, r, fields[f]);
      BindField(q, p, r, fields[0]);
    };
    for (const R* pRecord : InKeyOrder(list0, fields[0].pText)) {
      const R& r = *pRecord;
      bindUpdate(qUpdateKeep, r, true);
      qUpdateKeep.Execute();
      if (qUpdateKeep.GetRecordsAffected() == 0) {
        for (size_t f = 0; f < N; ++f) BindField(qInsert, (int)f, r, fields[f]);
        qInsert.Execute();
      }
      ++lWritten;
    }
    for (const R* pRecord : InKeyOrder(list1, fields[0].pText)) {
      const R& r = *pRecord;
      bindUpdate(qUpdateAll, r, false);
      qUpdateAll.Execute();
      if (qUpdateAll.GetRecordsAffected() > 0) ++lWritten;
    }
    WriteVersion(db, nTableId, pszVersionName, lVersion);
    pWorkspace->CommitTrans();
  } catch (CException* e) {
    try {
      pWorkspace->Rollback();
    } catch (CException* e2) {
      e2->Delete();
    }
    bMergeFailed = TRUE;
    e->ReportError();
    e->Delete();
    return FALSE;
  } catch (...) {
    try {
      pWorkspace->Rollback();
    } catch (CException* e2) {
      e2->Delete();
    }
    bMergeFailed = TRUE;
    throw;
  }
  return lWritten > 0;
}

}  // namespace

CDatabaseUpdater::CDatabaseUpdater() : CDatabaseUpdater(nullptr) {}

CDatabaseUpdater::CDatabaseUpdater(CClientDBManager* pDBManager)
    : m_lStationVersion(1), m_lStationTypeVersion(1), m_lBannerTargetVersion(1), m_lPlayerTypeVersion(1),
      m_lCategoryVersion(1), m_lUpdateInterval(20), m_pDBManager(pDBManager) {
  m_Document.SetTimeouts(CONNECT_TIMEOUT_MS, RECEIVE_TIMEOUT_MS, TOTAL_TIMEOUT_MS);
  Reset();
}

CDatabaseUpdater::~CDatabaseUpdater() { Reset(); }

BOOL CDatabaseUpdater::Reset() {
  ResetDocument();
  m_StationList0.RemoveAll();
  m_StationList1.RemoveAll();
  m_StationTypeList0.RemoveAll();
  m_StationTypeList1.RemoveAll();
  m_CategoryList0.RemoveAll();
  m_CategoryList1.RemoveAll();
  m_PlayerTypeList0.RemoveAll();
  m_PlayerTypeList1.RemoveAll();
  m_BannerTargetList0.RemoveAll();
  m_BannerTargetList1.RemoveAll();
  m_lStationVersion = m_lStationTypeVersion = m_lBannerTargetVersion = m_lPlayerTypeVersion = m_lCategoryVersion = 1;
  m_lUpdateInterval = 20;
  m_lRefusedRows = 0;
  m_dwFetchError = 0;
  m_StationState = m_StationTypeState = m_BannerTargetState = m_PlayerTypeState = m_CategoryState = TableState();
  m_bIntervalAnswered = FALSE;
  return TRUE;
}

void CDatabaseUpdater::ResetDocument() {
  m_Document.ResetPos();
  m_Document.ParseText("");
}

CString CDatabaseUpdater::BuildRequestUrl(const CString& strAddress, const CString& strGuid, const CString& strVersion,
                                          const char* pszTableName) {
  CString base = strAddress.IsEmpty() ? GetUpdateServerAddress() : strAddress;
  // One address for both uses: with or without its scheme.
  if (!HasHttpScheme(base)) base = CString("http://") + base;
  return base + "?GUID=" + PercentEncode(strGuid) + "&versionSN=" + PercentEncode(strVersion) + "&tableName=" +
         PercentEncode(pszTableName);
}

BOOL CDatabaseUpdater::FetchStationUpdates(CString strAddress, CString strGuid, CString strVersion) {
  return FetchTable(m_Document, BuildRequestUrl(strAddress, strGuid, strVersion, TABLE_STATION), "Station",
                    kStationFields, m_lStationVersion, m_StationState.bAnswered, m_StationList0, m_StationList1,
                    m_lUpdateInterval, m_bIntervalAnswered, m_lRefusedRows, m_dwFetchError);
}

BOOL CDatabaseUpdater::FetchBannerTargetUpdates(CString strAddress, CString strGuid, CString strVersion) {
  return FetchTable(m_Document, BuildRequestUrl(strAddress, strGuid, strVersion, "BannerTarget"), "BannerTarget",
                    kBannerTargetFields, m_lBannerTargetVersion, m_BannerTargetState.bAnswered, m_BannerTargetList0,
                    m_BannerTargetList1, m_lUpdateInterval, m_bIntervalAnswered, m_lRefusedRows, m_dwFetchError);
}

BOOL CDatabaseUpdater::FetchCategoryUpdates(CString strAddress, CString strGuid, CString strVersion) {
  return FetchTable(m_Document, BuildRequestUrl(strAddress, strGuid, strVersion, TABLE_CATEGORY), "Category",
                    kCategoryFields, m_lCategoryVersion, m_CategoryState.bAnswered, m_CategoryList0, m_CategoryList1,
                    m_lUpdateInterval, m_bIntervalAnswered, m_lRefusedRows, m_dwFetchError);
}

BOOL CDatabaseUpdater::FetchStationTypeUpdates(CString strAddress, CString strGuid, CString strVersion) {
  return FetchTable(m_Document, BuildRequestUrl(strAddress, strGuid, strVersion, TABLE_STATION_TYPE), "StationType",
                    kStationTypeFields, m_lStationTypeVersion, m_StationTypeState.bAnswered, m_StationTypeList0,
                    m_StationTypeList1, m_lUpdateInterval, m_bIntervalAnswered, m_lRefusedRows, m_dwFetchError);
}

BOOL CDatabaseUpdater::FetchPlayerTypeUpdates(CString strAddress, CString strGuid, CString strVersion) {
  return FetchTable(m_Document, BuildRequestUrl(strAddress, strGuid, strVersion, TABLE_PLAYER_TYPE), "PlayerType",
                    kPlayerTypeFields, m_lPlayerTypeVersion, m_PlayerTypeState.bAnswered, m_PlayerTypeList0,
                    m_PlayerTypeList1, m_lUpdateInterval, m_bIntervalAnswered, m_lRefusedRows, m_dwFetchError);
}

BOOL CDatabaseUpdater::ApplyStationUpdates() {
  // A station's web page set locally survives an insert-or-update.
  return MergeTable(m_pDBManager, TABLE_STATION, kStationFields, "webURL", m_StationList0, m_StationList1, DBT_STATION,
                    TABLE_STATION, m_lStationVersion, m_StationState.bAnswered, m_StationState.bMergeFailed);
}

BOOL CDatabaseUpdater::ApplyBannerTargetUpdates() {
  const BOOL bWritten = MergeTable(m_pDBManager, TABLE_BANNER, kBannerTargetFields, nullptr, m_BannerTargetList0,
                                   m_BannerTargetList1, DBT_BANNER, TABLE_BANNER, m_lBannerTargetVersion,
                                   m_BannerTargetState.bAnswered, m_BannerTargetState.bMergeFailed);
  // The manager's copy of the link targets is read again when next asked for.
  if (bWritten) m_pDBManager->m_bReloadBanners = TRUE;
  return bWritten;
}

BOOL CDatabaseUpdater::ApplyCategoryUpdates() {
  return MergeTable(m_pDBManager, TABLE_CATEGORY, kCategoryFields, nullptr, m_CategoryList0, m_CategoryList1,
                    DBT_CATEGORY, TABLE_CATEGORY, m_lCategoryVersion, m_CategoryState.bAnswered,
                    m_CategoryState.bMergeFailed);
}

// The manager has no recordset class for these tables: nothing is written.
BOOL CDatabaseUpdater::ApplyStationTypeUpdates() { return FALSE; }
BOOL CDatabaseUpdater::ApplyPlayerTypeUpdates() { return FALSE; }

BOOL CDatabaseUpdater::SaveVersion(int nTableId, const char* pszTableName, long lVersion, const TableState& state) {
  if (!m_pDBManager) return FALSE;
  // A failed fetch or merge keeps the old version, so the rows come again.
  if (!state.bAnswered || state.bMergeFailed) return FALSE;
  if (!m_pDBManager->OpenDatabase() || !m_pDBManager->m_pDatabase) return FALSE;
  CDaoWorkspace* pWorkspace = m_pDBManager->m_pDatabase->m_pWorkspace;
  pWorkspace->BeginTrans();
  try {
    WriteVersion(*m_pDBManager->m_pDatabase, nTableId, pszTableName, lVersion);
    pWorkspace->CommitTrans();
  } catch (CException* e) {
    try {
      pWorkspace->Rollback();
    } catch (CException* e2) {
      e2->Delete();
    }
    e->ReportError();
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

BOOL CDatabaseUpdater::SaveStationVersion() {
  return SaveVersion(DBT_STATION, TABLE_STATION, m_lStationVersion, m_StationState);
}

BOOL CDatabaseUpdater::SaveBannerTargetVersion() {
  return SaveVersion(DBT_BANNER, TABLE_BANNER, m_lBannerTargetVersion, m_BannerTargetState);
}

BOOL CDatabaseUpdater::SaveCategoryVersion() {
  return SaveVersion(DBT_CATEGORY, TABLE_CATEGORY, m_lCategoryVersion, m_CategoryState);
}

BOOL CDatabaseUpdater::SaveStationTypeVersion() {
  return SaveVersion(DBT_STATIONTYPE, TABLE_STATION_TYPE, m_lStationTypeVersion, m_StationTypeState);
}

BOOL CDatabaseUpdater::SavePlayerTypeVersion() {
  return SaveVersion(DBT_PLAYERTYPE, TABLE_PLAYER_TYPE, m_lPlayerTypeVersion, m_PlayerTypeState);
}

BOOL CDatabaseUpdater::SaveTableVersionsVersion() {
  return SaveVersion(DBT_TABLEVERSIONS, "TableVersions", m_lStationVersion, m_StationState);
}

BOOL CDatabaseUpdater::SaveUpdateDBVersion() {
  return SaveVersion(DBT_UPDATEDB, TABLE_UPDATE_DB, m_lStationVersion, m_StationState);
}

BOOL CDatabaseUpdater::SaveAutoUpdateFreq() {
  // Only an interval that an answer gave is stored, never the value of a failed fetch.
  if (!m_pDBManager || !m_bIntervalAnswered) return FALSE;
  std::unique_ptr<CDaoRecordset> set(m_pDBManager->OpenRecordset(DBT_UPDATEDB, CString("SELECT * FROM ") + TABLE_UPDATE_DB));
  if (!set) return FALSE;
  try {
    auto* pUpdateDB = static_cast<CUpdateDBRecordSet*>(set.get());
    pUpdateDB->Edit();
    pUpdateDB->m_AutoUpdateFreq = m_lUpdateInterval;
    pUpdateDB->Update();
  } catch (CException* e) {
    e->Delete();
  }
  set->Close();
  return FALSE;
}

void CDatabaseUpdater::LoadUpdateServerAddress() {
  if (!m_pDBManager) return;
  std::unique_ptr<CDaoRecordset> set(m_pDBManager->OpenRecordset(DBT_BANNER, CString("SELECT * FROM ") + TABLE_BANNER));
  if (!set) return;
  try {
    // An empty table has no such row; that is no error.
    if (!set->IsEOF()) {
      set->MoveFirst();
      if (set->FindFirst("BannerTargetSN = 'BT011'")) {
        const CString url = static_cast<CBannerRecordSet*>(set.get())->GetBannerURL();
        if (!url.IsEmpty()) SetUpdateServerAddress(url);
      }
    }
  } catch (CException* e) {
    e->ReportError();
    e->Delete();
  }
  set->Close();
}
