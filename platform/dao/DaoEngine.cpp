#include "dao/DaoEngine.h"

#define SQLITE_HAS_CODEC 1
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "core/String.h"
#include "core/TextCase.h"
#include "dao/DaoDefs.h"
#include "dao/DaoException.h"
#include "dao/FoldedIndex.h"
#include "dao/FoldedReadAhead.h"
#include "dao/LikePattern.h"
#include "system/DataRoot.h"

namespace qvdao {

namespace {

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
    if (!CompileLike(pattern, escape, argc == 3, *fresh)) {
      sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
      return;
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

// The folded indexes as a table-valued function: qv_folded(column, pattern, escape) gives the
// rows ("hit") of the indexed column (by the connection's number) that match, in rowid order.
// An escape "jet" takes the engine's patterns, "" SQLite's without an escape character.
struct FoldedTable {
  sqlite3_vtab base;
  Connection* conn;
};

struct FoldedCursor {
  sqlite3_vtab_cursor base;
  std::vector<long long> rows;
  size_t at = 0;
};

int FoldedConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**) {
  int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(hit INTEGER, col HIDDEN, pattern HIDDEN, esc HIDDEN)");
  if (rc != SQLITE_OK) return rc;
  auto* t = new FoldedTable{};
  t->conn = static_cast<Connection*>(aux);
  *out = &t->base;
  return SQLITE_OK;
}

int FoldedDisconnect(sqlite3_vtab* vt) {
  delete reinterpret_cast<FoldedTable*>(vt);
  return SQLITE_OK;
}

int FoldedBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
  int seen = 0;
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    if (c.iColumn < 1 || c.iColumn > 3) continue;
    if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ) return SQLITE_CONSTRAINT;
    info->aConstraintUsage[i].argvIndex = c.iColumn;
    info->aConstraintUsage[i].omit = 1;
    seen |= 1 << c.iColumn;
  }
  if (seen != 0xE) return SQLITE_CONSTRAINT;
  if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == 0 && !info->aOrderBy[0].desc) info->orderByConsumed = 1;
  info->estimatedCost = 10;
  info->estimatedRows = 100;
  return SQLITE_OK;
}

// A cursor of either table over the folded indexes.
template <class Cursor>
int OpenCursor(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
  *out = &(new Cursor{})->base;
  return SQLITE_OK;
}

template <class Cursor>
int CloseCursor(sqlite3_vtab_cursor* cur) {
  delete reinterpret_cast<Cursor*>(cur);
  return SQLITE_OK;
}

// A cursor's rowid is the row it stands on.
template <class Cursor>
int CursorRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* out) {
  *out = (sqlite3_int64)reinterpret_cast<Cursor*>(cur)->at;
  return SQLITE_OK;
}

int FoldedFilter(sqlite3_vtab_cursor* cur, int, const char*, int argc, sqlite3_value** argv) {
  auto* c = reinterpret_cast<FoldedCursor*>(cur);
  auto* t = reinterpret_cast<FoldedTable*>(cur->pVtab);
  c->rows.clear();
  c->at = 0;
  // LIKE with a NULL pattern finds nothing.
  if (argc != 3 || sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
    return SQLITE_OK;
  std::string_view escape = TextOf(argv[2]);
  Pattern pattern;
  auto fail = [&](const char* text) {
    sqlite3_free(cur->pVtab->zErrMsg);
    cur->pVtab->zErrMsg = sqlite3_mprintf("%s", text);
    return SQLITE_ERROR;
  };
  if (!CompileLike(TextOf(argv[1]), escape, !escape.empty(), pattern))
    return fail("ESCAPE expression must be a single character");
  try {
    c->rows = t->conn->FoldedRows(sqlite3_value_int(argv[0]), pattern);
  } catch (CException* e) {
    char text[256] = "";
    e->GetErrorMessage(text, sizeof text);
    e->Delete();
    return fail(*text ? text : "Invalid pattern string.");
  }
  return SQLITE_OK;
}

int FoldedNext(sqlite3_vtab_cursor* cur) {
  ++reinterpret_cast<FoldedCursor*>(cur)->at;
  return SQLITE_OK;
}

int FoldedEof(sqlite3_vtab_cursor* cur) {
  auto* c = reinterpret_cast<FoldedCursor*>(cur);
  return c->at >= c->rows.size();
}

int FoldedColumnValue(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int column) {
  auto* c = reinterpret_cast<FoldedCursor*>(cur);
  if (column == 0)
    sqlite3_result_int64(ctx, c->rows[c->at]);
  else
    sqlite3_result_null(ctx);
  return SQLITE_OK;
}

sqlite3_module MakeFoldedModule() {
  sqlite3_module m = {};
  m.xConnect = FoldedConnect;  // no xCreate: the table exists only as the function
  m.xBestIndex = FoldedBestIndex;
  m.xDisconnect = FoldedDisconnect;
  m.xOpen = OpenCursor<FoldedCursor>;
  m.xClose = CloseCursor<FoldedCursor>;
  m.xFilter = FoldedFilter;
  m.xNext = FoldedNext;
  m.xEof = FoldedEof;
  m.xColumn = FoldedColumnValue;
  m.xRowid = CursorRowid<FoldedCursor>;
  return m;
}

const sqlite3_module kFoldedModule = MakeFoldedModule();

// The kept columns of folded index n as the table qv_kept_<n>, one row per row of the indexed
// table with its rowid: a WHERE over only those columns and the folded LIKE terms is decided in
// memory by the engine itself, with the table's declared types, so it answers as the table does.
struct KeptTable {
  sqlite3_vtab base;
  Connection* conn;
  size_t index;
};

struct KeptCursor {
  sqlite3_vtab_cursor base;
  FoldedIndex* index = nullptr;
  long long at = 0;
  long long end = 0;
};

int KeptConnect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
  auto* conn = static_cast<Connection*>(aux);
  const char* name = argc > 0 ? argv[0] : "";
  const size_t n = (size_t)std::strtoul(name + std::strlen("qv_kept_"), nullptr, 10);
  FoldedIndex* index = conn->Folded(n);
  if (!index || index->Kept().empty()) {
    *error = sqlite3_mprintf("no such table: %s", name);
    return SQLITE_ERROR;
  }
  std::string schema = "CREATE TABLE x(";
  for (size_t k = 0; k < index->Kept().size(); ++k)
    schema += (k ? ", \"" : "\"") + index->Kept()[k] + "\" " + index->KeptTypes()[k];
  schema += ")";
  const int rc = sqlite3_declare_vtab(db, schema.c_str());
  if (rc != SQLITE_OK) return rc;
  auto* t = new KeptTable{};
  t->conn = conn;
  t->index = n;
  *out = &t->base;
  return SQLITE_OK;
}

