#include "dao/DaoEngine.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>

#include "core/String.h"
#include "dao/DaoDefs.h"
#include "dao/DaoException.h"

namespace qvdao {

namespace {

int Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Length of the UTF-8 sequence that starts with c (1 for a stray byte).
int SeqLen(unsigned char c) {
  if (c < 0xC0) return 1;
  if (c < 0xE0) return 2;
  if (c < 0xF0) return 3;
  return 4;
}

enum class Match { Yes, No, BadPattern };

// One "[...]" class at p (p points after '['); advances p past ']'.
Match MatchClass(const unsigned char*& p, const unsigned char* pe, const unsigned char* s, int slen) {
  bool negate = false;
  if (p < pe && *p == '!') {
    negate = true;
    ++p;
  }
  bool hit = false;
  bool first = true;
  while (p < pe && (*p != ']' || first)) {
    first = false;
    const unsigned char* lo = p;
    int lolen = SeqLen(*p);
    p += lolen;
    if (p + 1 < pe && *p == '-' && p[1] != ']') {
      ++p;
      const unsigned char* hi = p;
      p += SeqLen(*p);
      if (slen == 1 && lolen == 1) {
        int c = Fold(*s);
        if (c >= Fold(*lo) && c <= Fold(*hi)) hit = true;
      }
    } else if (lolen == slen && (slen == 1 ? Fold(*lo) == Fold(*s) : std::memcmp(lo, s, (size_t)slen) == 0)) {
      hit = true;
    }
  }
  if (p >= pe) return Match::BadPattern;
  ++p;  // the ']'
  return hit != negate ? Match::Yes : Match::No;
}

// The engine's pattern rules: "*" any run, "?" one character, "#" one digit, "[...]" a class
// ("[!...]" negated, "a-z" ranges); letters compare without regard to case.
Match JetLike(const unsigned char* p, const unsigned char* pe, const unsigned char* s, const unsigned char* se) {
  const unsigned char* starP = nullptr;
  const unsigned char* starS = nullptr;
  while (true) {
    if (p < pe && *p == '*') {
      while (p < pe && *p == '*') ++p;
      if (p == pe) return Match::Yes;
      starP = p;
      starS = s;
      continue;
    }
    if (s == se) {
      if (p == pe) return Match::Yes;
      // Only "*" can match nothing; check the rest of the pattern is well formed.
      return Match::No;
    }
    bool ok = false;
    if (p < pe) {
      int slen = SeqLen(*s);
      if (s + slen > se) slen = (int)(se - s);
      const unsigned char* q = p;
      if (*q == '?') {
        ++q;
        ok = true;
      } else if (*q == '#') {
        ++q;
        ok = slen == 1 && std::isdigit(*s);
      } else if (*q == '[') {
        ++q;
        Match m = MatchClass(q, pe, s, slen);
        if (m == Match::BadPattern) return m;
        ok = m == Match::Yes;
      } else {
        int plen = SeqLen(*q);
        ok = plen == slen && (slen == 1 ? Fold(*q) == Fold(*s) : std::memcmp(q, s, (size_t)slen) == 0);
        q += plen;
      }
      if (ok) {
        p = q;
        s += slen;
        continue;
      }
    }
    if (!starP || starS >= se) return Match::No;
    p = starP;
    starS += SeqLen(*starS);
    s = starS;
    if (s > se) return Match::No;
  }
}

void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const unsigned char* pat = sqlite3_value_text(argv[0]);
  int plen = sqlite3_value_bytes(argv[0]);
  const unsigned char* str = sqlite3_value_text(argv[1]);
  int slen = sqlite3_value_bytes(argv[1]);
  Match m = JetLike(pat, pat + plen, str, str + slen);
  if (m == Match::BadPattern) {
    sqlite3_result_error(ctx, "Invalid pattern string.", -1);
    return;
  }
  sqlite3_result_int(ctx, m == Match::Yes ? 1 : 0);
}

long MapCode(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_CONSTRAINT: return AFX_DAO_ERROR_DUPLICATE;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return AFX_DAO_ERROR_LOCKED;
    case SQLITE_CANTOPEN: return AFX_DAO_ERROR_FILE_NOT_FOUND;
    case SQLITE_NOTADB: return AFX_DAO_ERROR_BAD_PASSWORD;
    case SQLITE_ERROR: return AFX_DAO_ERROR_SYNTAX;
    default: return AFX_DAO_ERROR_GENERIC;
  }
}

