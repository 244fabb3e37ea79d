/*
 * Holds case-folded copies of a table's text columns in memory, with integer values beside them,
 * and answers pattern searches with rowids. Each reading of a row appends an entry; an older entry
 * for the same row stays in place but is no longer live. Touch notes written rows, and Update,
 * which Rows runs before each search, reads those again or rebuilds everything. A reading can also
 * be made in parts by Read, put together by Join and taken over by Adopt. When a rowid falls
 * outside the range kept by place, m_built is false and Rows queries the table instead.
 */
#include "dao/FoldedIndex.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "core/String.h"
#include "core/TextCase.h"
#include "dao/DaoDefs.h"
#include "dao/DaoException.h"
#include "dao/LikePattern.h"

namespace qvdao {

namespace {

// Rowids above this are not kept by place; a table with such rows is searched by the matcher.
constexpr long long kLargestRowid = 1LL << 26;
// A reading tells its progress (and looks whether it is to stop) every this many rows: often
// enough for a search at 100,000 rows to weigh waiting for it against reading the table itself.
constexpr long long kProgressRows = 1024;

[[noreturn]] void ThrowEngine(sqlite3* db) {
  AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, CString(sqlite3_errmsg(db)));
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

FoldedIndex::FoldedIndex(std::string table, std::vector<std::string> columns, std::vector<std::string> kept,
                         std::vector<std::string> keptTypes)
    : m_table(std::move(table)),
      m_columns(std::move(columns)),
      m_kept(std::move(kept)),
      m_keptTypes(std::move(keptTypes)) {
  // A shorter list of types is padded with empty strings, so that every kept column has an entry.
  m_keptTypes.resize(m_kept.size());
}

int FoldedIndex::ColumnOf(const std::string& column) const {
  for (size_t i = 0; i < m_columns.size(); ++i)
    if (AfxCompareNoCase(m_columns[i].c_str(), column.c_str()) == 0) return (int)i;
  return -1;
}

// The rowid goes on two lists: m_pending is emptied once the row has been read again, while
// m_touched lasts until an Update outside a transaction.
void FoldedIndex::Touch(long long rowid) {
  m_pending.push_back(rowid);
  m_touched.push_back(rowid);
}

// Queues the touched rows once more, so that undone writes are read back. After a rollback this
// has to come before the next Update, which in autocommit mode clears m_touched.
void FoldedIndex::TakeBack() { m_pending.insert(m_pending.end(), m_touched.begin(), m_touched.end()); }

// m_latest holds entry + 1 for each rowid, with 0 for no entry. If row 7 was read as entry 3 and
// again as entry 12, m_latest[7] is 13 and only entry 12 is live.
bool FoldedIndex::Live(uint32_t entry) const {
  const long long rowid = m_rowOf[entry];
  return rowid >= 0 && rowid < (long long)m_latest.size() && m_latest[(size_t)rowid] == entry + 1;
}

// The row's columns follow its rowid (or a 1) in the statement: the texts, then the kept values.
void FoldedIndex::Append(long long rowid, sqlite3_stmt* stmt) {
  const uint32_t entry = (uint32_t)m_rowOf.size();
  m_rowOf.push_back(rowid);
  for (size_t c = 0; c < m_columns.size(); ++c) {
    const int at = (int)c + 1;
    const bool isNull = sqlite3_column_type(stmt, at) == SQLITE_NULL;
    // A NULL adds nothing but the closing zero byte, so in m_text it looks like an empty string;
    // m_null tells the two apart.
    m_start[c].push_back((uint32_t)m_text[c].size());
    m_null[c].push_back(isNull);
    if (!isNull) {
      const char* text = (const char*)sqlite3_column_text(stmt, at);
      m_text[c] += qvtext::FoldCase(std::string_view(text ? text : "", (size_t)sqlite3_column_bytes(stmt, at)));
    }
    m_text[c] += '\0';
  }
  for (size_t k = 0; k < m_kept.size(); ++k) {
    const int at = (int)(m_columns.size() + k) + 1;
    const int type = sqlite3_column_type(stmt, at);
    // One kept value that is neither an integer nor NULL makes Update return false until the next
    // full reading, even if the row is corrected meanwhile.
    if (type != SQLITE_INTEGER && type != SQLITE_NULL) m_keptWhole = false;
    m_keptNull[k].push_back(type == SQLITE_NULL);
    m_keptValue[k].push_back(type == SQLITE_INTEGER ? sqlite3_column_int64(stmt, at) : 0);
  }
  // Grows by an extra eighth, so that rising rowids do not resize each time: with 800 slots, rowid
  // 800 makes 901.
  if ((size_t)rowid >= m_latest.size()) m_latest.resize((size_t)rowid + 1 + m_latest.size() / 8, 0);
  if (m_latest[(size_t)rowid]) ++m_superseded;
  m_latest[(size_t)rowid] = entry + 1;
}

void FoldedIndex::Rebuild(sqlite3* db) {
  // Whatever is written from here on is read again before the next answer.
  m_pending.clear();
  ++m_tablesRead;
  Read(db);
}

// Reads the rows from first to last in rowid order, replacing what was held. Returns false only
// when stopped; a rowid out of range returns true but leaves m_built false, so callers must look
// at both.
bool FoldedIndex::Read(sqlite3* db, const std::atomic<bool>* stop, std::atomic<long long>* progress, long long first,
                       long long last) {
  m_built = false;
  m_rowOf.clear();
  m_latest.clear();
  m_superseded = 0;
  m_text.assign(m_columns.size(), std::string());
  m_start.assign(m_columns.size(), {});
  m_null.assign(m_columns.size(), {});
  m_keptValue.assign(m_kept.size(), {});
  m_keptNull.assign(m_kept.size(), {});
  m_keptWhole = true;
  std::string sql = "SELECT rowid";
  for (const std::string& c : m_columns) sql += ", " + Quoted(c);
  for (const std::string& c : m_kept) sql += ", " + Quoted(c);
  sql += " FROM " + Quoted(m_table) + " WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid";
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) ThrowEngine(db);
  sqlite3_bind_int64(stmt, 1, first);
  sqlite3_bind_int64(stmt, 2, last);
  int rc;
  bool fits = true, stopped = false;
  long long rows = 0;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const long long rowid = sqlite3_column_int64(stmt, 0);
    if (rowid < 0 || rowid > kLargestRowid) {
      fits = false;
      break;
    }
    Append(rowid, stmt);
    if (++rows % kProgressRows == 0) {
      // Only full blocks are reported: 2500 rows add 2048. Adding, rather than storing, lets
      // readings of several ranges share one counter.
      if (progress) progress->fetch_add(kProgressRows, std::memory_order_relaxed);
      if (stop && stop->load(std::memory_order_relaxed)) {
        stopped = true;
        break;
      }
    }
  }
  sqlite3_finalize(stmt);
  // After a break rc is still SQLITE_ROW, which is no error; only a loop that ended by itself must
  // have reached SQLITE_DONE.
  if (fits && !stopped && rc != SQLITE_DONE) ThrowEngine(db);
  m_built = fits && !stopped;
  if (!m_built) {
    m_rowOf.clear();
    m_latest.clear();
    m_text.assign(m_columns.size(), std::string());
    m_start.assign(m_columns.size(), {});
    m_null.assign(m_columns.size(), {});
    m_keptValue.assign(m_kept.size(), {});
    m_keptNull.assign(m_kept.size(), {});
  }
  m_rowOf.shrink_to_fit();
  for (std::string& t : m_text) t.shrink_to_fit();
  return !stopped;
}

