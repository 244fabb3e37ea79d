// CDatabaseUpdater: asks the update server for the rows of one table that are newer than the
// local copy, keeps the answer in memory, and merges it into the channel database later.
// Fetches run on a worker and touch no table; merges and version writes run on the
// user-interface thread. A merge writes its rows in slices, each committed on its own, every row
// by its key; the table's version is stored only after a merge that ran to its end, so a merge
// that failed or was stopped is simply merged again by the next update.
#pragma once

#include <memory>
#include <thread>

#include "core/Afx.h"
#include "core/Collections.h"
#include "database/BannerTargetRecord.h"
#include "database/CategoryRecord.h"
#include "database/PlayerTypeRecord.h"
#include "database/StationRecord.h"
#include "database/StationTypeRecord.h"
#include "foundation/XmlWebDocument.h"

class CClientDBManager;
class CTableMerge;

// The update connector's location, program-wide: the host setting and the connector path at
// first ("host/path"), then the BannerURL of row "BT011" (which may carry its scheme). Read and
// written under a lock, since a worker reads it while the user-interface thread may replace it.
CString GetUpdateServerAddress();
void SetUpdateServerAddress(const CString& strAddress);

class CDatabaseUpdater {
 public:
  // How long a fetch may take (its size is bounded by the session's limit).
  enum {
    CONNECT_TIMEOUT_MS = 15000,
    RECEIVE_TIMEOUT_MS = 30000,
    TOTAL_TIMEOUT_MS = 120000,
  };
  // The rows one answer may bring (both lists); the rest of a longer answer is refused.
  static constexpr long MAX_ANSWER_ROWS = 4000000;
  // The longest texts an answer's fields may bring, in bytes. A longer name or comment is cut at
  // the start of a character; a longer code or address refuses its row.
  static constexpr int MAX_CODE_BYTES = 64;
  static constexpr int MAX_ADDRESS_BYTES = 4096;
  static constexpr int MAX_NAME_BYTES = 512;
  static constexpr int MAX_COMMENT_BYTES = 4096;
  // The versions an answer may give; an answer with another is refused whole.
  static constexpr long MAX_VERSION = 2147483647;
  // How long one slice of a merge works, in milliseconds.
  static constexpr DWORD MERGE_SLICE_MS = 40;

  CDatabaseUpdater();
  explicit CDatabaseUpdater(CClientDBManager* pDBManager);
  virtual ~CDatabaseUpdater();
  CDatabaseUpdater(const CDatabaseUpdater&) = delete;
  CDatabaseUpdater& operator=(const CDatabaseUpdater&) = delete;

  BOOL Reset();
  void ResetDocument();
  // Lets the answer's rows go (a merge under way ends first) and gives their memory back to the
  // system, on a thread of its own so the caller never waits for a million rows to be freed; the
  // versions and the interval stay. The owners call it once the rows are merged.
  void ReleaseRows();

  // Any thread: the fetch in flight ends within moments and every fetch after it fails at
  // once, as a failed fetch does (version 0, empty lists, so nothing is merged and the local
  // versions stay), until ResetCancel. Reset leaves the cancel as it is, so a worker that
  // resets after the cancel came still stops.
  void Cancel() { m_Document.Cancel(); }
  // Before a new update starts, with no fetch of the last one still running.
  void ResetCancel() { m_Document.ResetCancel(); }
  BOOL IsCancelled() const { return m_Document.IsCancelled(); }
  // The first fetch since Reset that got no answer: its ERROR_INTERNET_... code (a whole body
  // that is no XML document gives ERROR_HTTP_INVALID_SERVER_RESPONSE); 0 while every fetch was
  // answered.
  DWORD GetFetchError() const { return m_dwFetchError; }

  // Request and answer of one table: address (empty: "http://" + the update server address),
  // installation identifier, local version in decimal. TRUE when at least one Update element
  // held the table's element. A failed fetch (no answer, a status other than 2xx, a cut or
  // late body, no XML) leaves the lists empty and the table's version 0.
  BOOL FetchStationUpdates(CString strAddress, CString strGuid, CString strVersion);
  BOOL FetchBannerTargetUpdates(CString strAddress, CString strGuid, CString strVersion);
  BOOL FetchCategoryUpdates(CString strAddress, CString strGuid, CString strVersion);
  BOOL FetchStationTypeUpdates(CString strAddress, CString strGuid, CString strVersion);
  BOOL FetchPlayerTypeUpdates(CString strAddress, CString strGuid, CString strVersion);

  // Merges the table's lists, in committed slices, to the end. TRUE when the merge ran to its end
  // with at least one row written. A failed merge leaves each row as it was or as the answer has
  // it, and its version is then not stored.
  BOOL ApplyStationUpdates();
  BOOL ApplyBannerTargetUpdates();
  BOOL ApplyCategoryUpdates();
  BOOL ApplyStationTypeUpdates();
  BOOL ApplyPlayerTypeUpdates();

