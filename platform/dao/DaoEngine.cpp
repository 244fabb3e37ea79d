#include "dao/DaoEngine.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <utility>

#include "core/String.h"
#include "core/TextCase.h"
#include "dao/DaoDefs.h"
#include "dao/DaoException.h"

namespace qvdao {

namespace {

// A LIKE pattern made ready once per statement: every literal already folded, so each row only
// folds its own text. Both dialects end up here: the engine's ("*", "?", "#", "[...]") and
// SQLite's ("%", "_", with an optional escape character).
struct Pattern {
  struct Item {
    enum Kind { AnyRun, One, Digit, Literal, Class };
    Kind kind = Literal;
    unsigned c = 0;  // a literal, folded
    bool negate = false;
    std::vector<std::pair<unsigned, unsigned>> ranges;  // a class, folded; one letter is lo == hi
  };
  std::string source;
  std::string escape;
  std::vector<Item> items;
  bool bad = false;

  void Add(Item::Kind kind, unsigned c = 0) {
    // Runs in a row are one run.
    if (kind == Item::AnyRun && !items.empty() && items.back().kind == Item::AnyRun) return;
    Item it;
    it.kind = kind;
    it.c = c;
    items.push_back(std::move(it));
  }
};

// The next code point of s at i, folded, with the ASCII letters done here.
inline unsigned NextChar(std::string_view s, size_t& i) {
  unsigned char b = (unsigned char)s[i];
  if (b < 0x80) {
    ++i;
    return (b >= 'A' && b <= 'Z') ? b + 32u : b;
  }
  return qvtext::NextFolded(s, i);
}

// The engine's pattern rules: "*" any run, "?" one character, "#" one digit, "[...]" a class
// ("[!...]" negated, "a-z" ranges; a "]" first in the class is itself).
void CompileJet(std::string_view p, Pattern& out) {
  for (size_t i = 0; i < p.size();) {
    char c = p[i];
    if (c == '*' || c == '?' || c == '#') {
      ++i;
      out.Add(c == '*' ? Pattern::Item::AnyRun : c == '?' ? Pattern::Item::One : Pattern::Item::Digit);
      continue;
    }
    if (c != '[') {
      out.Add(Pattern::Item::Literal, NextChar(p, i));
      continue;
    }
    Pattern::Item cls;
    cls.kind = Pattern::Item::Class;
    ++i;
    if (i < p.size() && p[i] == '!') {
      cls.negate = true;
      ++i;
    }
    bool first = true;
    while (i < p.size() && (p[i] != ']' || first)) {
      first = false;
      unsigned lo = NextChar(p, i);
      unsigned hi = lo;
      if (i + 1 < p.size() && p[i] == '-' && p[i + 1] != ']') {
        ++i;
        hi = NextChar(p, i);
      }
      cls.ranges.emplace_back(lo, hi);
    }
    if (i >= p.size()) {
      out.bad = true;
      return;
    }
    ++i;  // the ']'
    out.items.push_back(std::move(cls));
  }
}

// SQLite's rules: "%" any run, "_" one character; the escape character makes the next one plain.
void CompileSql(std::string_view p, std::string_view escape, Pattern& out) {
  for (size_t i = 0; i < p.size();) {
    size_t at = i;
    unsigned c = NextChar(p, i);
    if (!escape.empty() && p.substr(at, i - at) == escape) {
      if (i >= p.size()) {
        out.bad = true;
        return;
      }
      out.Add(Pattern::Item::Literal, NextChar(p, i));
    } else if (p[at] == '%') {
      out.Add(Pattern::Item::AnyRun);
    } else if (p[at] == '_') {
      out.Add(Pattern::Item::One);
    } else {
      out.Add(Pattern::Item::Literal, c);
    }
  }
}

inline bool ItemMatches(const Pattern::Item& it, unsigned c) {
  switch (it.kind) {
    case Pattern::Item::Literal: return it.c == c;
    case Pattern::Item::One: return true;
    case Pattern::Item::Digit: return c >= '0' && c <= '9';
    case Pattern::Item::Class: {
      bool hit = false;
      for (const auto& [lo, hi] : it.ranges)
        if (c >= lo && c <= hi) {
          hit = true;
          break;
        }
      return hit != it.negate;
    }
    case Pattern::Item::AnyRun: break;
  }
  return false;
}

// Moves i to the next place where a literal ASCII character can start, passing plain ASCII
// bytes quickly; a search spends most of its time here.
inline size_t SkipTo(const Pattern::Item& it, std::string_view s, size_t i) {
  if (it.kind != Pattern::Item::Literal || it.c >= 0x80) return i;
  const unsigned char lower = (unsigned char)it.c;
  const unsigned char upper = (lower >= 'a' && lower <= 'z') ? (unsigned char)(lower - 32) : lower;
  while (i < s.size()) {
    unsigned char b = (unsigned char)s[i];
    if (b == lower || b == upper || b >= 0x80) break;
    ++i;
  }
  return i;
}

// Every item but a run takes exactly one character, so the last run seen is the only one that
// ever has to take more: on a mismatch it takes one more character and the rest starts again.
bool Matches(const Pattern& p, std::string_view s) {
  const size_t n = p.items.size();
  const size_t none = (size_t)-1;
  size_t pi = 0, si = 0, runItem = none, runText = 0;
  for (;;) {
    if (pi < n && p.items[pi].kind == Pattern::Item::AnyRun) {
      if (++pi == n) return true;
      runItem = pi;
      runText = si = SkipTo(p.items[pi], s, si);
      continue;
    }
    if (pi == n && si == s.size()) return true;
    if (pi < n && si < s.size()) {
      size_t next = si;
      if (ItemMatches(p.items[pi], NextChar(s, next))) {
        ++pi;
        si = next;
        continue;
      }
    }
    if (runItem == none || runText >= s.size()) return false;
    NextChar(s, runText);
    runText = si = SkipTo(p.items[runItem], s, runText);
    pi = runItem;
  }
}

std::string_view TextOf(sqlite3_value* v) {
  const char* t = (const char*)sqlite3_value_text(v);
  return {t ? t : "", (size_t)sqlite3_value_bytes(v)};
}

// like(pattern, text) and like(pattern, text, escape): the escape "jet" (as the dialect's
// translation writes it) selects the engine's rules, any other escape SQLite's with it.
void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
      sqlite3_result_null(ctx);
      return;
    }
  std::string_view pattern = TextOf(argv[0]);
  std::string_view escape = argc == 3 ? TextOf(argv[2]) : std::string_view();
  auto* compiled = static_cast<Pattern*>(sqlite3_get_auxdata(ctx, 0));
  std::unique_ptr<Pattern> fresh;
  if (!compiled || compiled->source != pattern || compiled->escape != escape) {
    fresh = std::make_unique<Pattern>();
    fresh->source = pattern;
    fresh->escape = escape;
    if (argc == 3 && escape == "jet") {
      CompileJet(pattern, *fresh);
    } else {
      size_t i = 0;
      if (!escape.empty()) qvtext::NextFolded(escape, i);
      if (i != escape.size()) {
        sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
        return;
      }
      CompileSql(pattern, escape, *fresh);
    }
    compiled = fresh.get();
  }
  if (compiled->bad) {
    sqlite3_result_error(ctx, "Invalid pattern string.", -1);
    return;
  }
  sqlite3_result_int(ctx, Matches(*compiled, TextOf(argv[1])) ? 1 : 0);
  // Kept for the next row while the pattern stays the same (SQLite may also drop it at once).
  if (fresh) sqlite3_set_auxdata(ctx, 0, fresh.release(), [](void* p) { delete static_cast<Pattern*>(p); });
}