// Needs at least one part, each already through Read, which sizes the per-column vectors. The
// parts must cover separate rowids: for a shared one the later part would win without m_superseded
// counting the older entry.
FoldedIndex FoldedIndex::Join(std::vector<FoldedIndex>&& parts) {
  FoldedIndex whole = std::move(parts.front());
  size_t entries = whole.m_rowOf.size();
  std::vector<size_t> bytes;
  for (const std::string& t : whole.m_text) bytes.push_back(t.size());
  for (size_t p = 1; p < parts.size(); ++p) {
    entries += parts[p].m_rowOf.size();
    for (size_t c = 0; c < bytes.size() && c < parts[p].m_text.size(); ++c) bytes[c] += parts[p].m_text[c].size();
  }
  // Room for all at once: each column's texts are copied only once more.
  whole.m_rowOf.reserve(entries);
  for (size_t c = 0; c < bytes.size(); ++c) {
    whole.m_text[c].reserve(bytes[c]);
    whole.m_start[c].reserve(entries);
    whole.m_null[c].reserve(entries);
  }
  for (size_t k = 0; k < whole.m_kept.size(); ++k) {
    whole.m_keptValue[k].reserve(entries);
    whole.m_keptNull[k].reserve(entries);
  }
  for (size_t p = 1; p < parts.size(); ++p) whole.AppendPart(std::move(parts[p]));
  return whole;
}