int KeptDisconnect(sqlite3_vtab* vt) {
  delete reinterpret_cast<KeptTable*>(vt);
  return SQLITE_OK;
}

// One row by its rowid, or every row in rowid order.
int KeptBestIndex(sqlite3_vtab* vt, sqlite3_index_info* info) {
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    if (c.usable && c.iColumn == -1 && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
      info->aConstraintUsage[i].argvIndex = 1;
      info->aConstraintUsage[i].omit = 1;
      info->idxNum = 1;
      info->estimatedCost = 1;
      info->estimatedRows = 1;
      info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
      return SQLITE_OK;
    }
  }
  if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == -1 && !info->aOrderBy[0].desc) info->orderByConsumed = 1;
  auto* t = reinterpret_cast<KeptTable*>(vt);
  FoldedIndex* index = t->conn->Folded(t->index);
  const double rows = index ? (double)index->RowidEnd() + 1 : 1e6;
  info->estimatedCost = rows;
  info->estimatedRows = (sqlite3_int64)rows;
  return SQLITE_OK;
}

int KeptFilter(sqlite3_vtab_cursor* cur, int idxNum, const char*, int argc, sqlite3_value** argv) {
  auto* c = reinterpret_cast<KeptCursor*>(cur);
  auto* t = reinterpret_cast<KeptTable*>(cur->pVtab);
  c->at = c->end = 0;
  try {
    // Once a run: the rows of an IN list come one filter each, and nothing is written meanwhile.
    if (!c->index) c->index = t->conn->FreshKept(t->index);
  } catch (CException* e) {
    char text[256] = "";
    e->GetErrorMessage(text, sizeof text);
    e->Delete();
    sqlite3_free(cur->pVtab->zErrMsg);
    cur->pVtab->zErrMsg = sqlite3_mprintf("%s", text);
    return SQLITE_ERROR;
  }
  if (!c->index) {
    // Checked before the statement was made: only a change since then comes here.
    sqlite3_free(cur->pVtab->zErrMsg);
    cur->pVtab->zErrMsg = sqlite3_mprintf("%s", "The table's kept columns cannot be held in memory.");
    return SQLITE_ERROR;
  }
  if (idxNum == 1 && argc == 1) {
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER) {
      // The rowid of a text or real that is a whole number is still found, as the table finds it.
      sqlite3_value* v = argv[0];
      const double d = sqlite3_value_numeric_type(v) == SQLITE_INTEGER || sqlite3_value_numeric_type(v) == SQLITE_FLOAT
                           ? sqlite3_value_double(v)
                           : 0.5;
      if (d != (double)(long long)d) return SQLITE_OK;
      c->at = (long long)d;
    } else {
      c->at = sqlite3_value_int64(argv[0]);
    }
    c->end = c->index->HasRow(c->at) ? c->at + 1 : c->at;
    return SQLITE_OK;
  }
  c->end = c->index->RowidEnd();
  while (c->at < c->end && !c->index->HasRow(c->at)) ++c->at;
  return SQLITE_OK;
}

int KeptNext(sqlite3_vtab_cursor* cur) {
  auto* c = reinterpret_cast<KeptCursor*>(cur);
  ++c->at;
  while (c->at < c->end && !c->index->HasRow(c->at)) ++c->at;
  return SQLITE_OK;
}

int KeptEof(sqlite3_vtab_cursor* cur) {
  auto* c = reinterpret_cast<KeptCursor*>(cur);
  return c->at >= c->end;
}

int KeptColumnValue(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int column) {
  auto* c = reinterpret_cast<KeptCursor*>(cur);
  bool null = false;
  const long long v = c->index->KeptValue(c->at, (size_t)column, null);
  if (null)
    sqlite3_result_null(ctx);
  else
    sqlite3_result_int64(ctx, v);
  return SQLITE_OK;
}

