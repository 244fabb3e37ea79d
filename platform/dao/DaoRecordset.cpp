/*
 * Keeps a result as a list of rowids read at Open and fetches the rows themselves as the cursor
 * moves. Open translates the text, fills the list in one of several ways and lands on the first
 * row. The moves and Find choose a position, Land steps past rows that are gone, and ReadCurrent
 * fetches the row and hands it to the bound members through DoFieldExchange. AddNew or Edit must
 * come before SetFieldValue and Update, which merges members and set values and writes them by
 * rowid.
 */
#include "dao/DaoRecordset.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <string>
#include <unordered_map>
#include <vector>

#include "dao/DaoDatabase.h"
#include "dao/DaoEngine.h"
#include "dao/DaoException.h"
#include "dao/JetSql.h"

IMPLEMENT_DYNAMIC(CDaoRecordset, CObject)

namespace qvdao {

// What an open recordset holds; Open makes it and Close frees it, so a null m_pState means closed.
// cur is -1 while bof or eof is set and otherwise a valid index into keys.
struct RecordsetState {
  // The connection is asked of the database at every use: a step of the database's on its worker
  // ends first.
  CDaoDatabase* db = nullptr;
  Connection& Conn() const { return *db->GetEngine(); }
  int type = dbOpenDynaset;
  int options = 0;
  std::vector<Value> callerParams;
  bool readOnly = false;
  std::string table;
  std::vector<ColumnInfo> cols;
  std::string selectFrom;
  std::string readSql;

  // The rowids of the result in its order, with rows added here appended at the end. Nothing is
  // taken out while the state lives, so an index stays good as a position.
  std::vector<long long> keys;
  // Runs parallel to keys: 1 where the row is known to be gone, deleted here or found missing when
  // read or written.
  std::vector<char> hole;
  // Rowid to index in keys, built by the first Find; once posBuilt is set, Update has to add each
  // new row to it.
  std::unordered_map<long long, long> posOf;
  bool posBuilt = false;

  long cur = -1;
  bool bof = true;
  bool eof = true;
  // One past the furthest index a move has touched; together with added and holes it gives
  // GetRecordCount.
  long reached = 0;
  long added = 0;
  long holes = 0;
  // Values of the current row, parallel to cols; empty when the last read found no row.
  std::vector<Value> row;

  // Rows read ahead for the moves that follow, with what they were read under.
  std::unordered_map<long long, std::vector<Value>> ahead;
  // The connection's WriteStamp when the rows were read; a different stamp now means they may be
  // out of date.
  long long aheadStamp = -1;
  std::chrono::steady_clock::time_point aheadTime;
  std::string aheadSql;

  int editMode = dbEditNone;
  // Values given by SetFieldValue, at most one for each index into cols.
  std::vector<std::pair<int, Value>> pending;
  // For each bound field number its index in cols, filled in the order of the DFX calls.
  std::vector<int> fieldCol;
  std::vector<std::pair<int, Value>> store;
};

}  // namespace qvdao

using qvdao::ColumnKind;
using qvdao::Value;

namespace {

[[noreturn]] void NoCurrentRecord() { AfxThrowDaoException(AFX_DAO_ERROR_NO_CURRENT_RECORD, "No current record."); }
[[noreturn]] void RecordDeleted() { AfxThrowDaoException(AFX_DAO_ERROR_RECORD_DELETED, "Record is deleted."); }

std::string Bracket(const std::string& name) { return "[" + name + "]"; }

std::string StripBrackets(LPCSTR name) {
  std::string s(name ? name : "");
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  return s;
}

// The value as the program compares and writes it: an empty text is no value, a Boolean is -1/0.
Value Normal(const Value& v, ColumnKind kind) {
  if (v.kind == Value::Text && v.s.empty()) return Value();
  if (kind == ColumnKind::Bool && v.kind == Value::Int) return Value::OfInt(v.i ? -1 : 0);
  return v;
}

// The column's kind decides before the stored form does: a Bool column holding 1 comes out as
// VT_BOOL, a whole number in a Real column as a double, and a date held as text stays text. Other
// integers are clamped to 32 bits, so 3000000000 gives 2147483647.
COleVariant ToVariant(const Value& v, ColumnKind kind) {
  COleVariant out;
  if (v.kind == Value::Null) {
    out.SetNull();
    return out;
  }
  switch (kind) {
    case ColumnKind::Bool:
      if (v.kind == Value::Text) return COleVariant((long)(std::atoll(v.s.c_str()) != 0), VT_BOOL);
      return COleVariant((long)(v.kind == Value::Int ? v.i != 0 : v.d != 0), VT_BOOL);
    case ColumnKind::Date:
      if (v.kind == Value::Text) return COleVariant(CString(v.s));
      return COleVariant(COleDateTime(v.kind == Value::Int ? (double)v.i : v.d));
    default:
      break;
  }
  switch (v.kind) {
    case Value::Int:
      if (kind == ColumnKind::Real) return COleVariant((double)v.i);
      return COleVariant((long)std::clamp<long long>(v.i, INT32_MIN, INT32_MAX));
    case Value::Real: return COleVariant(v.d);
    default: return COleVariant(CString(v.s));
  }
}

}  // namespace

