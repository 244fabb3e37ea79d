// The folded text of a few columns of one table, held in memory beside the connection, so that
// "column LIKE pattern" finds its rows without reading the table. It answers exactly what the
// connection's LIKE answers: each row's current text, folded as the matcher folds it. It learns
// of every row this connection writes through its update hook and a temporary trigger on delete
// (never stored in the file),
// re-reads those rows before it answers, takes them back again when a transaction is rolled
// back, and reads the table afresh when another connection has written the file. It may also keep
// a few whole-number columns as they stand (a deleted flag, a genre), so that the rest of a WHERE
// over them is decided in memory too (the engine's qv_kept_<n> table). The table may also be read
// by another connection of the file (on a worker, FoldedReadAhead) and the texts handed to this
// one, which then reads again the rows it wrote meanwhile. Used only inside platform/dao.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qvdao {

struct Pattern;

class FoldedIndex {
 public:
  // kept: the columns held as they stand, with their declared types.
  FoldedIndex(std::string table, std::vector<std::string> columns, std::vector<std::string> kept = {},
              std::vector<std::string> keptTypes = {});

  const std::string& Table() const { return m_table; }
  const std::vector<std::string>& Columns() const { return m_columns; }
  // The place of a column in the index, without regard to case; -1 when it is not indexed.
  int ColumnOf(const std::string& column) const;
  const std::vector<std::string>& Kept() const { return m_kept; }
  const std::vector<std::string>& KeptTypes() const { return m_keptTypes; }

  // A row of the table was written (added, changed, removed) by this connection.
  void Touch(long long rowid);
  // A transaction was rolled back: every row written since the last commit is read again.
  void TakeBack();

  // Another connection of the file starts reading the table now (Read), for Adopt: the rows this
  // one wrote and committed are in what it reads; those of an open transaction are read again.
  void ReadingElsewhere(bool inTransaction);
  // Reads the whole table (or its rows from rowid first to last), on any connection of the file.
  // False when stop was set meanwhile; throws CDaoException when the table cannot be read.
  // progress grows by the rows read, every thousand rows or so.
  bool Read(sqlite3* db, const std::atomic<bool>* stop = nullptr, std::atomic<long long>* progress = nullptr,
            long long first = INT64_MIN, long long last = INT64_MAX);
  // One index of the parts of a table read by rowid ranges, in rowid order (same columns each).
  static FoldedIndex Join(std::vector<FoldedIndex>&& parts);
  // Takes the texts another connection read (same table and columns), begun when this one saw
  // the file at dataVersion: the rows written here since are read again at the next answer, and a
  // write by any other connection since makes it read the table afresh.
  void Adopt(FoldedIndex&& read, long long dataVersion);
  bool Built() const { return m_built; }
  // How often it read the whole table on its own connection (what it adopted not counted).
  int TablesRead() const { return m_tablesRead; }

  // The rows, in rowid order, whose column matches pattern (NULL texts never match). Brings the
  // index up to date first; throws CDaoException when the table cannot be read.
  std::vector<long long> Rows(sqlite3* db, int column, const Pattern& pattern);

  // Brings the index up to date; FALSE when it cannot answer for the table (rows it cannot hold
  // by place, or a kept column with a value other than a whole number or NULL).
  bool Update(sqlite3* db);
  // The connection's data version: it changes when another connection has written the file;
  // -1 when it cannot be read.
  static long long DataVersion(sqlite3* db);
  // For the kept columns, by rowid: one past the largest rowid, whether the row is there, and its
  // value (NULL when null is set).
  long long RowidEnd() const { return (long long)m_latest.size(); }
  bool HasRow(long long rowid) const { return rowid >= 0 && rowid < RowidEnd() && m_latest[(size_t)rowid]; }
  long long KeptValue(long long rowid, size_t kept, bool& null) const {
    const uint32_t e = m_latest[(size_t)rowid] - 1;
    null = m_keptNull[kept][e];
    return m_keptValue[kept][e];
  }

  // What the index holds, in bytes.
  size_t MemoryUsed() const;

 private:
  void Rebuild(sqlite3* db);
  void Refresh(sqlite3* db);
  void Append(long long rowid, sqlite3_stmt* stmt);
  void AppendPart(FoldedIndex&& part);
  bool Live(uint32_t entry) const;

  std::string m_table;
  std::vector<std::string> m_columns;
  std::vector<std::string> m_kept;
  std::vector<std::string> m_keptTypes;
  bool m_keptWhole = true;
  bool m_built = false;
  long long m_dataVersion = -1;
  int m_tablesRead = 0;

  // Entries in the order they were added; a row's latest entry is its current text. Each column
  // keeps its folded texts end to end, each followed by a NUL.
  std::vector<long long> m_rowOf;
  std::vector<std::string> m_text;
  std::vector<std::vector<uint32_t>> m_start;
  std::vector<std::vector<char>> m_null;
  std::vector<std::vector<long long>> m_keptValue;
  std::vector<std::vector<char>> m_keptNull;
  std::vector<uint32_t> m_latest;  // by rowid: the entry + 1, 0 when the row is gone
  size_t m_superseded = 0;

  std::vector<long long> m_pending;  // written since the index last read them
  std::vector<long long> m_touched;  // written since the last commit
};

}  // namespace qvdao