sqlite3_module MakeKeptModule() {
  sqlite3_module m = {};
  m.xConnect = KeptConnect;  // no xCreate: the table exists only by its module's name
  m.xBestIndex = KeptBestIndex;
  m.xDisconnect = KeptDisconnect;
  m.xOpen = OpenCursor<KeptCursor>;
  m.xClose = CloseCursor<KeptCursor>;
  m.xFilter = KeptFilter;
  m.xNext = KeptNext;
  m.xEof = KeptEof;
  m.xColumn = KeptColumnValue;
  m.xRowid = CursorRowid<KeptCursor>;
  return m;
}

const sqlite3_module kKeptModule = MakeKeptModule();

// qv_folded_touch(index, rowid), called by the temporary trigger on every row removed.
void FoldedTouch(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* conn = static_cast<Connection*>(sqlite3_user_data(ctx));
  if (FoldedIndex* index = conn->Folded((size_t)sqlite3_value_int(argv[0])))
    index->Touch(sqlite3_value_int64(argv[1]));
}

// The text order of every NOCASE column and comparison: the collation without regard to case,
// in place of SQLite's own, which folds ASCII only.
int NoCaseCollation(void*, int na, const void* a, int nb, const void* b) {
  return qvtext::CollateNoCase(std::string_view((const char*)a, (size_t)na),
                               std::string_view((const char*)b, (size_t)nb));
}

// The size a journal merged into the file is cut back to.
constexpr off_t kJournalLimit = 8388608;
// How long a statement waits for another connection's lock.
constexpr int kBusyMs = 5000;
// A checkpoint of the mode that copied all the journal holds into the file.
bool CheckpointWhole(sqlite3* db, int mode) {
  int log = 0, copied = 0;
  return db && sqlite3_wal_checkpoint_v2(db, nullptr, mode, &log, &copied) == SQLITE_OK && copied >= log;
}
// The smallest page a database file has; a shorter file is not a database.
constexpr off_t kSmallestDatabase = 512;
// How many of its steps the engine takes between two looks of a first open's sort at its
// progress.
constexpr int kSortAskSteps = 100000;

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

// Merges the journal into the file while the program is idle: after each commit it waits for a
// quiet moment and then copies what the journal holds into the file on a connection of its own,
// off the user-interface thread and without ever making the program's connection wait. So the
// file is whole on its own soon after every write, and the close at exit finds little to merge.
class Checkpointer {
 public:
  Checkpointer(std::string path, std::string key) : m_path(std::move(path)), m_key(std::move(key)) {
    m_thread = std::thread([this] { Run(); });
  }
  ~Checkpointer() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
  }
  // The journal is to be cut once it is merged whole: a transaction rolled back left pages there
  // that could not be given back at once (the disk had no room for those before them, or a reader
  // needed them). It is tried at the next quiet moment and every second after until it is done.
  void Cut() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_cut = m_dirty = true;
      m_last = std::chrono::steady_clock::now();
    }
    m_wake.notify_all();
  }
  // A commit left pages in the journal; with many of them the merge starts without waiting.
  void Written(int pages) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_dirty = true;
      m_last = std::chrono::steady_clock::now() - (pages >= kUrgentPages ? kQuiet : std::chrono::milliseconds(0));
    }
    m_wake.notify_all();
  }

 private:
  static constexpr auto kQuiet = std::chrono::milliseconds(300);
  static constexpr auto kRetry = std::chrono::milliseconds(1000);
  static constexpr int kUrgentPages = 16384;

  void Run() {
    sqlite3* db = nullptr;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
      if (!m_dirty) {
        m_wake.wait(lock);
        continue;
      }
      const auto due = m_last + kQuiet;
      if (std::chrono::steady_clock::now() < due) {
        m_wake.wait_until(lock, due);
        continue;
      }
      m_dirty = false;
      // Taken for this round; a cut not made is wanted again.
      const bool cut = std::exchange(m_cut, false);
      lock.unlock();
      const bool done = Checkpoint(db, cut);
      lock.lock();
      if (!done && cut) m_cut = true;
      if (!done && !m_dirty) {
        // A reader still needed the journal's pages, or the disk had no room for them: try again
        // a little later.
        m_dirty = true;
        m_last = std::chrono::steady_clock::now() + kRetry - kQuiet;
      }
    }
    lock.unlock();
    if (db) sqlite3_close_v2(db);
  }

  bool Checkpoint(sqlite3*& db, bool cut) {
    if (!db) {
      if (sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
          (!m_key.empty() && sqlite3_key(db, m_key.data(), (int)m_key.size()) != SQLITE_OK)) {
        sqlite3_close_v2(db);
        db = nullptr;
        return true;  // nothing to be done about it here; the close merges the journal
      }
      // The connection learns that the file keeps a journal when it first reads it.
      sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (!CheckpointWhole(db, SQLITE_CHECKPOINT_PASSIVE)) return false;
    // Merged whole. The cut tells the program's connection that the file changed (as another
    // writer would), so it is made only when asked for.
    return !cut || CheckpointWhole(db, SQLITE_CHECKPOINT_TRUNCATE);
  }

  std::string m_path, m_key;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_dirty = false, m_stop = false, m_cut = false;
  std::chrono::steady_clock::time_point m_last;
  std::thread m_thread;
};