CDaoRecordset::CDaoRecordset(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase) {}

// An exception leaving a destructor would end the program, so one from Close is caught and freed
// here.
CDaoRecordset::~CDaoRecordset() {
  try {
    Close();
  } catch (CException* e) {
    e->Delete();
  }
}

CString CDaoRecordset::GetDefaultSQL() { return CString(); }
CString CDaoRecordset::GetDefaultDBName() { return CString(); }
void CDaoRecordset::DoFieldExchange(CDaoFieldExchange* pFX) {}

BOOL CDaoRecordset::IsOpen() const { return m_pState != nullptr; }

void CDaoRecordset::RequireOpen() const {
  if (!m_pState) AfxThrowDaoException(AFX_DAO_ERROR_NOT_OPEN, "Object invalid or no longer set.");
}

void CDaoRecordset::RequireCurrent() const {
  RequireOpen();
  // The end flags are tested first, because cur is -1 there and cannot index hole.
  if (m_pState->bof || m_pState->eof) NoCurrentRecord();
  if (m_pState->hole[(size_t)m_pState->cur]) RecordDeleted();
}

void CDaoRecordset::Open(int nOpenType, LPCSTR lpszSQL, int nOptions) {
  Open(nOpenType, lpszSQL, nOptions, CDaoParameters());
}

