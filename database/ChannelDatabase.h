// CChannelDatabase: the channel database file, found once, opened on demand, and the recordsets
// run on it. Engine errors met while opening a recordset are shown once per distinct text; a file
// that is no database is refused untouched and said once.
#pragma once

#include <functional>

#include "dao/Dao.h"

class CChannelDatabase : public CDaoDatabase {
 public:
  CChannelDatabase();
  ~CChannelDatabase() override;

  BOOL EnsureOpen();
  // Starts opening the file in the background; the first EnsureOpen takes it, with its error.
  void StartOpening();
  BOOL OpenRecordset(CDaoRecordset* pSet, CString strSQL);
  BOOL OpenTable(CDaoRecordset* pSet, CString strTableName);
  BOOL CloseDatabase();
  void ReportDaoError(CDaoException* e);
  // The line said while a first open sorts the file, in the language in use.
  static CString SortProgressText();
  // Where the next open's sort shows how far it has come: called on this thread with 0 to 100 as
  // the sort goes, while the thread handles its events. Without one a small window of its own
  // shows it.
  using SortProgressView = std::function<void(int nPercent)>;
  void SetSortProgressView(SortProgressView view) { m_progressView = std::move(view); }

  const CString& GetPath() const { return m_strPath; }

 private:
  void IndexSearchedText();
  void SortOnWorkerShowingProgress(const IndexSortWork& work);

  CString m_strPath;
  CString m_strLastError;
  BOOL m_bRefusalShown = FALSE;
  SortProgressView m_progressView;
};