int Connection::WalWritten(void* self, sqlite3*, const char*, int pages) {
  if (auto* c = static_cast<Connection*>(self)->m_checkpointer.get()) c->Written(pages);
  return SQLITE_OK;
}

Connection::Connection() = default;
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
  // SQLite would make a new file readable by everyone; it is made here, this user's alone, and
  // the journals SQLite adds beside it take its mode.
  if (create) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, AFX_PRIVATE_FILE_MODE);
    if (fd < 0) {
      CString text;
      if (errno == EEXIST) {
        text.Format("Database '%s' already exists.", path.c_str());
        AfxThrowDaoException(AFX_DAO_ERROR_ALREADY_EXISTS, text);
      }
      text.Format("Could not open file '%s'.", path.c_str());
      AfxThrowDaoException(MapCode(SQLITE_CANTOPEN), text);
    }
    ::close(fd);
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
    if (create) ::unlink(path.c_str());
    AfxThrowDaoException(MapCode(rc), text);
  }
  try {
    // Before the first statement: the schema names NOCASE, and every statement prepared on it
    // must see our order.
    sqlite3_create_collation_v2(m_db, "NOCASE", SQLITE_UTF8, nullptr, NoCaseCollation, nullptr);
    if (!key.empty() && sqlite3_key(m_db, key.data(), (int)key.size()) != SQLITE_OK) ThrowLast(SQLITE_ERROR);
    // The key shows whether it was right only when the first page is read.
    sqlite3_busy_timeout(m_db, kBusyMs);
    sqlite3_extended_result_codes(m_db, 1);
    Run("SELECT count(*) FROM sqlite_master");
    if (!readOnly) {
      // A journal written ahead of the file keeps it whole when the process dies mid-write.
      Run("PRAGMA journal_mode=WAL");
      // A commit is on the disk when it returns, so what the user saved survives a power cut too.
      Run("PRAGMA synchronous=FULL");
      // The journal is merged in the background instead of at the commit that fills it; once
      // merged, a large journal is cut back when it starts again.
      Run("PRAGMA journal_size_limit=" + std::to_string(kJournalLimit));
      m_checkpointer = std::make_unique<Checkpointer>(path, key);
      sqlite3_wal_hook(m_db, WalWritten, this);
    }
    // Room for a whole catalogue of decrypted pages, so a search does not decrypt it again.
    Run("PRAGMA cache_size=-65536");
    // LIKE folds every letter; "x LIKE p ESCAPE 'jet'" is the engine's patterns with classes,
    // digits or literal "%" and "_".
    for (int args : {2, 3})
      sqlite3_create_function(m_db, "like", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunction, nullptr,
                              nullptr);
    sqlite3_create_module(m_db, "qv_folded", &kFoldedModule, this);
    sqlite3_create_function(m_db, "qv_folded_touch", 2, SQLITE_UTF8, this, FoldedTouch, nullptr, nullptr);
    sqlite3_update_hook(m_db, RowWritten, this);
    sqlite3_rollback_hook(
        m_db,
        [](void* self) {
          for (auto& index : static_cast<Connection*>(self)->m_folded) index->TakeBack();
        },
        this);
    if (!readOnly) KeepIndexOrder();
    m_path = path;
    m_key = key;
  } catch (...) {
    Close();
    throw;
  }
}

// The file's user version records the text order its indexes were sorted in. A file sorted in
// another (SQLite's own NOCASE, or an older collation) has its text indexes sorted again, once.
namespace {

long long OrderStamp() {
  long long stamp = qvtext::CollationVersion() & 0x7fffffff;
  return stamp == 0 ? 1 : stamp;
}

}  // namespace

bool Connection::IndexOrderStale() {
  sqlite3_stmt* stmt = Prepare("PRAGMA user_version");
  long long have = Step(stmt) ? ColumnInt(stmt, 0) : 0;
  Done(stmt);
  return have != OrderStamp();
}

long long Connection::StepsPerRow(const std::string& sql) {
  // The program's loops over the rows, each from its jump target to its Next.
  long long steps = 0;
  sqlite3_stmt* plan = Prepare("EXPLAIN " + sql);
  while (Step(plan)) {
    const char* op = (const char*)sqlite3_column_text(plan, 1);
    if (op && (std::strcmp(op, "Next") == 0 || std::strcmp(op, "SorterNext") == 0))
      steps += std::max(ColumnInt(plan, 0) - ColumnInt(plan, 3) + 1, 1LL);
  }
  Done(plan);
  return steps;
}