void CDaoRecordset::Open(int nOpenType, LPCSTR lpszSQL, int nOptions, const CDaoParameters& params) {
  if (IsOpen()) Close();
  if (!m_pDatabase || !m_pDatabase->IsOpen())
    AfxThrowDaoException(AFX_DAO_ERROR_NOT_OPEN, "Object invalid or no longer set.");
  int type = nOpenType == AFX_DAO_USE_DEFAULT_TYPE ? m_nDefaultType : nOpenType;
  CString sql = lpszSQL && *lpszSQL ? CString(lpszSQL) : GetDefaultSQL();
  CString trimmed(sql);
  trimmed.Trim();
  // Brackets around the name are optional: Stations and [Stations] both become SELECT * FROM
  // [Stations].
  if (type == dbOpenTable || qvdao::FirstWord(trimmed.str()) != "SELECT") {
    // A table name.
    sql = CString("SELECT * FROM [") + StripBrackets(trimmed).c_str() + "]";
  }

  auto st = std::make_unique<qvdao::RecordsetState>();
  st->db = m_pDatabase;
  st->type = type;
  st->options = nOptions;
  for (int i = 0; i < params.GetCount(); ++i) st->callerParams.push_back(qvdao::FromVariant(params.GetAt(i)));
  st->readOnly = type == dbOpenSnapshot || (nOptions & dbReadOnly) || !m_pDatabase->CanUpdate();

  qvdao::SelectQuery q;
  qvdao::Connection& conn = st->Conn();
  // Lets the translation ask whether a column is in the folded index; asksFolded below looks for
  // the qv_folded calls this leads to.
  const qvdao::FoldedColumns folded = [&conn](const std::string& table, const std::string& column) {
    return conn.FoldedColumn(table, column);
  };
  if (!qvdao::ParseSelect(sql.str(), st->callerParams, q, &folded))
    AfxThrowDaoException(AFX_DAO_ERROR_UNSUPPORTED, "Operation is not supported for this type of object.");
  const qvdao::TableInfo& ti = st->Conn().Table(q.table);
  st->table = ti.name;
  // Without a column list the result has every column of the table; a listed one is looked up
  // without regard to case and takes the table's spelling.
  if (q.columns.empty()) {
    st->cols = ti.columns;
  } else {
    for (const std::string& c : q.columns) {
      int at = ti.Find(c);
      if (at < 0) {
        CString text;
        text.Format("Item '%s' not found in table '%s'.", c.c_str(), ti.name.c_str());
        AfxThrowDaoException(AFX_DAO_ERROR_FIELD_NOT_FOUND, text);
      }
      st->cols.push_back(ti.columns[(size_t)at]);
    }
  }
  std::string list;
  for (const qvdao::ColumnInfo& c : st->cols) list += (list.empty() ? "" : ", ") + Bracket(c.name);
  st->selectFrom = list + " FROM " + Bracket(st->table);
  // One text for every single-row read, so that the connection's cache of prepared statements
  // serves them all.
  st->readSql = "SELECT " + st->selectFrom + " WHERE rowid = ?";

  std::string keyset = "SELECT rowid FROM " + Bracket(st->table);
  if (!q.tail.text.empty()) keyset += " " + q.tail.text;
  // Without an order of its own, a result comes in the order the rows were added: the rowids are
  // sorted here, so the engine may find them through its smallest index instead of reading every
  // page of the table (a million stations' rowids: 0.8 s by the table). A TOP without one asks for
  // any rows that match: the engine's first, from an index, without reading and sorting every
  // match (a country's tens of thousands of stations for one probe).
  const bool inRowidOrder = !q.ordered && q.limit < 0;
  if (q.limit >= 0) keyset += " LIMIT " + std::to_string(q.limit);
  const bool asksFolded = q.tail.text.find("qv_folded(") != std::string::npos;
  // While the workers still read the folded index, the engine reads the table from the top down
  // as it would without the index, and what the workers read answers for the rows below the
  // point where the two meet. So a search typed at the start takes no longer than the engine's
  // own, however far the reading has come.
  bool answered = false;
  if (asksFolded && inRowidOrder && !st->Conn().FoldedTextRead()) {
    // Parsed a second time without the folded callback, the WHERE is in terms the engine can
    // answer by itself. substr(6) cuts off the word and its space, as the search wants the bare
    // condition.
    qvdao::SelectQuery plain;
    if (qvdao::ParseSelect(sql.str(), st->callerParams, plain) && qvdao::FirstWord(plain.tail.text) == "WHERE")
      answered = st->Conn().SearchWhileReadingAhead(st->table, q.tail.text, q.tail.params, plain.tail.text.substr(6),
                                                   plain.tail.params, st->keys);
  }
  sqlite3_stmt* stmt = nullptr;
  // A WHERE over only the columns the folded index keeps is decided in memory, reading no row:
  // by the layer itself when it is plain comparisons and the folded terms, else by the engine
  // over the kept table; any other (a column it does not keep, a subquery over the table) fails to
  // prepare there and asks the table. Only for a result in rowid order (rows an order of its own
  // leaves tied come as the table has them), which is sorted here, quicker than by the engine's
  // sorter.
  bool decided = answered;
  if (!answered && !q.ordered && q.limit < 0 && asksFolded) {
    decided = st->Conn().KeptRows(st->table, q.tail.text, q.tail.params, st->keys);
    const std::string kept = decided ? std::string() : st->Conn().KeptTable(st->table);
    if (!kept.empty()) {
      try {
        stmt = st->Conn().Prepare("SELECT rowid FROM " + kept + " " + q.tail.text, q.tail.params);
      } catch (CDaoException* e) {
        // The exception was thrown by pointer, so swallowing it means deleting it too; with stmt
        // null the query over the table runs instead.
        e->Delete();
        stmt = nullptr;
      }
    }
  }
  if (decided) {
    // in rowid order already, or in the statement's order
  } else if (stmt) {
    st->Conn().StepAllInts(stmt, st->keys);
    std::sort(st->keys.begin(), st->keys.end());
  } else {
    st->Conn().StepAllInts(st->Conn().Prepare(keyset, q.tail.params), st->keys);
    if (inRowidOrder && !std::is_sorted(st->keys.begin(), st->keys.end()))
      std::sort(st->keys.begin(), st->keys.end());
  }
  st->hole.assign(st->keys.size(), 0);

  m_strSQL = sql;
  // The state must be in place before the binding below, since DfxBind and Land work through
  // m_pState.
  m_pState = std::move(st);
  m_pDatabase->AddRecordset(this);
  try {
    if (m_nFields > 0) {
      CDaoFieldExchange fx(CDaoFieldExchange::BindField, this);
      DoFieldExchange(&fx);
    }
    if (!m_pState->keys.empty()) Land(0, 1);
  } catch (...) {
    // A bound name may be unknown or the first read may fail; Close then takes the recordset off
    // the database's list again, so a failed Open leaves it closed.
    Close();
    throw;
  }
}

