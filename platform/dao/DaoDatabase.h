// CDaoDatabase: one database file, opened shared and read-write with ";PWD=" + its password.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/Object.h"
#include "core/String.h"
#include "dao/DaoDefs.h"
#include "dao/DaoParameters.h"

class CDaoWorkspace;
class CDaoRecordset;
namespace qvdao {
class Connection;
class PendingOpen;
}

class CDaoDatabase : public CObject {
  DECLARE_DYNAMIC(CDaoDatabase)
 public:
  explicit CDaoDatabase(CDaoWorkspace* pWorkspace = nullptr);
  ~CDaoDatabase() override;

  // Opens an existing file; the connect string ";PWD=" + password gives its key. A missing file,
  // a wrong password or a damaged file throws CDaoException. Nothing is created.
  virtual void Open(LPCSTR lpszName, BOOL bExclusive = FALSE, BOOL bReadOnly = FALSE, LPCSTR lpszConnect = "");
  // Starts opening the file on a worker thread and returns at once: the next Open with the same
  // arguments takes that connection (waiting for it) or throws what opening it threw. Close
  // drops it.
  void OpenAhead(LPCSTR lpszName, BOOL bReadOnly, LPCSTR lpszConnect);
  // Whether the open started ahead sorts the file's text indexes once it is taken (see
  // NeedsIndexSort); waits for that open. FALSE without one, or when it failed.
  BOOL IsIndexSortAhead();
  // Makes a new file; ";PWD=" + password in the locale text gives its key. An existing file throws.
  virtual void Create(LPCSTR lpszName, LPCSTR lpszLocale = dbLangGeneral, int dwOptions = 0);
  // Whether the first read-write open of this file sorts its text indexes again (they were sorted
  // in another text order; seconds for a large file). FALSE when the file cannot be read.
  static BOOL NeedsIndexSort(LPCSTR lpszName, LPCSTR lpszConnect);
  // Where the next opens run that sorting: the runner gets the work and returns once it has run
  // it (on a worker, while the calling thread shows how far it has come); the work tells its
  // progress from 0 to 100, now and then, and stops when the answer is FALSE: the file stays in
  // its old order, usable, and the next open sorts it. Without one the sorting runs inside Open.
  using IndexSortWork = std::function<void(const std::function<bool(int)>& progress)>;
  void SetIndexSortRunner(std::function<void(const IndexSortWork& work)> runner) { m_sortRunner = std::move(runner); }
  // Closes every recordset open on it, then the file.
  virtual void Close();
  BOOL IsOpen() const;
  CString GetName() const { return m_strName; }
  BOOL CanUpdate() const { return IsOpen() && !m_bReadOnly; }

  // Runs an action statement. With dbFailOnError an error throws and changes nothing; every
  // statement changes all its rows or none.
  void Execute(LPCSTR lpszSQL, int nOptions = dbFailOnError);
  void Execute(LPCSTR lpszSQL, int nOptions, const CDaoParameters& params);
  long GetRecordsAffected() const { return m_lRecordsAffected; }

  // Keeps the folded text of these columns of a table in memory while the file is open, so that
  // a recordset's "column LIKE pattern" finds its rows without reading the table, with the same
  // result. Costs the memory of the texts (and their reading once, at the first such LIKE).
  // kept: whole-number columns held beside them, so that a WHERE over those and the LIKE terms
  // reads only the rows of the result that are asked for.
  void IndexFoldedText(LPCSTR lpszTable, const std::vector<CString>& columns, const std::vector<CString>& kept = {});
  // Reads the texts of those indexes now, on a worker with a connection of its own, rather than
  // at the first LIKE that needs them (a second for a million rows); that LIKE takes what was read,
  // waiting for the rest, and the rows written meanwhile, with the same result. The worker starts
  // after a moment and costs a second key derivation; Close stops it.
  void ReadFoldedTextAhead();
  // The bytes those indexes hold.
  size_t GetFoldedIndexBytes();
  // Whether the texts of those indexes are read, so that such a LIKE answers from memory; FALSE
  // while they are still to be read (the LIKE then reads the table) or the file is not open.
  BOOL IsFoldedTextRead();

  // A step of work run on a worker while the caller goes on (a slice of a table update's merge),
  // so that the writing of the file and its waits hold no window. The database is the step's
  // alone while it runs: its own calls (on the worker) go on, and any other use of the database,
  // its recordsets, query definitions and workspace waits for it to end (GetEngine decides it).
  // A step first merges what the journal holds into the file, so that work done in steps never
  // piles up there, and ends with the folded indexes reading again the rows it wrote. IsStepping
  // is TRUE while it runs, then FALSE, or throws what the step threw (once); EndStepping waits for
  // it and drops that.
  void StepAhead(std::function<void()> step);
  BOOL IsStepping();
  void EndStepping();

  CDaoWorkspace* m_pWorkspace;

  // The open file's connection (null when none), once a step on the worker has ended: every use
  // of the connection by the layer's classes comes through here, so none meets a step that runs.
  qvdao::Connection* GetEngine();
  void AddRecordset(CDaoRecordset* pSet);
  void RemoveRecordset(CDaoRecordset* pSet);

 private:
  void OpenFile(LPCSTR lpszName, BOOL bReadOnly, LPCSTR lpszConnect, bool create);
  // The open file's connection; throws CDaoException when none is open.
  qvdao::Connection& OpenEngine();

  std::unique_ptr<qvdao::Connection> m_pEngine;
  std::unique_ptr<qvdao::PendingOpen> m_pAhead;
  std::vector<CDaoRecordset*> m_recordsets;
  CString m_strName;
  BOOL m_bReadOnly = FALSE;
  BOOL m_bNewWorkspace = FALSE;
  long m_lRecordsAffected = 0;
  std::function<void(const IndexSortWork& work)> m_sortRunner;
  // The step on the worker, whether it runs, and what it threw.
  std::thread m_stepper;
  std::atomic<bool> m_stepping{false};
  std::exception_ptr m_stepError;
};

// The password in a connect string (";PWD=..."; the rest of the text after it).
CString AfxDaoPasswordOf(LPCSTR lpszConnect);