// Entry numbers and text offsets in the part count from its own start, so both are shifted: with
// 100 entries here, the part's m_latest value 3 (entry 2) becomes 103 (entry 102).
void FoldedIndex::AppendPart(FoldedIndex&& part) {
  const uint32_t base = (uint32_t)m_rowOf.size();
  m_rowOf.insert(m_rowOf.end(), part.m_rowOf.begin(), part.m_rowOf.end());
  for (size_t c = 0; c < m_columns.size(); ++c) {
    const uint32_t offset = (uint32_t)m_text[c].size();
    m_text[c] += part.m_text[c];
    // Frees the part's copy before the next column is joined, to keep the peak of memory down.
    std::string().swap(part.m_text[c]);
    m_start[c].reserve(m_start[c].size() + part.m_start[c].size());
    for (uint32_t at : part.m_start[c]) m_start[c].push_back(at + offset);
    m_null[c].insert(m_null[c].end(), part.m_null[c].begin(), part.m_null[c].end());
  }
  for (size_t k = 0; k < m_kept.size(); ++k) {
    m_keptValue[k].insert(m_keptValue[k].end(), part.m_keptValue[k].begin(), part.m_keptValue[k].end());
    m_keptNull[k].insert(m_keptNull[k].end(), part.m_keptNull[k].begin(), part.m_keptNull[k].end());
  }
  if (part.m_latest.size() > m_latest.size()) m_latest.resize(part.m_latest.size(), 0);
  for (size_t rowid = 0; rowid < part.m_latest.size(); ++rowid)
    if (part.m_latest[rowid]) m_latest[rowid] = part.m_latest[rowid] + base;
  m_superseded += part.m_superseded;
  m_keptWhole = m_keptWhole && part.m_keptWhole;
  m_built = m_built && part.m_built;
}

// Outside a transaction the noted writes are committed, so a reading started now on another
// connection will see them. Inside one it would not, and the notes are kept for Refresh.
void FoldedIndex::ReadingElsewhere(bool inTransaction) {
  if (inTransaction) return;
  m_pending.clear();
  m_touched.clear();
}

// Leaves m_pending alone, so rows touched while the reading ran are read again by the next Update.
// If dataVersion differs from what Update then finds on its own connection, the adopted data is
// thrown away and rebuilt.
void FoldedIndex::Adopt(FoldedIndex&& read, long long dataVersion) {
  m_rowOf = std::move(read.m_rowOf);
  m_text = std::move(read.m_text);
  m_start = std::move(read.m_start);
  m_null = std::move(read.m_null);
  m_keptValue = std::move(read.m_keptValue);
  m_keptNull = std::move(read.m_keptNull);
  m_latest = std::move(read.m_latest);
  m_superseded = read.m_superseded;
  m_keptWhole = read.m_keptWhole;
  m_built = read.m_built;
  m_dataVersion = dataVersion;
}

void FoldedIndex::Refresh(sqlite3* db) {
  std::sort(m_pending.begin(), m_pending.end());
  // Each row is read once however often it was touched; a repeat would append a second entry and
  // supersede the first for nothing.
  m_pending.erase(std::unique(m_pending.begin(), m_pending.end()), m_pending.end());
  std::string sql = "SELECT 1";
  for (const std::string& c : m_columns) sql += ", " + Quoted(c);
  for (const std::string& c : m_kept) sql += ", " + Quoted(c);
  sql += " FROM " + Quoted(m_table) + " WHERE rowid = ?";
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) ThrowEngine(db);
  for (long long rowid : m_pending) {
    if (rowid < 0 || rowid > kLargestRowid) {
      sqlite3_finalize(stmt);
      // m_pending stays as it is: with m_built false the next Update rebuilds, and that clears it.
      m_built = false;
      return;
    }
    sqlite3_reset(stmt);
    sqlite3_bind_int64(stmt, 1, rowid);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      Append(rowid, stmt);
    } else if (rc == SQLITE_DONE) {
      // The row is gone: its entry stays in the texts but is no longer live.
      if ((size_t)rowid < m_latest.size() && m_latest[(size_t)rowid]) {
        m_latest[(size_t)rowid] = 0;
        ++m_superseded;
      }
    } else {
      sqlite3_finalize(stmt);
      ThrowEngine(db);
    }
  }
  sqlite3_finalize(stmt);
  m_pending.clear();
}

// The number changes when another connection commits to the file, not for writes made through db
// itself; those have to arrive through Touch.
long long FoldedIndex::DataVersion(sqlite3* db) {
  long long version = -1;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    version = sqlite3_column_int64(stmt, 0);
  sqlite3_finalize(stmt);
  return version;
}