void CDaoRecordset::Close() {
  if (!m_pState) return;
  if (m_pDatabase) m_pDatabase->RemoveRecordset(this);
  m_pState.reset();
}

// Runs the same text with the same values through Open, which builds a new keyset and lands on its
// first row. Everything needed is copied out first, because Open closes the recordset and so frees
// the state it is read from.
void CDaoRecordset::Requery() {
  RequireOpen();
  CDaoParameters params;
  // The values are kept as the engine holds them; give them back as variants.
  std::vector<Value> values = m_pState->callerParams;
  for (const Value& v : values) {
    switch (v.kind) {
      case Value::Null: {
        COleVariant n;
        n.SetNull();
        params.Add(n);
        break;
      }
      case Value::Int: {
        COleVariant x;
        // An 8-byte variant carries all 64 bits, which a long need not: 3000000000 goes through
        // whole.
        x.vt = VT_I8;
        x.llVal = v.i;
        params.Add(x);
        break;
      }
      case Value::Real: params.Add(COleVariant(v.d)); break;
      case Value::Text: params.Add(COleVariant(CString(v.s))); break;
    }
  }
  int type = m_pState->type;
  int options = m_pState->options;
  CString sql = m_strSQL;
  Open(type, sql, options, params);
}

namespace {

// How many rows a forward move reads at once, and how long rows read ahead stay current for
// changes made by other connections (changes made through this one end them at once).
constexpr size_t kReadAhead = 40;
constexpr auto kReadAheadLife = std::chrono::milliseconds(100);

}  // namespace

// Reads the current row: from the rows read ahead while they are current, else from the file,
// together with the rows that follow it.
void CDaoRecordset::ReadCurrent(bool fresh, bool ahead) {
  qvdao::RecordsetState& st = *m_pState;
  const long long key = st.keys[(size_t)st.cur];
  const auto now = std::chrono::steady_clock::now();
  bool found = false;
  st.row.clear();
  auto hit = st.ahead.find(key);
  // A row read ahead serves only while this connection has written nothing since and it is under
  // 100 ms old. It is moved out, so a second visit to the same row reads the file.
  if (!fresh && hit != st.ahead.end() && st.aheadStamp == st.Conn().WriteStamp() && now - st.aheadTime < kReadAheadLife) {
    st.row = std::move(hit->second);
    st.ahead.erase(hit);
    found = true;
  } else {
    st.ahead.clear();
    std::vector<Value> keys{Value::OfInt(key)};
    // Collects up to 39 of the rows that follow, leaving out known holes; a fresh read asks for
    // the one row only.
    for (size_t i = (size_t)st.cur + 1; ahead && !fresh && i < st.keys.size() && keys.size() < kReadAhead; ++i)
      if (!st.hole[i]) keys.push_back(Value::OfInt(st.keys[i]));
    const std::string* sql = &st.readSql;
    // The list is filled up to 40 by repeating the current key, so that one statement text serves
    // near the end too: with 5 rows left, 35 marks repeat the key. A key repeated inside IN still
    // yields its row once.
    if (keys.size() > 1) {
      while (keys.size() < kReadAhead) keys.push_back(Value::OfInt(key));
      if (st.aheadSql.empty()) {
        st.aheadSql = "SELECT rowid, " + st.selectFrom + " WHERE rowid IN (?";
        for (size_t i = 1; i < kReadAhead; ++i) st.aheadSql += ", ?";
        st.aheadSql += ")";
      }
      sql = &st.aheadSql;
    }
    sqlite3_stmt* stmt = st.Conn().Prepare(*sql, keys);
    // The read-ahead statement has the rowid in column 0, so its data starts at 1. Rows of an IN
    // come in no promised order, and the rowid tells which one is current.
    const int first = sql == &st.readSql ? 0 : 1;
    while (st.Conn().Step(stmt)) {
      std::vector<Value> row;
      for (size_t i = 0; i < st.cols.size(); ++i) row.push_back(qvdao::Connection::Column(stmt, (int)i + first));
      long long rowid = first ? qvdao::Connection::Column(stmt, 0).i : key;
      if (rowid == key) {
        st.row = std::move(row);
        found = true;
      } else {
        st.ahead.emplace(rowid, std::move(row));
      }
    }
    st.Conn().Done(stmt);
    st.aheadStamp = st.Conn().WriteStamp();
    // now was taken before the query, so the time spent reading counts against the rows' life.
    st.aheadTime = now;
  }
  // The row was deleted since the keyset was read. The bound members keep their former values, and
  // only the hole mark tells the caller.
  if (!found) {
    st.hole[(size_t)st.cur] = 1;
    ++st.holes;
    return;
  }
  if (m_nFields > 0) {
    CDaoFieldExchange fx(CDaoFieldExchange::Fixup, this);
    DoFieldExchange(&fx);
  }
}

