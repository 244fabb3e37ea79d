// The engine under the database classes: one SQLCipher connection with its prepared statements,
// the values it moves and the column facts of its tables. Used only inside platform/dao.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "dao/FoldedIndex.h"

class COleVariant;
struct sqlite3;
struct sqlite3_stmt;

namespace qvdao {

struct Pattern;
class FoldedReadAhead;

struct Value {
  enum Kind { Null, Int, Real, Text };
  Kind kind = Null;
  long long i = 0;
  double d = 0;
  std::string s;

  static Value OfInt(long long v) { Value x; x.kind = Int; x.i = v; return x; }
  static Value OfReal(double v) { Value x; x.kind = Real; x.d = v; return x; }
  static Value OfText(std::string v) { Value x; x.kind = Text; x.s = std::move(v); return x; }
  bool operator==(const Value& o) const;
};

// A variant's value as the engine stores it (Boolean as -1 and 0, a date as days).
Value FromVariant(const COleVariant& v);
// The same into a value already there, whose room for text is used again.
void AssignVariant(Value& out, const COleVariant& v);

// What a column holds, from its declared type.
enum class ColumnKind { Long, Text, Bool, Date, Real };

struct ColumnInfo {
  std::string name;
  ColumnKind kind = ColumnKind::Text;
};

struct TableInfo {
  std::string name;
  std::vector<ColumnInfo> columns;
  // Index of a column by name without regard to case; -1 when absent.
  int Find(const std::string& column) const;
};

// The sort of a file's indexes: tells its progress (0 to 100), also now and then in between, and
// stops when the answer is false, leaving the file as it was.
using SortWork = std::function<void(const std::function<bool(int)>& progress)>;
using SortRunner = std::function<void(const SortWork& work)>;

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens an existing file (or creates a new one); a non-empty key makes it an encrypted file.
  // Throws CDaoException: a missing file, a wrong key, a damaged file, a file too short to be a
  // database (left untouched).
  void Open(const std::string& path, bool readOnly, bool create, const std::string& key);
  // Whether this file's text indexes were sorted in another order than ours, so that a read-write
  // open sorts them again.
  bool IndexOrderStale();
  // Where that sorting runs: the runner is handed the work and returns when it has run it (on a
  // worker, say, while the caller's thread goes on with its events); the work tells its progress
  // from 0 to 100. Without a runner the sorting runs inside Open.
  void SetSortRunner(SortRunner runner) { m_sortRunner = std::move(runner); }
  void Close();
  bool IsOpen() const { return m_db != nullptr; }

  // A prepared statement from the cache, reset, with the values bound.
  sqlite3_stmt* Prepare(const std::string& sql, const std::vector<Value>& params = {});
  // The smallest and the largest rowid of the table, each found at its end of the table's order
  // without reading the rows between; false (both 0) when the table has no row.
  bool RowidRange(const std::string& table, long long& lo, long long& hi);
  // Steps a statement: true on a row, false when done; throws on an error (and resets it).
  bool Step(sqlite3_stmt* stmt);
  void Done(sqlite3_stmt* stmt);
  // Runs a statement without a result.
  void Run(const std::string& sql, const std::vector<Value>& params = {});
  static Value Column(sqlite3_stmt* stmt, int index);
  static long long ColumnInt(sqlite3_stmt* stmt, int index);
  // Every row's first column as a number (a keyset).
  void StepAllInts(sqlite3_stmt* stmt, std::vector<long long>& out);

  long long Changes() const;
  // Moves whenever this connection may have changed data (rows written, a transaction ended).
  long long WriteStamp();
  long long LastInsertRowid() const;
  const TableInfo& Table(const std::string& name);
  void ForgetTables() { m_tables.clear(); }

  // Transactions, nested by savepoints. The connection is one thread's at a time: the database
  // class above it (CDaoDatabase::GetEngine) sees to that.
  void Begin();
  void Commit();
  void Rollback();
  int TransactionDepth() const { return m_depth; }
  // Copies what the journal holds into the file now, on this connection, waiting for nobody;
  // false when some of it stays (a reader needs it, the disk has no room for it).
  bool MergeJournal();

  [[noreturn]] void ThrowLast(int rc) const;