ColumnKind KindOf(const char* decl) {
  CString d(decl ? decl : "");
  d.MakeUpper();
  if (d.Find("BOOL") >= 0 || d.Find("BIT") >= 0 || d.Find("YESNO") >= 0) return ColumnKind::Bool;
  if (d.Find("DATE") >= 0 || d.Find("TIME") >= 0) return ColumnKind::Date;
  if (d.Find("INT") >= 0 || d.Find("LONG") >= 0) return ColumnKind::Long;
  if (d.Find("CHAR") >= 0 || d.Find("TEXT") >= 0 || d.Find("MEMO") >= 0 || d.IsEmpty()) return ColumnKind::Text;
  return ColumnKind::Real;
}

}  // namespace

bool Value::operator==(const Value& o) const {
  if (kind != o.kind) return false;
  switch (kind) {
    case Null: return true;
    case Int: return i == o.i;
    case Real: return d == o.d;
    case Text: return s == o.s;
  }
  return false;
}

int TableInfo::Find(const std::string& column) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (AfxCompareNoCase(columns[i].name.c_str(), column.c_str()) == 0) return (int)i;
  return -1;
}

Connection::~Connection() { Close(); }

void Connection::ThrowLast(int rc) const {
  CString text(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
  long code = MapCode(rc);
  if (code == AFX_DAO_ERROR_BAD_PASSWORD) text = "Not a valid password.";
  if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
    text = "Could not update; currently locked by another session on this machine.";
  AfxThrowDaoException(code, text);
}

void Connection::Open(const std::string& path, bool readOnly, bool create, const std::string& key) {
  Close();
  struct stat st;
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (create && exists) {
    CString text;
    text.Format("Database '%s' already exists.", path.c_str());
    AfxThrowDaoException(AFX_DAO_ERROR_ALREADY_EXISTS, text);
  }
  if (!create && (!exists || !S_ISREG(st.st_mode))) {
    CString text;
    text.Format("Could not find file '%s'.", path.c_str());
    AfxThrowDaoException(AFX_DAO_ERROR_FILE_NOT_FOUND, text);
  }
  int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | (create ? SQLITE_OPEN_CREATE : 0) |
              SQLITE_OPEN_NOMUTEX;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  m_db = db;
  if (rc != SQLITE_OK) {
    CString text;
    text.Format("Could not open file '%s'.", path.c_str());
    Close();
    AfxThrowDaoException(MapCode(rc), text);
  }
  try {
    if (!key.empty() && sqlite3_key(m_db, key.data(), (int)key.size()) != SQLITE_OK) ThrowLast(SQLITE_ERROR);
    // The key shows whether it was right only when the first page is read.
    sqlite3_busy_timeout(m_db, 5000);
    sqlite3_extended_result_codes(m_db, 1);
    Run("SELECT count(*) FROM sqlite_master");
    if (!readOnly) {
      // A journal written ahead of the file keeps it whole when the process dies mid-write.
      Run("PRAGMA journal_mode=WAL");
      Run("PRAGMA synchronous=NORMAL");
    }
    // Room for a whole catalogue of decrypted pages, so a search does not decrypt it again.
    Run("PRAGMA cache_size=-65536");
    // "x LIKE p ESCAPE e": the engine's patterns with classes, digits or literal "%" and "_".
    sqlite3_create_function(m_db, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunction, nullptr,
                            nullptr);
  } catch (...) {
    Close();
    throw;
  }
}

void Connection::Close() {
  for (auto& [sql, stmt] : m_cache) sqlite3_finalize(stmt);
  m_cache.clear();
  m_tables.clear();
  m_depth = 0;
  if (m_db) {
    sqlite3_close_v2(m_db);
    m_db = nullptr;
  }
}

sqlite3_stmt* Connection::Prepare(const std::string& sql, const std::vector<Value>& params) {
  if (!m_db) AfxThrowDaoException(AFX_DAO_ERROR_NOT_OPEN, "Object invalid or no longer set.");
  sqlite3_stmt* stmt = nullptr;
  auto it = m_cache.find(sql);
  if (it != m_cache.end()) {
    stmt = it->second;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  } else {
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.c_str(), (int)sql.size() + 1, &stmt, &tail);
    if (rc != SQLITE_OK) ThrowLast(rc);
    if (!stmt) AfxThrowDaoException(AFX_DAO_ERROR_SYNTAX, "Invalid SQL statement.");
    while (tail && *tail && std::isspace((unsigned char)*tail)) ++tail;
    if (tail && *tail) {
      sqlite3_finalize(stmt);
      AfxThrowDaoException(AFX_DAO_ERROR_SYNTAX, "Characters found after end of SQL statement.");
    }
    if (m_cache.size() > 256) {
      for (auto& [k, s] : m_cache) sqlite3_finalize(s);
      m_cache.clear();
    }
    m_cache.emplace(sql, stmt);
  }
  int n = sqlite3_bind_parameter_count(stmt);
  if (n != (int)params.size()) {
    AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "Too few parameters.");
  }
  for (int i = 0; i < n; ++i) {
    const Value& v = params[(size_t)i];
    switch (v.kind) {
      case Value::Null: sqlite3_bind_null(stmt, i + 1); break;
      case Value::Int: sqlite3_bind_int64(stmt, i + 1, v.i); break;
      case Value::Real: sqlite3_bind_double(stmt, i + 1, v.d); break;
      case Value::Text: sqlite3_bind_text(stmt, i + 1, v.s.data(), (int)v.s.size(), SQLITE_TRANSIENT); break;
    }
  }
  return stmt;
}