bool FoldedIndex::Update(sqlite3* db) {
  // Another connection that wrote the file leaves no trace in the triggers: read it afresh.
  const long long version = DataVersion(db);
  // Superseded entries cost memory and search time, so too many force a rebuild: with 10000
  // entries, more than 6024. The version was taken before reading, so a commit landing in between
  // causes another rebuild later and is not missed.
  if (!m_built || version != m_dataVersion || m_superseded > m_rowOf.size() / 2 + 1024) {
    m_dataVersion = version;
    Rebuild(db);
  }
  if (m_built && !m_pending.empty()) Refresh(db);
  if (sqlite3_get_autocommit(db)) m_touched.clear();
  // False means the kept values cannot be relied on; the texts may still be usable, which is why
  // Rows looks at m_built instead.
  return m_built && m_keptWhole;
}

// Returns the matching rowids in ascending order, whether they come from the index or from the
// table.
std::vector<long long> FoldedIndex::Rows(sqlite3* db, int column, const Pattern& pattern) {
  std::vector<long long> out;
  if (pattern.bad) AfxThrowDaoException(AFX_DAO_ERROR_SYNTAX, "Invalid pattern string.");
  Update(db);
  sqlite3_stmt* stmt = nullptr;
  if (!m_built) {
    // Rows the index cannot hold by place: the matcher reads the table.
    std::string sql = "SELECT rowid FROM " + Quoted(m_table) + " WHERE " + Quoted(m_columns[(size_t)column]) +
                      " LIKE ?1 ESCAPE ?2 ORDER BY rowid";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) ThrowEngine(db);
    sqlite3_bind_text(stmt, 1, pattern.source.data(), (int)pattern.source.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, pattern.escape.data(), (int)pattern.escape.size(), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) out.push_back(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) ThrowEngine(db);
    return out;
  }
  const std::string& text = m_text[(size_t)column];
  const std::vector<uint32_t>& start = m_start[(size_t)column];
  const std::vector<char>& isNull = m_null[(size_t)column];
  const uint32_t n = (uint32_t)m_rowOf.size();
  bool sorted = true;
  auto take = [&](uint32_t e) {
    // A row read again sits at the end: if row 5 was changed after row 9 was read, 5 comes after 9
    // and the result needs sorting.
    if (!out.empty() && m_rowOf[e] < out.back()) sorted = false;
    out.push_back(m_rowOf[e]);
  };
  std::string needle;
  if (PlainInfix(pattern, needle)) {
    // The texts end to end: one pass of the byte search over all of them. The hits come in the
    // texts' order, so their entries are found by walking on, reading the starts once.
    const char* base = text.data();
    size_t at = 0;
    uint32_t e = 0;
    while (at < text.size()) {
      const void* hit = memmem(base + at, text.size() - at, needle.data(), needle.size());
      if (!hit) break;
      const size_t pos = (size_t)((const char*)hit - base);
      while (e + 1 < n && start[e + 1] <= pos) ++e;
      if (Live(e)) take(e);
      // Resuming at the next entry gives each entry at most one hit. With starts 0, 4 and 9, a hit
      // at 5 belongs to entry 1 and the search goes on from 9.
      at = e + 1 < n ? start[e + 1] : text.size();
    }
  } else {
    for (uint32_t e = 0; e < n; ++e) {
      if (isNull[e] || !Live(e)) continue;
      // The last byte of an entry is its closing zero, which the matcher must not see: starts 4
      // and 9 give the four bytes 4 to 7.
      const size_t end = (e + 1 < n ? start[e + 1] : text.size()) - 1;
      if (Matches(pattern, std::string_view(text.data() + start[e], end - start[e]))) take(e);
    }
  }
  if (!sorted) std::sort(out.begin(), out.end());
  return out;
}

// Counts capacities, not sizes, since reserved room is held whether filled or not.
size_t FoldedIndex::MemoryUsed() const {
  size_t bytes = m_rowOf.capacity() * sizeof(long long) + m_latest.capacity() * sizeof(uint32_t) +
                 (m_pending.capacity() + m_touched.capacity()) * sizeof(long long);
  for (size_t c = 0; c < m_text.size(); ++c)
    bytes += m_text[c].capacity() + m_start[c].capacity() * sizeof(uint32_t) + m_null[c].capacity();
  for (size_t k = 0; k < m_keptValue.size(); ++k)
    bytes += m_keptValue[k].capacity() * sizeof(long long) + m_keptNull[k].capacity();
  return bytes;
}

}  // namespace qvdao