void Connection::KeepIndexOrder() {
  if (!IndexOrderStale()) return;
  const long long stamp = OrderStamp();
  const SortWork work = [&](const std::function<bool(int)>& progress) {
    // Between two answers the engine asks again every kSortAskSteps of its steps, so a stop comes
    // soon also inside the sort of a large index; the figure told moves there too, by the steps
    // done of those the index takes (the sorting of its keys between its two loops is one step).
    struct Asking {
      const std::function<bool(int)>* progress;
      int percent = 0;
      // The index being sorted: where its share of the figure begins, its share, its steps.
      double from = 0, share = 0, steps = 0, done = 0;
    } asking{progress ? &progress : nullptr};
    auto ask = [](void* p) {
      auto* a = static_cast<Asking*>(p);
      if (a->steps > 0) {
        a->done += kSortAskSteps;
        a->percent = std::max(a->percent, (int)(a->from + a->share * std::min(a->done / a->steps, 1.0)));
      }
      return (a->progress && !(*a->progress)(a->percent)) ? 1 : 0;
    };
    sqlite3_progress_handler(m_db, kSortAskSteps, ask, &asking);
    auto tell = [&] {
      if (ask(&asking)) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "Operation canceled by the user.");
    };
    try {
      // The indexes in our NOCASE order, one at a time (as "REINDEX NOCASE" would), each weighed by
      // its table's rows for the progress told. Counting a large table takes a while: done here,
      // where the sort runs and its progress shows, not before it.
      struct CIndex {
        std::string name, table;
        long long rows;
      };
      std::vector<CIndex> indexes;
      long long total = 0;
      {
        std::vector<std::pair<std::string, std::string>> all;
        sqlite3_stmt* list = Prepare("SELECT name, tbl_name FROM sqlite_master WHERE type='index'");
        while (Step(list))
          all.emplace_back((const char*)sqlite3_column_text(list, 0), (const char*)sqlite3_column_text(list, 1));
        Done(list);
        for (const auto& [name, table] : all) {
          bool nocase = false;
          sqlite3_stmt* info = nullptr;
          const std::string xinfo = "PRAGMA index_xinfo(\"" + name + "\")";
          if (sqlite3_prepare_v2(m_db, xinfo.c_str(), -1, &info, nullptr) == SQLITE_OK)
            while (sqlite3_step(info) == SQLITE_ROW) {
              const char* coll = (const char*)sqlite3_column_text(info, 4);
              if (sqlite3_column_int(info, 5) && coll && AfxCompareNoCase(coll, "NOCASE") == 0) nocase = true;
            }
          sqlite3_finalize(info);
          if (!nocase) continue;
          // Each table counted once, however many of its indexes there are.
          auto counted = std::find_if(indexes.begin(), indexes.end(), [&](const auto& i) { return i.table == table; });
          long long rows = counted != indexes.end() ? counted->rows : 0;
          if (counted == indexes.end()) {
            sqlite3_stmt* count = Prepare("SELECT count(*) FROM \"" + table + "\"");
            rows = (Step(count) ? ColumnInt(count, 0) : 0) + 1;
            Done(count);
          }
          indexes.push_back({name, table, rows});
          total += rows;
        }
      }
      Begin();
      long long done = 0;
      tell();
      for (const CIndex& index : indexes) {
        const std::string reindex = "REINDEX \"" + index.name + "\"";
        asking.from = done * 100.0 / std::max(total, 1LL);
        asking.share = index.rows * 100.0 / std::max(total, 1LL);
        asking.steps = (double)index.rows * StepsPerRow(reindex);
        asking.done = 0;
        Run(reindex);
        asking.steps = 0;
        done += index.rows;
        asking.percent = std::max(asking.percent, (int)(done * 100 / std::max(total, 1LL)));
        tell();
      }
      Run("PRAGMA user_version=" + std::to_string(stamp));
      Commit();
    } catch (CException* e) {
      // Stopped, or texts the new order finds equal in a unique index: the file stays as it was,
      // usable, and the next open tries again.
      e->Delete();
      try {
        if (m_depth) Rollback();
      } catch (CException* again) {
        again->Delete();
      }
    }
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
  };
  if (m_sortRunner)
    m_sortRunner(work);
  else
    work(nullptr);
}

