// CChannelDatabase: the channel database file, found once, opened on demand, and the recordsets
// run on it. Engine errors met while opening a recordset are shown once per distinct text; a file
// that is no database is refused untouched and said once.
#pragma once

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
  // The line of the window a first open shows while it sorts the file, in the language in use.
  static CString SortWindowText();

  const CString& GetPath() const { return m_strPath; }

 private:
  void IndexSearchedText();
  void SortOnWorkerShowingProgress(const IndexSortWork& work);

  CString m_strPath;
  CString m_strLastError;
  BOOL m_bRefusalShown = FALSE;
};