  // The same merges in slices, so that the user-interface thread goes on with its events between
  // them. Begin... prepares the merge (FALSE, with nothing begun, when there is nothing to merge:
  // no manager or no answer); bResetQualityRank first makes every new station (rank 2) an ordinary
  // one (3), in slices of its own. ContinueMerge works for about dwSliceMs (INFINITE: to the end)
  // and returns TRUE while work is left. Each slice is a transaction of its own, committed before
  // the next begins; after the first, the slices run on the database's worker, the caller only
  // asking whether one has ended, and any use of the database meanwhile waits for it (at most one
  // slice) and then commits on its own. An engine error rolls back the slice it came in and ends
  // the merge (shown once the merge is gone). The lists stay as they are while a merge runs.
  // StopMerge (also Reset and the destructor) ends a merge that has not ended, once its slice
  // under way has: the rows of its committed slices stay, and its version is not stored.
  BOOL BeginStationMerge(BOOL bResetQualityRank = FALSE);
  BOOL BeginBannerTargetMerge();
  BOOL BeginCategoryMerge();
  BOOL ContinueMerge(DWORD dwSliceMs = MERGE_SLICE_MS);
  BOOL IsMerging() const { return m_pMerge != nullptr; }
  void StopMerge();
  // What the last merge that ended gave, as the Apply... members give it: TRUE when a row was written.
  BOOL GetMergeResult() const { return m_bMergeResult; }

  // Stores the fetched version (a missing TableVersions row is added). Refused after a merge of
  // that table that failed or was stopped, so its rows come again.
  BOOL SaveStationVersion();
  BOOL SaveBannerTargetVersion();
  BOOL SaveCategoryVersion();
  BOOL SaveStationTypeVersion();
  BOOL SavePlayerTypeVersion();
  BOOL SaveTableVersionsVersion();
  BOOL SaveUpdateDBVersion();
  // Writes the update interval into UpdateDB; always FALSE.
  BOOL SaveAutoUpdateFreq();
  // The update server address from row "BT011" of table Banner, when it holds one.
  void LoadUpdateServerAddress();

  // The address a fetch asks (exposed for the owners' logs and the tests).
  static CString BuildRequestUrl(const CString& strAddress, const CString& strGuid, const CString& strVersion,
                                 const char* pszTableName);

  CXmlWebDocument m_Document;
  long m_lStationVersion;
  long m_lStationTypeVersion;
  long m_lBannerTargetVersion;
  long m_lPlayerTypeVersion;
  long m_lCategoryVersion;
  long m_lUpdateInterval;
  // Rows the fetches since the last Reset refused and skipped: user rows, keys that are no
  // catalogue keys, stations that would play or show something other than a network address,
  // rows with a code or an address past its limit, rows beyond m_lMaxAnswerRows. Each kind of
  // refusal is told on stderr once per answer.
  long m_lRefusedRows = 0;
  // The rows one answer may bring (MAX_ANSWER_ROWS unless a test makes it smaller).
  long m_lMaxAnswerRows = MAX_ANSWER_ROWS;
  CList<CStationRecord, CStationRecord&> m_StationList0;
  CList<CStationRecord, CStationRecord&> m_StationList1;
  CList<CStationTypeRecord, CStationTypeRecord&> m_StationTypeList0;
  CList<CStationTypeRecord, CStationTypeRecord&> m_StationTypeList1;
  CList<CCategoryRecord, CCategoryRecord&> m_CategoryList0;
  CList<CCategoryRecord, CCategoryRecord&> m_CategoryList1;
  CList<CPlayerTypeRecord, CPlayerTypeRecord&> m_PlayerTypeList0;
  CList<CPlayerTypeRecord, CPlayerTypeRecord&> m_PlayerTypeList1;
  CList<CBannerTargetRecord, CBannerTargetRecord&> m_BannerTargetList0;
  CList<CBannerTargetRecord, CBannerTargetRecord&> m_BannerTargetList1;
  CClientDBManager* m_pDBManager;

 private:
  // What the last fetch and merge of one table gave.
  struct TableState {
    BOOL bAnswered = FALSE;     // the fetch got a document
    // A merge since that fetch began and did not run to its end (it failed or was stopped): its
    // version is not stored.
    BOOL bMergeUnfinished = FALSE;
  };
  BOOL SaveVersion(int nTableId, const char* pszTableName, long lVersion, const TableState& state);
  BOOL BeginMerge(std::unique_ptr<CTableMerge> merge);
  // Ends the merge held (its slice on the worker first) and tells what it gave.
  void DropMerge();
  BOOL RunToEnd();

  TableState m_StationState;
  TableState m_StationTypeState;
  TableState m_BannerTargetState;
  TableState m_PlayerTypeState;
  TableState m_CategoryState;
  BOOL m_bIntervalAnswered = FALSE;  // the interval came from an answer since the last reset
  DWORD m_dwFetchError = 0;
  std::unique_ptr<CTableMerge> m_pMerge;
  BOOL m_bInSlice = FALSE;  // a slice runs: a message box's loop may call in again
  BOOL m_bMergeResult = FALSE;
  // Frees the rows let go by the last release; joined before the next one and at the end.
  std::thread m_releaser;
};