PendingOpen::PendingOpen(std::string path, bool readOnly, std::string key)
    : m_path(std::move(path)), m_readOnly(readOnly), m_key(std::move(key)), m_connection(std::make_unique<Connection>()) {
  // SQLite is built thread-safe: a connection may change threads while no other thread uses it.
  // A sort of the indexes is not done here: the thread that takes the connection runs it, with
  // its runner's progress.
  m_connection->SetSortRunner([](const SortWork&) {});
  m_worker = std::thread([this] {
    try {
      m_connection->Open(m_path, m_readOnly, false, m_key);
      if (!m_readOnly) m_stale = m_connection->IndexOrderStale();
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

bool PendingOpen::NeedsIndexSort() {
  Wait();
  return !m_error && m_stale;
}

std::unique_ptr<Connection> PendingOpen::Take() {
  Wait();
  if (m_error) std::rethrow_exception(std::exchange(m_error, nullptr));
  return std::move(m_connection);
}

void Connection::Close() {
  // Its worker reads the file: stopped before anything here goes.
  m_readAhead.reset();
  // Before the close, which merges what is left of the journal and removes it.
  m_checkpointer.reset();
  for (auto& [sql, stmt] : m_cache) sqlite3_finalize(stmt);
  m_cache.clear();
  m_tables.clear();
  m_folded.clear();
  m_depth = 0;
  explicit_bzero(m_key.data(), m_key.size());
  m_key.clear();
  m_path.clear();
  if (m_db) {
    sqlite3_close_v2(m_db);
    m_db = nullptr;
  }
}

namespace {

// Binds every value; copy: the texts are copied, since the values may go before the statement is
// stepped.
void Bind(sqlite3_stmt* stmt, const std::vector<Value>& params, bool copy) {
  const int n = sqlite3_bind_parameter_count(stmt);
  if (n != (int)params.size()) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "Too few parameters.");
  for (int i = 0; i < n; ++i) {
    const Value& v = params[(size_t)i];
    switch (v.kind) {
      case Value::Null: sqlite3_bind_null(stmt, i + 1); break;
      case Value::Int: sqlite3_bind_int64(stmt, i + 1, v.i); break;
      case Value::Real: sqlite3_bind_double(stmt, i + 1, v.d); break;
      case Value::Text:
        sqlite3_bind_text(stmt, i + 1, v.s.data(), (int)v.s.size(), copy ? SQLITE_TRANSIENT : SQLITE_STATIC);
        break;
    }
  }
}

}  // namespace

sqlite3_stmt* Connection::Prepare(const std::string& sql, const std::vector<Value>& params) {
  sqlite3_stmt* stmt = Cached(sql);
  Bind(stmt, params, true);
  return stmt;
}

sqlite3_stmt* Connection::Cached(const std::string& sql) {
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
  return stmt;
}

bool Connection::Step(sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  ThrowLast(sqlite3_reset(stmt));
}

void Connection::Done(sqlite3_stmt* stmt) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
}

void Connection::Run(const std::string& sql, const std::vector<Value>& params) {
  // The values outlive the run: their texts are bound where they are, and unbound after.
  sqlite3_stmt* stmt = Cached(sql);
  try {
    Bind(stmt, params, false);
    while (Step(stmt)) {
    }
  } catch (...) {
    Done(stmt);
    throw;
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

bool Connection::RowidRange(const std::string& table, long long& lo, long long& hi) {
  lo = hi = 0;
  // Apart: min() and max() together in one select make the engine read every row.
  const std::string name = "\"" + table + "\"";
  sqlite3_stmt* stmt = Prepare("SELECT (SELECT min(rowid) FROM " + name + "), (SELECT max(rowid) FROM " + name + ")");
  const bool found = Step(stmt) && Column(stmt, 0).kind == Value::Int;
  if (found) {
    lo = ColumnInt(stmt, 0);
    hi = ColumnInt(stmt, 1);
  }
  Done(stmt);
  return found;
}

void Connection::StepAllInts(sqlite3_stmt* stmt, std::vector<long long>& out) {
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) out.push_back(sqlite3_column_int64(stmt, 0));
  if (rc != SQLITE_DONE) ThrowLast(sqlite3_reset(stmt));
  Done(stmt);
}

long long Connection::Changes() const { return m_db ? sqlite3_changes(m_db) : 0; }

long long Connection::WriteStamp() {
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
  if (m_depth > 0) return Run("RELEASE qv_t" + std::to_string(m_depth));
  try {
    Run("COMMIT");
  } catch (...) {
    // A commit the engine refused (a full disk, a busy file) may leave the transaction open:
    // nothing of it stays.
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    GiveBackJournal();
    throw;
  }
}

void Connection::Rollback() {
  ++m_transactionEvents;
  if (m_depth == 0) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "You tried to commit or roll back a transaction without first beginning a transaction.");
  --m_depth;
  if (m_depth == 0) {
    // Whatever the ROLLBACK says: the engine may have rolled the transaction back already.
    struct GiveBack {
      Connection* c;
      ~GiveBack() { c->GiveBackJournal(); }
    } giveBack{this};
    Run("ROLLBACK");
  } else {
    Run("ROLLBACK TO qv_t" + std::to_string(m_depth));
    Run("RELEASE qv_t" + std::to_string(m_depth));
    // The engine tells only of a whole transaction rolled back.
    for (auto& index : m_folded) index->TakeBack();
  }
}

void Connection::GiveBackJournal() {
  if (!m_checkpointer || !sqlite3_get_autocommit(m_db)) return;
  // Waiting for nobody: a reader on another connection, or a statement still reading here,
  // leaves it to the checkpointer.
  sqlite3_busy_timeout(m_db, 0);
  const bool cut = CheckpointWhole(m_db, SQLITE_CHECKPOINT_TRUNCATE);
  sqlite3_busy_timeout(m_db, kBusyMs);
  if (!cut) m_checkpointer->Cut();
}

bool Connection::MergeJournal() { return CheckpointWhole(m_db, SQLITE_CHECKPOINT_PASSIVE); }

void Connection::IndexFoldedText(const std::string& table, const std::vector<std::string>& columns,
                                 const std::vector<std::string>& kept) {
  const TableInfo& info = Table(table);
  std::vector<std::string> names;
  std::vector<std::string> all(columns);
  all.insert(all.end(), kept.begin(), kept.end());
  for (const std::string& c : all) {
    int at = info.Find(c);
    if (at < 0) {
      CString text;
      text.Format("Item '%s' not found in table '%s'.", c.c_str(), info.name.c_str());
      AfxThrowDaoException(AFX_DAO_ERROR_FIELD_NOT_FOUND, text);
    }
    names.push_back(info.columns[(size_t)at].name);
  }
  for (auto& index : m_folded)
    if (AfxCompareNoCase(index->Table().c_str(), info.name.c_str()) == 0)
      AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "The table's text is already indexed.");
  if (columns.empty() || columns.size() > 32) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "Invalid argument.");
  std::vector<std::string> keptNames(names.begin() + (long)columns.size(), names.end());
  names.resize(columns.size());
  std::vector<std::string> keptTypes(keptNames.size());
  sqlite3_stmt* stmt = nullptr;
  if (!keptNames.empty() &&
      sqlite3_prepare_v2(m_db, ("PRAGMA table_info(\"" + info.name + "\")").c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const char* name = (const char*)sqlite3_column_text(stmt, 1);
      const char* type = (const char*)sqlite3_column_text(stmt, 2);
      for (size_t k = 0; k < keptNames.size(); ++k)
        if (name && AfxCompareNoCase(name, keptNames[k].c_str()) == 0) keptTypes[k] = type ? type : "";
    }
  }
  sqlite3_finalize(stmt);
  // A reading ahead of the indexes there were would not hand over a new one's.
  m_readAhead.reset();
  m_folded.push_back(std::make_unique<FoldedIndex>(info.name, names, keptNames, keptTypes));
  WatchFoldedTable(m_folded.size() - 1);
  if (!keptNames.empty())
    sqlite3_create_module(m_db, ("qv_kept_" + std::to_string(m_folded.size() - 1)).c_str(), &kKeptModule, this);
  // Statements prepared before asked the table itself; they stay right, only slower.
}