// Makes the first row that still exists from index on (moving by step) current.
bool CDaoRecordset::Land(long index, int step, bool ahead) {
  qvdao::RecordsetState& st = *m_pState;
  const long n = (long)st.keys.size();
  while (index >= 0 && index < n) {
    st.reached = std::max(st.reached, index + 1);
    if (!st.hole[(size_t)index]) {
      st.cur = index;
      st.bof = st.eof = false;
      ReadCurrent(false, ahead);
      // ReadCurrent may itself find the row gone and mark it, so the mark is tested again and the
      // search goes on: with row 2 of 0 to 4 missing, landing on 2 with step 1 ends on 3.
      if (!st.hole[(size_t)index]) return true;
    }
    index += step;
  }
  // The search ran off an end, and the side it left by decides the flag. Only an empty keyset sets
  // both; one made up of holes sets just one.
  st.cur = -1;
  if (index < 0) {
    st.bof = true;
    st.eof = n == 0;
  } else {
    st.eof = true;
    st.bof = n == 0;
  }
  return false;
}

BOOL CDaoRecordset::IsEOF() const { return m_pState ? m_pState->eof : TRUE; }
BOOL CDaoRecordset::IsBOF() const { return m_pState ? m_pState->bof : TRUE; }

void CDaoRecordset::MoveFirst() {
  RequireOpen();
  if (m_pState->keys.empty()) NoCurrentRecord();
  // A move drops an edit in progress. Resetting the mode is enough, as AddNew and Edit clear
  // pending when they begin.
  m_pState->editMode = dbEditNone;
  Land(0, 1);
}

void CDaoRecordset::MoveLast() {
  RequireOpen();
  if (m_pState->keys.empty()) NoCurrentRecord();
  m_pState->editMode = dbEditNone;
  // Everything counts as reached from here on, even when the rows at the end turn out to be gone,
  // so GetRecordCount is complete.
  m_pState->reached = (long)m_pState->keys.size();
  Land((long)m_pState->keys.size() - 1, -1);
}

void CDaoRecordset::MoveNext() {
  RequireOpen();
  if (m_pState->eof) NoCurrentRecord();
  m_pState->editMode = dbEditNone;
  Land(m_pState->bof ? 0 : m_pState->cur + 1, 1, true);
}

void CDaoRecordset::MovePrev() {
  RequireOpen();
  if (m_pState->bof) NoCurrentRecord();
  m_pState->editMode = dbEditNone;
  Land(m_pState->eof ? (long)m_pState->keys.size() - 1 : m_pState->cur - 1, -1);
}

void CDaoRecordset::Move(long lRows) {
  RequireOpen();
  if (m_pState->keys.empty()) NoCurrentRecord();
  // Move(0) stays on the row and reads it again from the file, passing over the rows read ahead;
  // edit mode is left as it is.
  if (lRows == 0) {
    RequireCurrent();
    ReadCurrent(true);
    return;
  }
  // The ends count as the positions just outside the keys, so with 10 rows Move(-1) from the end
  // lands on index 9. Holes are counted in the distance; Land steps past one in the direction of
  // the move.
  long from = m_pState->bof ? -1 : m_pState->eof ? (long)m_pState->keys.size() : m_pState->cur;
  m_pState->editMode = dbEditNone;
  Land(from + lRows, lRows > 0 ? 1 : -1);
}

long CDaoRecordset::GetRecordCount() const {
  RequireOpen();
  const qvdao::RecordsetState& st = *m_pState;
  // The count grows as rows are visited: with 100 existing rows it is 1 after Open and 100 after
  // MoveLast. The cap at keys.size() keeps a row that was added and later reached from counting
  // twice.
  long n = std::min<long>(st.reached + st.added, (long)st.keys.size());
  return std::max<long>(0, n - st.holes);
}

