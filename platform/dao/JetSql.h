// The engine's SQL dialect as the program writes it, turned into SQLite statements: literals in
// apostrophes or double quotes become bound values, "?" marks a value the caller binds, TRUE and
// FALSE are -1 and 0, "&" joins texts, "TOP n" becomes a LIMIT (also in a subquery). LIKE keeps
// the engine's own patterns ("*", "?", "#", "[...]"): plain ones become SQLite patterns, the
// others go to the connection's own matcher. A text column defined without an order of its own
// is given NOCASE, the connection's order without regard to case. Used only inside platform/dao.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dao/DaoEngine.h"

namespace qvdao {

struct Token {
  enum Type { Ident, Bracket, String, Number, Param, Date, Op };
  Type type = Op;
  std::string text;
  double date = 0;
};

// Splits a statement into tokens; throws CDaoException on a malformed one.
std::vector<Token> Tokenize(const std::string& jet);

struct Sql {
  std::string text;
  std::vector<Value> params;
};

// A whole statement. In definitions (CREATE, ALTER, DROP) literals are written into the text,
// quoted; elsewhere they are bound. With callerSlots, the place in the result's params of each
// caller value, in order, so that a kept statement can take new values (a "?" after LIKE is then
// refused, since its value is rewritten into the text).
Sql Translate(const std::string& jet, const std::vector<Value>& callerParams, std::vector<size_t>* callerSlots = nullptr);

// A SELECT over one table, as a dynaset reads it: the table, the columns named (empty for "*"),
// and what follows the table (WHERE, ORDER BY) with its values, and a row limit (-1 for none).
struct SelectQuery {
  std::string table;
  std::vector<std::string> columns;
  Sql tail;
  long long limit = -1;
  bool ordered = false;  // the statement has its own ORDER BY
};
// The number a connection gives a column of a table whose folded text it keeps (FoldedIndex),
// or -1.
using FoldedColumns = std::function<int(const std::string& table, const std::string& column)>;
// FALSE when the statement is not a plain SELECT over one table. With folded, a "column LIKE
// pattern" on a column of the index that decides the WHERE on its own (joined only by AND and
// OR, never negated or compared) is asked of the index: "rowid IN (SELECT hit FROM qv_folded(n,
// pattern, escape))".
bool ParseSelect(const std::string& jet, const std::vector<Value>& callerParams, SelectQuery& out,
                 const FoldedColumns* folded = nullptr);

// The first word of a statement, in capitals ("SELECT", "UPDATE", ...).
std::string FirstWord(const std::string& jet);

}  // namespace qvdao