  // Keeps the folded text of the columns of a table in memory, so that LIKE on them is answered
  // without reading the table (see FoldedIndex.h); every statement prepared after this asks it.
  // kept: whole-number columns held too, so that a WHERE over them and the folded LIKE terms
  // reads no row (KeptTable).
  void IndexFoldedText(const std::string& table, const std::vector<std::string>& columns,
                       const std::vector<std::string>& kept = {});
  // The number of an indexed column for the dialect's translation (ParseSelect), or -1.
  int FoldedColumn(const std::string& table, const std::string& column) const;
  // The rows whose column (by that number) matches a compiled pattern, in rowid order.
  std::vector<long long> FoldedRows(int column, const Pattern& pattern);
  FoldedIndex* Folded(size_t i) { return i < m_folded.size() ? m_folded[i].get() : nullptr; }
  // The name of the in-memory table of a table's kept columns ("qv_kept_<n>"), or "" when there is
  // none or it cannot answer for the table now.
  std::string KeptTable(const std::string& table);
  // The rows, in rowid order, that a WHERE of the kept table's dialect (as ParseSelect writes it:
  // "where ..." with its parameters) selects from the table, decided in memory over the kept
  // columns and the folded terms (KeptWhere.cpp); false when the WHERE holds anything else or
  // the kept columns cannot answer now, and the engine is to answer it.
  bool KeptRows(const std::string& table, const std::string& where, const std::vector<Value>& params,
                std::vector<long long>& out);
  // Folded index i brought up to date, when its kept columns can answer; otherwise null.
  FoldedIndex* FreshKept(size_t i);
  // Reads again into the folded indexes the rows written since they were last asked (taking what
  // the read-ahead read once it has ended), for those read already; an engine error leaves the
  // rows to the next ask.
  void RefreshFoldedText();
  // Bytes the folded indexes hold.
  size_t FoldedMemory() const;
  // Reads the tables of the folded indexes on a worker, on a connection of its own, rather than
  // at the first LIKE that asks: that LIKE takes what the worker read (waiting while it reads on)
  // and reads again the rows written here meanwhile; a write by another connection meanwhile makes
  // it read the table itself. Nothing happens when an index was read already or none is kept.
  void ReadFoldedTextAhead();
  // The rows, in rowid order, of a search of the table asked while that reading is not over: the
  // engine reads the table from the top down while the workers read upward, and what they read
  // below the point where the two meet answers for the rows there. When the reading cannot be
  // shared (shared once already, another connection wrote the file, a WHERE the kept columns do
  // not decide) the engine reads the whole table. kept: the WHERE as KeptRows takes it; where:
  // the same in the engine's own terms, without "WHERE". False (out emptied) when no reading is
  // under way.
  bool SearchWhileReadingAhead(const std::string& table, const std::string& kept, const std::vector<Value>& keptParams,
                               const std::string& where, const std::vector<Value>& params,
                               std::vector<long long>& out);
  // Whether the texts of every folded index are read (by the worker or here), so that a LIKE
  // over them answers from memory; false while they are still to be read.
  bool FoldedTextRead();
  // For the benchmarks: waits for that reading to end (without taking it); false when none ran or
  // it failed. ms and cpuMs: how long it read and the processor time it used.
  bool WaitFoldedTextAhead(double& ms, double& cpuMs);
  sqlite3* Handle() const { return m_db; }

 // Sorts the indexes again when the file's text order is not ours (the open does it; an open on
  // a worker leaves it to the thread that takes the connection, through its runner).
  void KeepIndexOrder();

 private:
  // The steps the statement's program takes for each row it reads (its loops' lengths).
  long long StepsPerRow(const std::string& sql);
  // The statement prepared from the cache (or prepared and kept there), reset and unbound.
  sqlite3_stmt* Cached(const std::string& sql);
  void WatchFoldedTable(size_t index);
  // KeptRows over the part of folded index number that a worker read, as it stands.
  static bool KeptRowsIn(const FoldedIndex& piece, size_t number, const std::string& where,
                         const std::vector<Value>& params, std::vector<long long>& out);
  FoldedIndex* FreshFolded(size_t index);
  // The number of the folded index of a table (named without regard to case), or -1.
  int FoldedIndexOf(const std::string& table) const;
  void TakeFoldedTextAhead();
  static int WalWritten(void* self, sqlite3* db, const char* name, int pages);
  // After a transaction rolled back: what it wrote into the journal (a full disk's worth, say)
  // goes back to the disk at once, the journal merged and cut, or as soon as it can be.
  void GiveBackJournal();
  // The update hook: a row added or changed is told to the folded index of its table.
  static void RowWritten(void* self, int op, const char* database, const char* table, long long rowid);
  static std::string DeleteTrigger(size_t index);

  sqlite3* m_db = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> m_cache;
  std::unordered_map<std::string, std::unique_ptr<TableInfo>> m_tables;
  int m_depth = 0;
  long long m_transactionEvents = 0;
  std::vector<std::unique_ptr<FoldedIndex>> m_folded;
  std::unique_ptr<FoldedReadAhead> m_readAhead;
  long long m_readAheadVersion = -1;
  std::string m_path;
  std::string m_key;
  SortRunner m_sortRunner;
  std::unique_ptr<class Checkpointer> m_checkpointer;
};

// A connection opened on a worker thread, as Connection::Open with the same arguments opens it:
// Take hands it to the thread that asks, which alone uses it from then on, or throws what the
// open threw. Dropped untaken, it waits for the worker and closes what it opened.
class PendingOpen {
 public:
  PendingOpen(std::string path, bool readOnly, std::string key);
  ~PendingOpen();
  PendingOpen(const PendingOpen&) = delete;
  PendingOpen& operator=(const PendingOpen&) = delete;

  bool Matches(const std::string& path, bool readOnly, const std::string& key) const;
  std::unique_ptr<Connection> Take();
  // Whether the connection, once taken read-write, sorts the file's text indexes (waits for the
  // open); false when the open failed.
  bool NeedsIndexSort();

 private:
  void Wait();

  const std::string m_path;
  const bool m_readOnly;
  std::string m_key;
  std::unique_ptr<Connection> m_connection;
  std::exception_ptr m_error;
  bool m_stale = false;
  std::thread m_worker;
};

}  // namespace qvdao