// The text order of every NOCASE column and comparison: the collation without regard to case,
// in place of SQLite's own, which folds ASCII only.
int NoCaseCollation(void*, int na, const void* a, int nb, const void* b) {
  return qvtext::CollateNoCase(std::string_view((const char*)a, (size_t)na),
                               std::string_view((const char*)b, (size_t)nb));
}

// The smallest page a database file has; a shorter file is not a database.
constexpr off_t kSmallestDatabase = 512;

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
  // SQLite takes an empty or cut-off file for a new database and writes one into it; such a file
  // is refused here, before anything opens it.
  if (!create && st.st_size < kSmallestDatabase) {
    CString text;
    text.Format("Unrecognized database format '%s'.", path.c_str());
    AfxThrowDaoException(AFX_DAO_ERROR_UNRECOGNIZED_FORMAT, text);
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
    // Before the first statement: the schema names NOCASE, and every statement prepared on it
    // must see our order.
    sqlite3_create_collation_v2(m_db, "NOCASE", SQLITE_UTF8, nullptr, NoCaseCollation, nullptr);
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
    // LIKE folds every letter; "x LIKE p ESCAPE 'jet'" is the engine's patterns with classes,
    // digits or literal "%" and "_".
    for (int args : {2, 3})
      sqlite3_create_function(m_db, "like", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunction, nullptr,
                              nullptr);
    if (!readOnly) KeepIndexOrder();
  } catch (...) {
    Close();
    throw;
  }
}

// The file's user version records the text order its indexes were sorted in. A file sorted in
// another (SQLite's own NOCASE, or an older collation) has its text indexes sorted again, once.
void Connection::KeepIndexOrder() {
  long long stamp = qvtext::CollationVersion() & 0x7fffffff;
  if (stamp == 0) stamp = 1;
  sqlite3_stmt* stmt = Prepare("PRAGMA user_version");
  long long have = Step(stmt) ? ColumnInt(stmt, 0) : 0;
  Done(stmt);
  if (have == stamp) return;
  try {
    Begin();
    Run("REINDEX NOCASE");
    Run("PRAGMA user_version=" + std::to_string(stamp));
    Commit();
  } catch (CException* e) {
    // Texts the new order finds equal in a unique index: the file stays as it was, usable, and
    // the next open tries again.
    e->Delete();
    try {
      if (m_depth) Rollback();
    } catch (CException* again) {
      again->Delete();
    }
  }
}

PendingOpen::PendingOpen(std::string path, bool readOnly, std::string key)
    : m_path(std::move(path)), m_readOnly(readOnly), m_key(std::move(key)), m_connection(std::make_unique<Connection>()) {
  // SQLite is built thread-safe: a connection may change threads while no other thread uses it.
  m_worker = std::thread([this] {
    try {
      m_connection->Open(m_path, m_readOnly, false, m_key);
    } catch (...) {
      m_error = std::current_exception();
    }
  });
}

PendingOpen::~PendingOpen() {
  Wait();
  if (m_error) {
    try {
      std::rethrow_exception(m_error);
    } catch (CException* e) {
      e->Delete();
    } catch (...) {
    }
  }
  m_connection.reset();
  explicit_bzero(m_key.data(), m_key.size());
}

void PendingOpen::Wait() {
  if (m_worker.joinable()) m_worker.join();
}

bool PendingOpen::Matches(const std::string& path, bool readOnly, const std::string& key) const {
  return path == m_path && readOnly == m_readOnly && key == m_key;
}

std::unique_ptr<Connection> PendingOpen::Take() {
  Wait();
  if (m_error) std::rethrow_exception(std::exchange(m_error, nullptr));
  return std::move(m_connection);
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
