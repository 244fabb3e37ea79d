#include "database/DatabaseUpdater.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <future>
#include <iterator>
#include <utility>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "database/BannerRecordSet.h"
#include "database/ClientDBManager.h"
#include "database/DbTableId.h"
#include "database/UpdateDBRecordSet.h"
#include "foundation/Constants.h"
#include "foundation/FreeHelpers.h"
#include "inet/WinInet.h"
#include "system/DataRoot.h"
#include "system/LocalMemory.h"

namespace {

std::mutex g_addressLock;
CString g_strUpdateServerAddress;
bool g_bAddressSet = false;

// The longest text a field may bring, in bytes, and what a longer one does: a name or a comment
// is cut at the start of a character (what is left still names the station), a code or an
// address refuses its row (cut, it would name another row or point elsewhere).
struct TextLimit {
  int nMaxBytes;
  bool bCut;
};
constexpr TextLimit kNumber{0, false};
constexpr TextLimit kCode{CDatabaseUpdater::MAX_CODE_BYTES, false};
constexpr TextLimit kAddress{CDatabaseUpdater::MAX_ADDRESS_BYTES, false};
constexpr TextLimit kName{CDatabaseUpdater::MAX_NAME_BYTES, true};
constexpr TextLimit kComment{CDatabaseUpdater::MAX_COMMENT_BYTES, true};

// Texts and numbers of one record type, by the child element that carries each.
template <class R>
struct FieldSpec {
  const char* pszChild;  // also the column's name
  CString R::*pText;
  long R::*pNumber;
  bool bBoolean = false;  // a Yes/No column: any number but 0 is TRUE
  TextLimit limit = kNumber;
};

const FieldSpec<CStationRecord> kStationFields[] = {
    {"stationSN", &CStationRecord::StationSN, nullptr, false, kCode},
    {"categorySN", &CStationRecord::CategorySN, nullptr, false, kCode},
    {"genreID", nullptr, &CStationRecord::GenreID},
    {"stationTypeSN", &CStationRecord::StationTypeSN, nullptr, false, kCode},
    {"playerTypeSN", &CStationRecord::PlayerTypeSN, nullptr, false, kCode},
    {"languageID", nullptr, &CStationRecord::LanguageID},
    {"countryID", nullptr, &CStationRecord::CountryID},
    {"stationName", &CStationRecord::StationName, nullptr, false, kName},
    {"webURL", &CStationRecord::WebURL, nullptr, false, kAddress},
    {"streamURL", &CStationRecord::StreamURL, nullptr, false, kAddress},
    {"city", &CStationRecord::City, nullptr, false, kName},
    {"state", &CStationRecord::State, nullptr, false, kName},
    {"bandwidth", nullptr, &CStationRecord::Bandwidth},
    {"qualityRank", nullptr, &CStationRecord::QualityRank},
    {"userComments", &CStationRecord::UserComments, nullptr, false, kComment},
    {"isUserDefined", nullptr, &CStationRecord::IsUserDefined},
    {"isDeleted", nullptr, &CStationRecord::IsDeleted},
    {"DeleteAt", &CStationRecord::DeleteAt, nullptr, false, kName},
    {"LongStreamURL", &CStationRecord::LongStreamURL, nullptr, false, kAddress},
    {"RetryCount", nullptr, &CStationRecord::RetryCount},
    {"StatusCode", nullptr, &CStationRecord::StatusCode},
};

const FieldSpec<CBannerTargetRecord> kBannerTargetFields[] = {
    {"bannerTargetSN", &CBannerTargetRecord::BannerTargetSN, nullptr, false, kCode},
    {"zoneID", nullptr, &CBannerTargetRecord::ZoneID},
    {"bannerURL", &CBannerTargetRecord::BannerURL, nullptr, false, kAddress},
    {"bannerName", &CBannerTargetRecord::BannerName, nullptr, false, kName},
    {"frequency", nullptr, &CBannerTargetRecord::Frequency},
    {"refresh", nullptr, &CBannerTargetRecord::Refresh, true},
};

const FieldSpec<CCategoryRecord> kCategoryFields[] = {
    {"categorySN", &CCategoryRecord::CategorySN, nullptr, false, kCode},
    {"categoryName", &CCategoryRecord::CategoryName, nullptr, false, kName},
    {"isUserDefined", nullptr, &CCategoryRecord::IsUserDefined},
    {"isDeleted", nullptr, &CCategoryRecord::IsDeleted},
};

const FieldSpec<CStationTypeRecord> kStationTypeFields[] = {
    {"stationTypeSN", &CStationTypeRecord::StationTypeSN, nullptr, false, kCode},
    {"stationTypeName", &CStationTypeRecord::StationTypeName, nullptr, false, kName},
};

const FieldSpec<CPlayerTypeRecord> kPlayerTypeFields[] = {
    {"playerTypeSN", &CPlayerTypeRecord::PlayerTypeSN, nullptr, false, kCode},
    {"playerTypeName", &CPlayerTypeRecord::PlayerTypeName, nullptr, false, kName},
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

// The scheme as the players name it: "HTTP://..." is stored as "http://...".
void LowerScheme(CString& address) {
  const int colon = address.Find("://");
  if (colon <= 0) return;
  std::string text = address.str();
  for (int i = 0; i < colon; ++i) text[i] = (char)std::tolower((unsigned char)text[i]);
  address = CString(std::move(text));
}

void Normalize(CStationRecord& r) {
  LowerScheme(r.StreamURL);
  LowerScheme(r.LongStreamURL);
  LowerScheme(r.WebURL);
}

template <class R>
void Normalize(R&) {}

// A line on stderr about what a table update refused.
void LogRefusal(const char* pszTable, const CString& what) {
  std::fprintf(stderr, "%s: table update of %s: %s\n", PRODUCT_NAME, pszTable, what.GetString());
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

// What the length limits did to one answer.
struct LengthCount {
  long lRowsRefused = 0;  // a code or an address was too long
  long lTextsCut = 0;
};

// Reads an answer: the root (whatever its name) with "version" and "autoUpdateFreq", then each
// "Update" element holding the table's element and optionally a "ModifyType" after it. Children
// are found by name in any order; a missing one leaves its field empty (0 for a number), and a
// text past its field's limit is cut or refuses the row.
template <class R, size_t N>
BOOL ReadAnswer(CXmlDocument& doc, const char* pszTable, const FieldSpec<R> (&fields)[N], long& lVersion,
                long& lInterval, CList<R, R&>& list0, CList<R, R&>& list1, long lMaxRows, long& lRefused,
                long& lBeyond, LengthCount& lengths) {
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
    if (list0.GetCount() + list1.GetCount() >= lMaxRows) {
      // Memory for one answer stays bounded: the rest is counted, not read.
      ++lBeyond;
      continue;
    }
    doc.EnterElement();
    if (doc.FindElement(pszTable)) {
      int iParent = 0, iTable = 0, iChild = 0;
      doc.GetPos(iParent, iTable, iChild);
      R record;
      bool seen[N] = {};
      bool bTooLong = false;
      long lCut = 0;
      for (int c = doc.GetElementRecord(iTable).iFirstChild; c; c = doc.GetElementRecord(c).iNextSibling) {
        const CString name = doc.GetTagName(c);
        for (size_t f = 0; f < N; ++f) {
          if (seen[f] || !ChildNameIs(name, fields[f].pszChild)) continue;
          seen[f] = true;
          if (fields[f].pText) {
            CString text = doc.GetElementText(c);
            if (text.GetLength() > fields[f].limit.nMaxBytes) {
              if (!fields[f].limit.bCut) {
                bTooLong = true;
              } else {
                text = text.Left(fields[f].limit.nMaxBytes);  // moves back to a character's start
                ++lCut;
              }
            }
            record.*(fields[f].pText) = std::move(text);
          } else {
            record.*(fields[f].pNumber) = StringToLong(doc.GetElementText(c));
          }
          break;
        }
      }
      const long lModifyType = doc.FindElement("ModifyType") ? StringToLong(doc.GetCurrentText()) : 0;
      Normalize(record);
      if (bTooLong) {
        ++lengths.lRowsRefused;
      } else if (!IsCatalogueRow(record)) {
        ++lRefused;
      } else {
        // Only the texts of a row that is taken count as cut.
        lengths.lTextsCut += lCut;
        if (lModifyType == 0)
          list0.AddTail(record);
        else if (lModifyType == 1)
          list1.AddTail(record);
      }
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
                BOOL& bIntervalAnswered, long lMaxRows, long& lRefused, DWORD& dwFetchError) {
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
  long lInterval = 0, lRefusedHere = 0, lBeyond = 0;
  LengthCount lengths;
  BOOL bRead =
      ReadAnswer(doc, pszTable, fields, lVersion, lInterval, list0, list1, lMaxRows, lRefusedHere, lBeyond, lengths);
  // The rows are in the lists now; the text and its elements are not needed any more.
  doc.ResetPos();
  doc.ParseText("");
  doc.m_strRawText.Empty();
  if (lVersion < 0 || lVersion > CDatabaseUpdater::MAX_VERSION) {
    // A version that does not fit the table's column would wrap; the answer is a bad one.
    CString what;
    what.Format("an answer with version %ld refused whole (versions run from 0 to %ld)", lVersion,
                CDatabaseUpdater::MAX_VERSION);
    LogRefusal(pszTable, what);
    list0.RemoveAll();
    list1.RemoveAll();
    lVersion = 0;
    if (!dwFetchError) dwFetchError = ERROR_HTTP_INVALID_SERVER_RESPONSE;
    return FALSE;
  }
  if (lRefusedHere) {
    CString what;
    what.Format("%ld rows refused (user rows, keys that are no catalogue keys, or no network address to play)",
                lRefusedHere);
    LogRefusal(pszTable, what);
  }
  if (lBeyond) {
    CString what;
    what.Format("%ld rows refused beyond the first %ld of the answer", lBeyond, lMaxRows);
    LogRefusal(pszTable, what);
  }
  if (lengths.lRowsRefused || lengths.lTextsCut) {
    CString what;
    what.Format("%ld rows refused for a code longer than %d bytes or an address longer than %d, %ld texts cut to "
                "their limits (names %d bytes, comments %d)",
                lengths.lRowsRefused, CDatabaseUpdater::MAX_CODE_BYTES, CDatabaseUpdater::MAX_ADDRESS_BYTES,
                lengths.lTextsCut, CDatabaseUpdater::MAX_NAME_BYTES, CDatabaseUpdater::MAX_COMMENT_BYTES);
    LogRefusal(pszTable, what);
  }
  lRefused += lRefusedHere + lBeyond + lengths.lRowsRefused;
  bAnswered = TRUE;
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
std::vector<const R*> InKeyOrder(const CList<R, R&>& list, CString R::*pKey) {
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

using Clock = std::chrono::steady_clock;

}  // namespace

// One table's merge, worked on in slices until a deadline, each slice a transaction of its own:
// every row is written by its key as the merge rules say, so a slice written twice gives the same
// table, and a merge stopped anywhere leaves each row as it was or as the answer has it. The
// table's version is not the merge's: its owner stores it once the merge has run to its end.
class CTableMerge {
 public:
  virtual ~CTableMerge() = default;
  // Works until the deadline; true while work is left. An engine error rolls back the slice it
  // came in and ends the merge: TakeError then gives the exception.
  virtual bool Step(Clock::time_point deadline) = 0;
  // Whether the merge ran to its end with rows written.
  virtual BOOL Written() const = 0;
  // Whether a slice that wrote rows has committed, however the merge ends.
  virtual bool Committed() const = 0;
  CException* TakeError() { return std::exchange(m_pError, nullptr); }
  // Called once the merge has gone, when a slice of it committed rows.
  std::function<void()> onCommitted;

 protected:
  CException* m_pError = nullptr;
};

namespace {

// List 0 inserts or updates (a found row keeps the column pszKeepOnUpdate, when one is named),
// list 1 only updates. Every value is bound. The key order is worked out on a thread of its own
// meanwhile (the lists do not change while a merge runs).
template <class R, size_t N>
struct MergeTarget {
  const char* pszTable;
  const FieldSpec<R> (&fields)[N];
  const char* pszKeepOnUpdate;
};

template <class R, size_t N>
class TableMerge final : public CTableMerge {
 public:
  using Target = MergeTarget<R, N>;

  // bUnfinished is set from here until the merge has run to its end, so that the version of a
  // merge that failed or was stopped is not stored and its rows come again.
  TableMerge(CDaoDatabase& db, const Target& target, const CList<R, R&>& list0, const CList<R, R&>& list1,
             BOOL& bUnfinished, bool bResetQualityRank)
      : m_db(db), m_target(target), m_kept(KeptField(target)), m_bUnfinished(bUnfinished),
        m_phase(bResetQualityRank ? kResetRank : kOrder), m_qRank(&db), m_qInsert(&db), m_qUpdateKeep(&db),
        m_qUpdateAll(&db) {
    m_bUnfinished = TRUE;
    const auto& fields = target.fields;
    CString insert = CString("INSERT INTO ") + target.pszTable + " (", marks, setKeep, setAll;
    for (size_t f = 0; f < N; ++f) {
      insert += CString(f ? ", " : "") + fields[f].pszChild;
      marks += f ? ", ?" : "?";
      if (f == 0) continue;
      const CString set = CString(fields[f].pszChild) + " = ?";
      setAll += CString(setAll.IsEmpty() ? "" : ", ") + set;
      if (!Kept(f)) setKeep += CString(setKeep.IsEmpty() ? "" : ", ") + set;
    }
    insert += ") VALUES (" + marks + ")";
    const CString where = CString(" WHERE ") + fields[0].pszChild + " = ?";
    if (bResetQualityRank)
      m_qRank.Create(nullptr, CString("UPDATE ") + target.pszTable + " SET QualityRank = 3 WHERE " +
                                  fields[0].pszChild + " IN (SELECT TOP 2000 " + fields[0].pszChild + " FROM " +
                                  target.pszTable + " WHERE QualityRank = 2)");
    if (!list0.IsEmpty()) {
      m_qInsert.Create(nullptr, insert);
      m_qUpdateKeep.Create(nullptr, CString("UPDATE ") + target.pszTable + " SET " + setKeep + where);
    }
    if (!list1.IsEmpty()) m_qUpdateAll.Create(nullptr, CString("UPDATE ") + target.pszTable + " SET " + setAll + where);
    CString R::*pKey = fields[0].pText;
    m_order = std::async(std::launch::async, [&list0, &list1, pKey] {
      return std::make_pair(InKeyOrder(list0, pKey), InKeyOrder(list1, pKey));
    });
  }

  ~TableMerge() override {
    // A slice on the worker works on this merge: it ends first (and commits). The ordering thread
    // is waited for by the future.
    if (m_bStepping) m_db.EndStepping();
    if (m_pError) m_pError->Delete();
  }

  bool Step(Clock::time_point deadline) override {
    try {
      if (m_bStepping) {
        if (m_db.IsStepping()) return true;
        m_bStepping = false;
        return m_bMore || End();
      }
      if (deadline == Clock::time_point::max()) {
        // To the end on this thread, still a committed slice at a time.
        const auto slice = std::chrono::milliseconds(CDatabaseUpdater::MERGE_SLICE_MS);
        while (Slice(Clock::now() + slice)) {
        }
        return End();
      }
      // The first slice runs here, so a small merge ends with it.
      if (!m_bSliced) {
        m_bSliced = true;
        return Slice(deadline) || End();
      }
      // The next ones run on the database's worker for as long as they would run here, the window
      // going on: a write into the journal, and the commit's flush to the disk, may wait long on a
      // busy disk. The program's own use of the database meanwhile waits for the slice, and is
      // committed on its own once it has ended.
      const auto length = std::max<Clock::duration>(deadline - Clock::now(), std::chrono::milliseconds(1));
      m_bStepping = true;
      m_db.StepAhead([this, length] { m_bMore = Slice(Clock::now() + length); });
      return true;
    } catch (CException* e) {
      m_bStepping = false;
      Fail(e);
      m_pError = e;
      return false;
    } catch (...) {
      m_bStepping = false;
      Fail(nullptr);
      throw;
    }
  }

  BOOL Written() const override { return m_phase == kDone && m_lWritten > 0; }
  bool Committed() const override { return m_lWritten > 0; }

 private:
  enum Phase { kResetRank, kOrder, kList0, kList1, kDone, kFailed };

  // The field an update of list 0 keeps, or N for none; looked up once, not for every row.
  static size_t KeptField(const Target& target) {
    for (size_t f = 0; f < N; ++f)
      if (target.pszKeepOnUpdate && AfxCompareNoCase(target.fields[f].pszChild, target.pszKeepOnUpdate) == 0) return f;
    return N;
  }
  bool Kept(size_t f) const { return f == m_kept; }

  // Binds the columns of an update: every one but the key (and the one kept), then the key.
  void BindUpdate(CDaoQueryDef& q, const R& r, bool keep) {
    int p = 0;
    for (size_t f = 1; f < N; ++f)
      if (!keep || !Kept(f)) BindField(q, p++, r, m_target.fields[f]);
    BindField(q, p, r, m_target.fields[0]);
  }

  // One slice, true while work is left: a transaction of its own, or two when the rank reset ends
  // in it (the reset's batches are never committed with rows of the answer). An error rolls back
  // the transaction it came in: the rows committed before it stay, each as the answer has it.
  bool Slice(Clock::time_point deadline) {
    bool bMore;
    do {
      const bool bResetting = m_phase == kResetRank;
      bMore = InTransaction(deadline);
      if (!bResetting || m_phase == kResetRank) break;
    } while (bMore && Clock::now() < deadline);
    return bMore;
  }

  bool InTransaction(Clock::time_point deadline) {
    CDaoWorkspace& workspace = *m_db.m_pWorkspace;
    workspace.BeginTrans();
    long lWritten = 0;
    bool bMore;
    try {
      bMore = Work(deadline, lWritten);
    } catch (...) {
      try {
        workspace.Rollback();
      } catch (CException* e) {
        e->Delete();
      }
      throw;
    }
    // A commit that fails leaves nothing of the transaction.
    workspace.CommitTrans();
    m_lWritten += lWritten;
    return bMore;
  }

  bool Work(Clock::time_point deadline, long& lWritten) {
    if (m_phase == kResetRank) {
      // New stations stop being new, a batch at a time, in slices of their own before any row of
      // the answer.
      do {
        m_qRank.Execute();
        if (m_qRank.GetRecordsAffected() == 0) {
          m_phase = kOrder;
          break;
        }
      } while (Clock::now() < deadline);
      return true;
    }
    if (m_phase == kOrder) {
      const auto now = Clock::now();
      if (m_order.wait_for(deadline > now ? deadline - now : Clock::duration::zero()) != std::future_status::ready)
        return true;
      std::tie(m_order0, m_order1) = m_order.get();
      m_phase = kList0;
    }
    for (; m_phase == kList0 && m_next < m_order0.size(); ++m_next) {
      if (Clock::now() >= deadline) return true;
      const R& r = *m_order0[m_next];
      BindUpdate(m_qUpdateKeep, r, true);
      m_qUpdateKeep.Execute();
      if (m_qUpdateKeep.GetRecordsAffected() == 0) {
        for (size_t f = 0; f < N; ++f) BindField(m_qInsert, (int)f, r, m_target.fields[f]);
        m_qInsert.Execute();
      }
      ++lWritten;
    }
    if (m_phase == kList0) {
      m_phase = kList1;
      m_next = 0;
    }
    for (; m_phase == kList1 && m_next < m_order1.size(); ++m_next) {
      if (Clock::now() >= deadline) return true;
      BindUpdate(m_qUpdateAll, *m_order1[m_next], false);
      m_qUpdateAll.Execute();
      if (m_qUpdateAll.GetRecordsAffected() > 0) ++lWritten;
    }
    return false;
  }

  // The merge has run to its end: its version may be stored.
  bool End() {
    m_phase = kDone;
    m_bUnfinished = FALSE;
    return false;
  }

  void Fail(CException* e) {
    m_phase = kFailed;
    char text[512] = "";
    if (e) e->GetErrorMessage(text, sizeof text);
    std::fprintf(stderr, "%s: table update of %s: the merge stopped on an error (%s); the old version is kept, so "
                         "the answer is merged again at the next update\n",
                 PRODUCT_NAME, m_target.pszTable, *text ? text : "unknown error");
  }

  CDaoDatabase& m_db;
  const Target m_target;
  const size_t m_kept;
  BOOL& m_bUnfinished;
  Phase m_phase;
  CDaoQueryDef m_qRank, m_qInsert, m_qUpdateKeep, m_qUpdateAll;
  std::future<std::pair<std::vector<const R*>, std::vector<const R*>>> m_order;
  std::vector<const R*> m_order0, m_order1;
  size_t m_next = 0;
  long m_lWritten = 0;  // rows of the slices committed
  // A slice has run; one runs on the database's worker, and whether work was left after it.
  bool m_bSliced = false;
  bool m_bStepping = false;
  bool m_bMore = false;
};

// A merge of the manager's database, or none when there is nothing to merge.
template <class R, size_t N>
std::unique_ptr<CTableMerge> MakeMerge(CClientDBManager* pManager, const MergeTarget<R, N>& target,
                                       const CList<R, R&>& list0, const CList<R, R&>& list1, BOOL bAnswered,
                                       BOOL& bUnfinished, bool bResetQualityRank = false) {
  if (!pManager || !pManager->OpenDatabase() || !pManager->m_pDatabase) return nullptr;
  // Without an answer there is nothing to merge and no version to store.
  if (!bAnswered) return nullptr;
  try {
    return std::make_unique<TableMerge<R, N>>(*pManager->m_pDatabase, target, list0, list1, bUnfinished,
                                              bResetQualityRank);
  } catch (CException* e) {
    bUnfinished = TRUE;
    e->ReportError();
    e->Delete();
    return nullptr;
  }
}

}  // namespace

CDatabaseUpdater::CDatabaseUpdater() : CDatabaseUpdater(nullptr) {}

CDatabaseUpdater::CDatabaseUpdater(CClientDBManager* pDBManager)
    : m_lStationVersion(1), m_lStationTypeVersion(1), m_lBannerTargetVersion(1), m_lPlayerTypeVersion(1),
      m_lCategoryVersion(1), m_lUpdateInterval(20), m_pDBManager(pDBManager) {
  m_Document.SetTimeouts(CONNECT_TIMEOUT_MS, RECEIVE_TIMEOUT_MS, TOTAL_TIMEOUT_MS);
  Reset();
}

CDatabaseUpdater::~CDatabaseUpdater() {
  m_bInSlice = FALSE;
  Reset();
  if (m_releaser.joinable()) m_releaser.join();
}

BOOL CDatabaseUpdater::Reset() {
  ReleaseRows();
  ResetDocument();
  m_lStationVersion = m_lStationTypeVersion = m_lBannerTargetVersion = m_lPlayerTypeVersion = m_lCategoryVersion = 1;
  m_lUpdateInterval = 20;
  m_lRefusedRows = 0;
  m_dwFetchError = 0;
  m_StationState = m_StationTypeState = m_BannerTargetState = m_PlayerTypeState = m_CategoryState = TableState();
  m_bIntervalAnswered = FALSE;
  return TRUE;
}

void CDatabaseUpdater::ReleaseRows() {
  // A merge holds the lists: it ends first.
  StopMerge();
  struct Rows {
    CList<CStationRecord, CStationRecord&> station0, station1;
    CList<CStationTypeRecord, CStationTypeRecord&> stationType0, stationType1;
    CList<CCategoryRecord, CCategoryRecord&> category0, category1;
    CList<CPlayerTypeRecord, CPlayerTypeRecord&> playerType0, playerType1;
    CList<CBannerTargetRecord, CBannerTargetRecord&> bannerTarget0, bannerTarget1;
  };
  auto rows = std::make_unique<Rows>();
  bool bAny = false;
  const auto take = [&bAny](auto& into, auto& from) {
    bAny = bAny || !from.IsEmpty();
    into.Swap(from);
  };
  take(rows->station0, m_StationList0);
  take(rows->station1, m_StationList1);
  take(rows->stationType0, m_StationTypeList0);
  take(rows->stationType1, m_StationTypeList1);
  take(rows->category0, m_CategoryList0);
  take(rows->category1, m_CategoryList1);
  take(rows->playerType0, m_PlayerTypeList0);
  take(rows->playerType1, m_PlayerTypeList1);
  take(rows->bannerTarget0, m_BannerTargetList0);
  take(rows->bannerTarget1, m_BannerTargetList1);
  if (!bAny) return;
  // A million rows take a quarter of a second to free, which the window would wait for; and their
  // millions of small blocks stay with the process unless given back.
  const auto release = [](std::unique_ptr<Rows> held) {
    held.reset();
    HeapCompact(GetProcessHeap(), 0);
  };
  if (m_releaser.joinable()) m_releaser.join();
  try {
    m_releaser = std::thread(release, std::move(rows));
  } catch (const std::system_error&) {
    release(std::move(rows));
  }
}

void CDatabaseUpdater::ResetDocument() {
  m_Document.ResetPos();
  m_Document.ParseText("");
  m_Document.m_strRawText.Empty();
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
                    m_lUpdateInterval, m_bIntervalAnswered, m_lMaxAnswerRows, m_lRefusedRows, m_dwFetchError);
}

BOOL CDatabaseUpdater::FetchBannerTargetUpdates(CString strAddress, CString strGuid, CString strVersion) {
  return FetchTable(m_Document, BuildRequestUrl(strAddress, strGuid, strVersion, "BannerTarget"), "BannerTarget",
                    kBannerTargetFields, m_lBannerTargetVersion, m_BannerTargetState.bAnswered, m_BannerTargetList0,
                    m_BannerTargetList1, m_lUpdateInterval, m_bIntervalAnswered, m_lMaxAnswerRows, m_lRefusedRows, m_dwFetchError);
}

BOOL CDatabaseUpdater::FetchCategoryUpdates(CString strAddress, CString strGuid, CString strVersion) {
  return FetchTable(m_Document, BuildRequestUrl(strAddress, strGuid, strVersion, TABLE_CATEGORY), "Category",
                    kCategoryFields, m_lCategoryVersion, m_CategoryState.bAnswered, m_CategoryList0, m_CategoryList1,
                    m_lUpdateInterval, m_bIntervalAnswered, m_lMaxAnswerRows, m_lRefusedRows, m_dwFetchError);
}

BOOL CDatabaseUpdater::FetchStationTypeUpdates(CString strAddress, CString strGuid, CString strVersion) {
  return FetchTable(m_Document, BuildRequestUrl(strAddress, strGuid, strVersion, TABLE_STATION_TYPE), "StationType",
                    kStationTypeFields, m_lStationTypeVersion, m_StationTypeState.bAnswered, m_StationTypeList0,
                    m_StationTypeList1, m_lUpdateInterval, m_bIntervalAnswered, m_lMaxAnswerRows, m_lRefusedRows, m_dwFetchError);
}

BOOL CDatabaseUpdater::FetchPlayerTypeUpdates(CString strAddress, CString strGuid, CString strVersion) {
  return FetchTable(m_Document, BuildRequestUrl(strAddress, strGuid, strVersion, TABLE_PLAYER_TYPE), "PlayerType",
                    kPlayerTypeFields, m_lPlayerTypeVersion, m_PlayerTypeState.bAnswered, m_PlayerTypeList0,
                    m_PlayerTypeList1, m_lUpdateInterval, m_bIntervalAnswered, m_lMaxAnswerRows, m_lRefusedRows, m_dwFetchError);
}

namespace {

const MergeTarget<CStationRecord, std::size(kStationFields)> kStationTarget{
    // A station's web page set locally survives an insert-or-update.
    TABLE_STATION, kStationFields, "webURL"};
const MergeTarget<CBannerTargetRecord, std::size(kBannerTargetFields)> kBannerTargetTarget{
    TABLE_BANNER, kBannerTargetFields, nullptr};
const MergeTarget<CCategoryRecord, std::size(kCategoryFields)> kCategoryTarget{
    TABLE_CATEGORY, kCategoryFields, nullptr};

}  // namespace

BOOL CDatabaseUpdater::BeginMerge(std::unique_ptr<CTableMerge> merge) {
  StopMerge();
  m_bMergeResult = FALSE;
  m_pMerge = std::move(merge);
  return m_pMerge != nullptr;
}

BOOL CDatabaseUpdater::BeginStationMerge(BOOL bResetQualityRank) {
  StopMerge();
  return BeginMerge(MakeMerge(m_pDBManager, kStationTarget, m_StationList0, m_StationList1, m_StationState.bAnswered,
                              m_StationState.bMergeUnfinished, bResetQualityRank != FALSE));
}

BOOL CDatabaseUpdater::BeginBannerTargetMerge() {
  StopMerge();
  if (!BeginMerge(MakeMerge(m_pDBManager, kBannerTargetTarget, m_BannerTargetList0, m_BannerTargetList1,
                            m_BannerTargetState.bAnswered, m_BannerTargetState.bMergeUnfinished)))
    return FALSE;
  // The manager's copy of the link targets is read again when next asked for.
  CClientDBManager* pManager = m_pDBManager;
  m_pMerge->onCommitted = [pManager] { pManager->m_bReloadBanners = TRUE; };
  return TRUE;
}

BOOL CDatabaseUpdater::BeginCategoryMerge() {
  StopMerge();
  return BeginMerge(MakeMerge(m_pDBManager, kCategoryTarget, m_CategoryList0, m_CategoryList1,
                              m_CategoryState.bAnswered, m_CategoryState.bMergeUnfinished));
}

BOOL CDatabaseUpdater::ContinueMerge(DWORD dwSliceMs) {
  if (!m_pMerge) return FALSE;
  // A message box shown meanwhile runs a loop that may call in again: that call waits its turn.
  if (m_bInSlice) return TRUE;
  const Clock::time_point deadline =
      dwSliceMs == INFINITE ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(dwSliceMs);
  bool bMore;
  m_bInSlice = TRUE;
  try {
    bMore = m_pMerge->Step(deadline);
  } catch (...) {
    m_bInSlice = FALSE;
    DropMerge();
    throw;
  }
  m_bInSlice = FALSE;
  if (bMore) return TRUE;
  DropMerge();
  return FALSE;
}

void CDatabaseUpdater::StopMerge() {
  if (m_bInSlice) return;  // the slice on the stack ends it
  DropMerge();
}

void CDatabaseUpdater::DropMerge() {
  std::unique_ptr<CTableMerge> merge = std::move(m_pMerge);
  if (!merge) return;
  m_bMergeResult = merge->Written();
  CException* pError = merge->TakeError();
  std::function<void()> onCommitted = merge->Committed() ? merge->onCommitted : nullptr;
  // Its slice on the worker ends first.
  merge.reset();
  if (onCommitted) onCommitted();
  if (pError) {
    pError->ReportError();
    pError->Delete();
  }
}

BOOL CDatabaseUpdater::RunToEnd() {
  if (!IsMerging()) return FALSE;
  while (ContinueMerge(INFINITE)) {
  }
  return m_bMergeResult;
}

BOOL CDatabaseUpdater::ApplyStationUpdates() { return BeginStationMerge() ? RunToEnd() : FALSE; }

BOOL CDatabaseUpdater::ApplyBannerTargetUpdates() { return BeginBannerTargetMerge() ? RunToEnd() : FALSE; }

BOOL CDatabaseUpdater::ApplyCategoryUpdates() { return BeginCategoryMerge() ? RunToEnd() : FALSE; }

// The manager has no recordset class for these tables: nothing is written.
BOOL CDatabaseUpdater::ApplyStationTypeUpdates() { return FALSE; }
BOOL CDatabaseUpdater::ApplyPlayerTypeUpdates() { return FALSE; }

BOOL CDatabaseUpdater::SaveVersion(int nTableId, const char* pszTableName, long lVersion, const TableState& state) {
  if (!m_pDBManager) return FALSE;
  // A failed fetch, or a merge that failed or was stopped, keeps the old version, so the rows
  // come again.
  if (!state.bAnswered || state.bMergeUnfinished) return FALSE;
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