void CDaoRecordset::SetAbsolutePosition(long lPosition) {
  RequireOpen();
  if (lPosition < 0 || lPosition >= (long)m_pState->keys.size())
    AfxThrowDaoException(AFX_DAO_ERROR_INVALID_ARGUMENT, "Invalid argument.");
  m_pState->editMode = dbEditNone;
  // A position on a hole lands on the next row that exists, or at the end when none follows.
  Land(lPosition, 1);
}

long CDaoRecordset::GetAbsolutePosition() const {
  RequireOpen();
  return (m_pState->bof || m_pState->eof) ? -1 : m_pState->cur;
}

BOOL CDaoRecordset::FindFirst(LPCSTR lpszFilter) { return Find(lpszFilter, 0); }
BOOL CDaoRecordset::FindNext(LPCSTR lpszFilter) { return Find(lpszFilter, 1); }
BOOL CDaoRecordset::FindLast(LPCSTR lpszFilter) { return Find(lpszFilter, 2); }
BOOL CDaoRecordset::FindPrev(LPCSTR lpszFilter) { return Find(lpszFilter, 3); }

// Asks the engine for every row of the table that meets the filter and picks, among those in this
// keyset, the position the direction calls for. With matches at 2, 6 and 9 and the cursor on 4,
// FindFirst gives 2, FindNext 6, FindLast 9 and FindPrev 2. Without a match the cursor stays.
BOOL CDaoRecordset::Find(LPCSTR lpszFilter, int direction) {
  RequireOpen();
  qvdao::RecordsetState& st = *m_pState;
  std::string filter(lpszFilter ? lpszFilter : "");
  if (filter.find_first_not_of(" \t\r\n") == std::string::npos)
    AfxThrowDaoException(AFX_DAO_ERROR_INVALID_ARGUMENT, "Invalid argument.");
  qvdao::Sql sql = qvdao::Translate("SELECT rowid FROM " + Bracket(st.table) + " WHERE (" + filter + ")", {});
  if (!st.posBuilt) {
    st.posOf.reserve(st.keys.size());
    for (size_t i = 0; i < st.keys.size(); ++i) st.posOf.emplace(st.keys[i], (long)i);
    st.posBuilt = true;
  }
  const long n = (long)st.keys.size();
  long from = st.bof ? -1 : st.eof ? n : st.cur;
  long best = -1;
  sqlite3_stmt* stmt = st.Conn().Prepare(sql.text, sql.params);
  while (st.Conn().Step(stmt)) {
    auto it = st.posOf.find(qvdao::Connection::ColumnInt(stmt, 0));
    // Rows of the table that are not in this result, and rows already known to be gone, do not
    // count as matches.
    if (it == st.posOf.end() || st.hole[(size_t)it->second]) continue;
    long p = it->second;
    switch (direction) {
      case 0: if (best < 0 || p < best) best = p; break;
      case 1: if (p > from && (best < 0 || p < best)) best = p; break;
      case 2: if (p > best) best = p; break;
      default: if (p < from && p > best) best = p; break;
    }
  }
  st.Conn().Done(stmt);
  if (best < 0) return FALSE;
  st.editMode = dbEditNone;
  // The row may vanish between the query and the read; Land then goes on to a later row or the
  // end, and the answer is FALSE although the cursor has moved.
  return Land(best, 1) && st.cur == best;
}

BOOL CDaoRecordset::CanUpdate() const { return m_pState && !m_pState->readOnly; }

short CDaoRecordset::GetEditMode() const { return m_pState ? (short)m_pState->editMode : (short)dbEditNone; }

// Starts a new record without moving the cursor: the bound members take their unset values, while
// the current row stays current, also after Update.
void CDaoRecordset::AddNew() {
  RequireOpen();
  if (m_pState->readOnly) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "Cannot update. Database or object is read-only.");
  m_pState->editMode = dbEditAdd;
  m_pState->pending.clear();
  if (m_nFields > 0) {
    CDaoFieldExchange fx(CDaoFieldExchange::SetPseudoNull, this);
    DoFieldExchange(&fx);
  }
}

void CDaoRecordset::Edit() {
  RequireCurrent();
  if (m_pState->readOnly) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "Cannot update. Database or object is read-only.");
  // Read afresh, because DfxStore compares the bound members with this row to tell what changed.
  ReadCurrent(true);
  if (m_pState->hole[(size_t)m_pState->cur]) RecordDeleted();
  m_pState->editMode = dbEditInProgress;
  m_pState->pending.clear();
}