// The update hook tells the index of each row added or changed (RowWritten). A temporary trigger
// (the connection's own, never written into the file) tells it of each row removed, which the
// hook would miss twice: the rows a REPLACE removes (the trigger sees them, with recursive
// triggers), and those of a DELETE of the whole table, which SQLite empties at once unless a
// trigger watches it. There is no trigger on insert or update: one makes SQLite keep a journal of
// every statement that adds or changes rows, which SQLCipher encrypts page by page, and doubled
// the time of a merge.
void Connection::WatchFoldedTable(size_t index) {
  const std::string n = std::to_string(index);
  const std::string table = "main.\"" + m_folded[index]->Table() + "\"";
  Run("PRAGMA recursive_triggers=ON");
  Run("CREATE TEMP TRIGGER IF NOT EXISTS " + DeleteTrigger(index) + " AFTER DELETE ON " + table +
      " BEGIN SELECT qv_folded_touch(" + n + ", old.rowid); END");
}

std::string Connection::DeleteTrigger(size_t index) { return "qv_folded_delete_" + std::to_string(index); }

void Connection::RowWritten(void* self, int op, const char* database, const char* table, long long rowid) {
  if (op == SQLITE_DELETE || std::strcmp(database, "main") != 0) return;  // removals: the trigger
  auto* conn = static_cast<Connection*>(self);
  const int i = conn->FoldedIndexOf(table);
  if (i >= 0) conn->m_folded[(size_t)i]->Touch(rowid);
}

int Connection::FoldedIndexOf(const std::string& table) const {
  for (size_t i = 0; i < m_folded.size(); ++i)
    if (AfxCompareNoCase(m_folded[i]->Table().c_str(), table.c_str()) == 0) return (int)i;
  return -1;
}

int Connection::FoldedColumn(const std::string& table, const std::string& column) const {
  const int i = FoldedIndexOf(table);
  const int c = i < 0 ? -1 : m_folded[(size_t)i]->ColumnOf(column);
  return c < 0 ? -1 : i * 64 + c;
}

std::vector<long long> Connection::FoldedRows(int column, const Pattern& pattern) {
  FoldedIndex* index = column >= 0 ? FreshFolded((size_t)column / 64) : nullptr;
  if (!index) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "Invalid argument.");
  return index->Rows(m_db, column % 64, pattern);
}

FoldedIndex* Connection::FreshFolded(size_t i) {
  FoldedIndex* index = Folded(i);
  if (!index) return nullptr;
  // Before the check of the triggers, which drops what was read of a table made again.
  TakeFoldedTextAhead();
  // A table dropped (and made again) took its trigger with it: it is made anew, and the index
  // reads the table afresh.
  sqlite3_stmt* stmt = Prepare("SELECT count(*) FROM sqlite_temp_master WHERE type='trigger' AND name = ?",
                               {Value::OfText(DeleteTrigger(i))});
  const long long triggers = Step(stmt) ? ColumnInt(stmt, 0) : 0;
  Done(stmt);
  if (triggers != 1) {
    WatchFoldedTable(i);
    *index = FoldedIndex(index->Table(), std::vector<std::string>(index->Columns()),
                         std::vector<std::string>(index->Kept()), std::vector<std::string>(index->KeptTypes()));
  }
  return index;
}

void Connection::RefreshFoldedText() {
  // A reading ahead still under way is the first search's to share.
  if ((m_readAhead && !m_readAhead->Ended()) || !sqlite3_get_autocommit(m_db)) return;
  TakeFoldedTextAhead();
  for (size_t i = 0; i < m_folded.size(); ++i) {
    if (!m_folded[i]->Built() || m_folded[i]->Pending().empty()) continue;
    try {
      if (FoldedIndex* index = FreshFolded(i)) index->Update(m_db);
    } catch (CException* e) {
      e->Delete();
    }
  }
}

FoldedIndex* Connection::FreshKept(size_t i) {
  FoldedIndex* index = FreshFolded(i);
  return index && !index->Kept().empty() && index->Update(m_db) ? index : nullptr;
}

std::string Connection::KeptTable(const std::string& table) {
  const int i = FoldedIndexOf(table);
  return i >= 0 && FreshKept((size_t)i) ? "qv_kept_" + std::to_string(i) : std::string();
}