bool Connection::Step(sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  rc = sqlite3_reset(stmt);
  ThrowLast(rc);
}

void Connection::Done(sqlite3_stmt* stmt) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
}

void Connection::Run(const std::string& sql, const std::vector<Value>& params) {
  sqlite3_stmt* stmt = Prepare(sql, params);
  while (Step(stmt)) {
  }
  Done(stmt);
}

Value Connection::Column(sqlite3_stmt* stmt, int index) {
  switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER: return Value::OfInt(sqlite3_column_int64(stmt, index));
    case SQLITE_FLOAT: return Value::OfReal(sqlite3_column_double(stmt, index));
    case SQLITE_NULL: return Value();
    default: {
      const unsigned char* t = sqlite3_column_text(stmt, index);
      int n = sqlite3_column_bytes(stmt, index);
      return Value::OfText(std::string(t ? (const char*)t : "", (size_t)n));
    }
  }
}

long long Connection::ColumnInt(sqlite3_stmt* stmt, int index) { return sqlite3_column_int64(stmt, index); }

void Connection::StepAllInts(sqlite3_stmt* stmt, std::vector<long long>& out) {
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) out.push_back(sqlite3_column_int64(stmt, 0));
  if (rc != SQLITE_DONE) ThrowLast(sqlite3_reset(stmt));
  Done(stmt);
}

long long Connection::Changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

long long Connection::WriteStamp() const {
  return (m_db ? sqlite3_total_changes(m_db) : 0) + (m_transactionEvents << 32);
}

long long Connection::LastInsertRowid() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

const TableInfo& Connection::Table(const std::string& name) {
  CString key(name);
  key.MakeLower();
  auto it = m_tables.find(key.str());
  if (it != m_tables.end()) return *it->second;
  auto info = std::make_unique<TableInfo>();
  // The table's own spelling, and its columns in order.
  sqlite3_stmt* stmt = Prepare("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name=? COLLATE NOCASE",
                               {Value::OfText(name)});
  bool found = Step(stmt);
  if (found) info->name = (const char*)sqlite3_column_text(stmt, 0);
  Done(stmt);
  if (!found) {
    CString text;
    text.Format("The engine cannot find the input table or query '%s'.", name.c_str());
    AfxThrowDaoException(AFX_DAO_ERROR_FIELD_NOT_FOUND, text);
  }
  sqlite3_stmt* cols = nullptr;
  std::string q = "SELECT * FROM \"" + info->name + "\" LIMIT 0";
  if (sqlite3_prepare_v2(m_db, q.c_str(), -1, &cols, nullptr) != SQLITE_OK) ThrowLast(SQLITE_ERROR);
  int n = sqlite3_column_count(cols);
  for (int i = 0; i < n; ++i) {
    ColumnInfo c;
    c.name = sqlite3_column_name(cols, i);
    c.kind = KindOf(sqlite3_column_decltype(cols, i));
    info->columns.push_back(c);
  }
  sqlite3_finalize(cols);
  const TableInfo& ref = *info;
  m_tables.emplace(key.str(), std::move(info));
  return ref;
}

void Connection::Begin() {
  if (m_depth == 0)
    Run("BEGIN");
  else
    Run("SAVEPOINT qv_t" + std::to_string(m_depth));
  ++m_depth;
}

void Connection::Commit() {
  ++m_transactionEvents;
  if (m_depth == 0) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "You tried to commit or roll back a transaction without first beginning a transaction.");
  --m_depth;
  if (m_depth == 0)
    Run("COMMIT");
  else
    Run("RELEASE qv_t" + std::to_string(m_depth));
}

void Connection::Rollback() {
  ++m_transactionEvents;
  if (m_depth == 0) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "You tried to commit or roll back a transaction without first beginning a transaction.");
  --m_depth;
  if (m_depth == 0) {
    Run("ROLLBACK");
  } else {
    Run("ROLLBACK TO qv_t" + std::to_string(m_depth));
    Run("RELEASE qv_t" + std::to_string(m_depth));
  }
}

}  // namespace qvdao