void CDaoRecordset::CancelUpdate() {
  RequireOpen();
  qvdao::RecordsetState& st = *m_pState;
  st.editMode = dbEditNone;
  st.pending.clear();
  // Puts the row's values back into bound members that AddNew or the caller changed.
  if (!st.bof && !st.eof && !st.hole[(size_t)st.cur]) ReadCurrent(true);
}

// Gathers the values, writes one INSERT or UPDATE and leaves edit mode. If the statement throws,
// the mode and the pending values stay, so the caller can change them and call Update again, or
// CancelUpdate.
void CDaoRecordset::Update() {
  RequireOpen();
  qvdao::RecordsetState& st = *m_pState;
  if (st.editMode == dbEditNone)
    AfxThrowDaoException(AFX_DAO_ERROR_UPDATE_WITHOUT_EDIT, "Update or CancelUpdate without AddNew or Edit.");
  const bool adding = st.editMode == dbEditAdd;
  if (!adding && (st.bof || st.eof || st.hole[(size_t)st.cur])) RecordDeleted();
  st.store.clear();
  if (m_nFields > 0) {
    CDaoFieldExchange fx(CDaoFieldExchange::StoreField, this);
    DoFieldExchange(&fx);
  }
  // A value from SetFieldValue replaces the bound member's for the same column, so that the two do
  // not both name it in the statement.
  for (const auto& [col, v] : st.pending) {
    st.store.erase(std::remove_if(st.store.begin(), st.store.end(), [&](const auto& p) { return p.first == col; }),
                   st.store.end());
    st.store.emplace_back(col, v);
  }
  std::vector<Value> values;
  if (adding) {
    std::string names, marks;
    for (const auto& [col, v] : st.store) {
      names += (names.empty() ? "" : ", ") + Bracket(st.cols[(size_t)col].name);
      marks += marks.empty() ? "?" : ", ?";
      values.push_back(v);
    }
    // SQLite takes no empty column list, hence DEFAULT VALUES when nothing was set.
    std::string sql = names.empty() ? "INSERT INTO " + Bracket(st.table) + " DEFAULT VALUES"
                                    : "INSERT INTO " + Bracket(st.table) + " (" + names + ") VALUES (" + marks + ")";
    st.Conn().Run(sql, values);
    long long rowid = st.Conn().LastInsertRowid();
    const long before = (long)st.keys.size();
    st.keys.push_back(rowid);
    st.hole.push_back(0);
    if (st.posBuilt) st.posOf[rowid] = before;
    // When all keys were reached, the new one counts as reached too (100 becomes 101). Otherwise
    // added carries it, since the rows in between are still unvisited.
    if (st.reached >= before)
      st.reached = before + 1;
    else
      ++st.added;
    if (st.bof && st.eof) st.bof = false;  // no longer an empty result: the new row is after the end
  } else if (!st.store.empty()) {
    std::string sets;
    for (const auto& [col, v] : st.store) {
      sets += (sets.empty() ? "" : ", ") + Bracket(st.cols[(size_t)col].name) + " = ?";
      values.push_back(v);
    }
    values.push_back(Value::OfInt(st.keys[(size_t)st.cur]));
    st.Conn().Run("UPDATE " + Bracket(st.table) + " SET " + sets + " WHERE rowid = ?", values);
    // SQLite counts a matched row even when its values stay the same, so 0 means that the row is
    // gone.
    if (st.Conn().Changes() == 0) {
      st.hole[(size_t)st.cur] = 1;
      ++st.holes;
      st.editMode = dbEditNone;
      RecordDeleted();
    }
  }
  st.editMode = dbEditNone;
  st.pending.clear();
  if (!st.bof && !st.eof && !st.hole[(size_t)st.cur]) ReadCurrent(true);
}

void CDaoRecordset::Delete() {
  RequireCurrent();
  qvdao::RecordsetState& st = *m_pState;
  if (st.readOnly) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "Cannot update. Database or object is read-only.");
  st.editMode = dbEditNone;
  st.pending.clear();
  st.Conn().Run("DELETE FROM " + Bracket(st.table) + " WHERE rowid = ?", {Value::OfInt(st.keys[(size_t)st.cur])});
  // No change means the row was deleted elsewhere first. It becomes a hole either way, and cur
  // stays on it, so MoveNext goes on from there.
  bool gone = st.Conn().Changes() == 0;
  st.hole[(size_t)st.cur] = 1;
  ++st.holes;
  if (gone) RecordDeleted();
}