void Connection::ReadFoldedTextAhead() {
  if (!m_db || m_path.empty() || m_folded.empty() || m_readAhead) return;
  for (const auto& index : m_folded)
    if (index->Built()) return;
  // From here on every row written here is read again after the hand-over; the worker's snapshot
  // of the file is taken later, so it holds everything committed before. What another connection
  // writes from here on changes the data version, and the index then reads the table afresh.
  m_readAheadVersion = FoldedIndex::DataVersion(m_db);
  const bool inTransaction = !sqlite3_get_autocommit(m_db);
  std::vector<FoldedIndex> empty;
  for (const auto& index : m_folded) {
    index->ReadingElsewhere(inTransaction);
    empty.emplace_back(index->Table(), index->Columns(), index->Kept(), index->KeptTypes());
  }
  m_readAhead = std::make_unique<FoldedReadAhead>(m_path, m_key, std::move(empty));
}

void Connection::TakeFoldedTextAhead() {
  if (!m_readAhead) return;
  std::unique_ptr<FoldedReadAhead> ahead = std::move(m_readAhead);
  // Not begun yet: reading here is quicker than the worker's key derivation and reading.
  std::vector<FoldedIndex> read;
  if (ahead->Begun()) read = ahead->Take();
  ahead.reset();
  if (read.size() != m_folded.size()) return;  // the index reads the table itself
  for (size_t k = 0; k < read.size(); ++k) m_folded[k]->Adopt(std::move(read[k]), m_readAheadVersion);
}

bool Connection::SearchWhileReadingAhead(const std::string& table, const std::string& kept,
                                         const std::vector<Value>& keptParams, const std::string& where,
                                         const std::vector<Value>& params, std::vector<long long>& out) {
  // More rows written here meanwhile than this are left to the index to read again.
  constexpr size_t kMostWritten = 4096;
  out.clear();
  const int i = FoldedIndexOf(table);
  if (!m_readAhead || m_readAhead->Ended() || i < 0) return false;
  const std::string head = "SELECT rowid FROM [" + table + "] WHERE ";
  std::vector<long long> found;
  auto engine = [&](const std::string& sql, std::vector<Value> values) {
    values.insert(values.end(), params.begin(), params.end());
    StepAllInts(Prepare(sql, values), found);
  };
  // When it cannot share the reading, the engine reads the whole table, as without the index.
  auto alone = [&] {
    found.clear();
    engine(head + "(" + where + ") ORDER BY rowid", {});
    out = std::move(found);
    return true;
  };
  // What another connection wrote since the reading began is not in what the workers read; nor
  // is a table made again here.
  if (m_folded[(size_t)i]->Kept().empty() || FoldedIndex::DataVersion(m_db) != m_readAheadVersion) return alone();
  sqlite3_stmt* check = Prepare("SELECT count(*) FROM sqlite_temp_master WHERE type='trigger' AND name = ?",
                                {Value::OfText(DeleteTrigger((size_t)i))});
  const long long triggers = Step(check) ? ColumnInt(check, 0) : 0;
  Done(check);
  std::vector<long long> written = m_folded[(size_t)i]->Pending();
  std::sort(written.begin(), written.end());
  written.erase(std::unique(written.begin(), written.end()), written.end());
  long long lowest = 0, highest = 0;
  if (triggers != 1 || written.size() > kMostWritten || !RowidRange(table, lowest, highest)) return alone();
  const FoldedReadAhead::Scan scan = [&](long long first, long long last) {
    engine(head + "rowid BETWEEN ? AND ? AND (" + where + ")", {Value::OfInt(first), Value::OfInt(last)});
  };
  const FoldedReadAhead::Decide decide = [&](const FoldedIndex& read, long long below) {
    std::vector<long long> rows;
    if (!KeptRowsIn(read, (size_t)i, kept, keptParams, rows)) return false;
    for (long long r : rows)
      if (r < below) found.push_back(r);
    return true;
  };
  if (!m_readAhead->Share((size_t)i, lowest, highest, scan, decide) ||
      FoldedIndex::DataVersion(m_db) != m_readAheadVersion)
    return alone();
  std::sort(found.begin(), found.end());
  if (!written.empty()) {
    // The rows written here since the reading began, as they are now.
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](long long r) { return std::binary_search(written.begin(), written.end(), r); }),
                found.end());
    for (long long r : written) engine(head + "rowid = ? AND (" + where + ")", {Value::OfInt(r)});
    std::sort(found.begin(), found.end());
  }
  found.erase(std::unique(found.begin(), found.end()), found.end());
  out = std::move(found);
  return true;
}

bool Connection::FoldedTextRead() {
  if (m_readAhead) return m_readAhead->Ended();
  for (const auto& index : m_folded)
    if (!index->Built()) return false;
  return true;
}

bool Connection::WaitFoldedTextAhead(double& ms, double& cpuMs) {
  ms = cpuMs = 0;
  if (!m_readAhead) return false;
  const bool ok = m_readAhead->Wait();
  ms = m_readAhead->Milliseconds();
  cpuMs = m_readAhead->CpuMilliseconds();
  return ok;
}

size_t Connection::FoldedMemory() const {
  size_t bytes = 0;
  for (const auto& index : m_folded) bytes += index->MemoryUsed();
  return bytes;
}

}  // namespace qvdao