int CDaoRecordset::ColumnOf(LPCSTR lpszName) const {
  RequireOpen();
  std::string name = StripBrackets(lpszName);
  for (size_t i = 0; i < m_pState->cols.size(); ++i)
    if (AfxCompareNoCase(m_pState->cols[i].name.c_str(), name.c_str()) == 0) return (int)i;
  AfxThrowDaoException(AFX_DAO_ERROR_FIELD_NOT_FOUND, "Item not found in this collection.");
}

COleVariant CDaoRecordset::GetFieldValue(LPCSTR lpszName) { return GetFieldValue(ColumnOf(lpszName)); }

COleVariant CDaoRecordset::GetFieldValue(int nIndex) {
  RequireOpen();
  qvdao::RecordsetState& st = *m_pState;
  if (nIndex < 0 || nIndex >= (int)st.cols.size())
    AfxThrowDaoException(AFX_DAO_ERROR_FIELD_NOT_FOUND, "Item not found in this collection.");
  // Values set since AddNew or Edit come before the stored ones; a column not set is read from the
  // current row and so needs one.
  if (st.editMode != dbEditNone) {
    for (const auto& [col, v] : st.pending)
      if (col == nIndex) return ToVariant(v, st.cols[(size_t)col].kind);
  }
  RequireCurrent();
  return ToVariant(st.row[(size_t)nIndex], st.cols[(size_t)nIndex].kind);
}

void CDaoRecordset::SetFieldValue(LPCSTR lpszName, const COleVariant& varValue) {
  int col = ColumnOf(lpszName);
  qvdao::RecordsetState& st = *m_pState;
  if (st.editMode == dbEditNone)
    AfxThrowDaoException(AFX_DAO_ERROR_UPDATE_WITHOUT_EDIT, "Update or CancelUpdate without AddNew or Edit.");
  Value v = Normal(qvdao::FromVariant(varValue), st.cols[(size_t)col].kind);
  if (varValue.vt == VT_BSTR && varValue.bstrVal.IsEmpty()) v = Value();
  // Setting a column again replaces its value, so the last one counts.
  for (auto& p : st.pending) {
    if (p.first == col) {
      p.second = v;
      return;
    }
  }
  st.pending.emplace_back(col, v);
}

void CDaoRecordset::SetFieldValueNull(LPCSTR lpszName) {
  COleVariant n;
  n.SetNull();
  SetFieldValue(lpszName, n);
}

short CDaoRecordset::GetFieldCount() const { return m_pState ? (short)m_pState->cols.size() : 0; }

CString CDaoRecordset::GetFieldName(int nIndex) const {
  if (!m_pState || nIndex < 0 || nIndex >= (int)m_pState->cols.size()) return CString();
  return CString(m_pState->cols[(size_t)nIndex].name);
}

// Binding by name once lets the later passes work by field number; an unknown name throws, which
// makes Open fail.
int CDaoRecordset::DfxBind(LPCSTR lpszName) {
  int col = ColumnOf(lpszName);
  m_pState->fieldCol.push_back(col);
  return col;
}

// The reference points into the current row and is good until the next read. The Null is static so
// that it can be returned by reference when there is no row or no such field.
const Value& CDaoRecordset::DfxValue(int nField) const {
  static const Value kNull;
  const qvdao::RecordsetState& st = *m_pState;
  if (nField < 0 || nField >= (int)st.fieldCol.size() || st.row.empty()) return kNull;
  return st.row[(size_t)st.fieldCol[(size_t)nField]];
}

void CDaoRecordset::DfxStore(int nField, const Value& value) {
  qvdao::RecordsetState& st = *m_pState;
  if (nField < 0 || nField >= (int)st.fieldCol.size()) return;
  int col = st.fieldCol[(size_t)nField];
  ColumnKind kind = st.cols[(size_t)col].kind;
  Value v = Normal(value, kind);
  if (st.editMode == dbEditInProgress) {
    // The field cache: only what changed since the row was read is written.
    Value old = st.row.empty() ? Value() : Normal(st.row[(size_t)col], kind);
    if (old == v) return;
    // A Null number reads into its member as 0, so a 0 here is taken as untouched and the column
    // stays Null. A 0 given to SetFieldValue does not pass through here and is written.
    if (old.kind == Value::Null && v.kind == Value::Int && v.i == 0) return;
  }
  st.store.emplace_back(col, v);
}

BOOL CDaoRecordset::DfxAdding() const { return m_pState && m_pState->editMode == dbEditAdd; }
