#include "dao/JetSql.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/String.h"
#include "core/Time.h"
#include "dao/DaoDefs.h"
#include "dao/DaoException.h"

namespace qvdao {

namespace {

[[noreturn]] void SyntaxError(const std::string& jet) {
  CString text;
  text.Format("Syntax error in query expression '%s'.", jet.c_str());
  AfxThrowDaoException(AFX_DAO_ERROR_SYNTAX, text);
}

bool IsIdentStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsIdentChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

bool Is(const Token& t, const char* word) {
  return t.type == Token::Ident && AfxCompareNoCase(t.text.c_str(), word) == 0;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// A pattern with only "*" and "?" becomes the engine's own LIKE pattern; any other pattern keeps
// the Jet form and goes to the connection's Jet matcher (LIKE with an ESCAPE argument).
bool IsJetPattern(const Value& pattern) {
  return pattern.kind == Value::Text && pattern.s.find_first_of("%_#[") != std::string::npos;
}

Value SqlPattern(const Value& pattern) {
  if (pattern.kind != Value::Text || IsJetPattern(pattern)) return pattern;
  std::string p = pattern.s;
  for (char& c : p) {
    if (c == '*') c = '%';
    else if (c == '?') c = '_';
  }
  return Value::OfText(p);
}

void AddPattern(Sql& out, const Value& pattern) {
  out.text += IsJetPattern(pattern) ? "? ESCAPE 'jet'" : "?";
  out.params.push_back(SqlPattern(pattern));
}

bool IsOp(const std::vector<Token>& t, size_t i, const char* op) {
  return i < t.size() && t[i].type == Token::Op && t[i].text == op;
}

// Whether the term starting at token i stands where only AND, OR and grouping surround it: there
// a row the term finds NULL (a NULL text) is left out just as one it finds false.
bool JoinedPlainly(const std::vector<Token>& t, size_t i) {
  return i > 0 && (Is(t[i - 1], "WHERE") || Is(t[i - 1], "AND") || Is(t[i - 1], "OR") || IsOp(t, i - 1, "("));
}

// Whether what follows a term (from token i on) joins it only by AND or OR, or ends it.
bool EndsPlainly(const std::vector<Token>& t, size_t i) {
  return i >= t.size() || Is(t[i], "AND") || Is(t[i], "OR") || Is(t[i], "ORDER") || IsOp(t, i, ")");
}

// The column tokens of the tail (from first on) whose "column LIKE pattern" the folded index
// answers, with the index's number for each.
std::vector<std::pair<size_t, int>> FoldedTerms(const std::vector<Token>& t, size_t first, const std::string& table,
                                                const FoldedColumns& folded) {
  std::vector<std::pair<size_t, int>> terms;
  for (size_t i = first; i < t.size(); ++i)
    if (Is(t[i], "SELECT")) return terms;  // a subquery's columns are not the table's
  // Per bracket: whether it stands where a plain term may, inside brackets that do too.
  std::vector<char> plainAt(t.size(), 0);
  std::vector<size_t> open;
  for (size_t i = first; i < t.size(); ++i) {
    if (IsOp(t, i, "(")) open.push_back(i);
    if (!IsOp(t, i, ")") || open.empty()) continue;
    const size_t o = open.back();
    open.pop_back();
    plainAt[o] = JoinedPlainly(t, o) && EndsPlainly(t, i + 1);
  }
  std::vector<bool> plain;
  for (size_t i = first; i < t.size(); ++i) {
    if (IsOp(t, i, "(")) {
      plain.push_back(plainAt[i] && (plain.empty() || plain.back()));
      continue;
    }
    if (IsOp(t, i, ")")) {
      if (!plain.empty()) plain.pop_back();
      continue;
    }
    if ((t[i].type != Token::Ident && t[i].type != Token::Bracket) || i + 2 >= t.size() || !Is(t[i + 1], "LIKE"))
      continue;
    if (t[i + 2].type != Token::String && t[i + 2].type != Token::Param) continue;
    if (!JoinedPlainly(t, i) || (!plain.empty() && !plain.back())) continue;
    if (!EndsPlainly(t, i + 3)) continue;
    const int column = folded(table, t[i].text);
    if (column >= 0) terms.emplace_back(i, column);
  }
  return terms;
}

struct Renderer {
  const std::vector<Value>& caller;
  size_t next = 0;
  bool inlineLiterals = false;
  const std::string& jet;
  bool afterLike = false;
  std::vector<size_t>* slots = nullptr;

  void Add(Sql& out, const Token& t) {
    if (!out.text.empty()) out.text += ' ';
    bool like = afterLike;
    afterLike = Is(t, "LIKE");
    if (like && !inlineLiterals && (t.type == Token::String || t.type == Token::Param)) {
      if (t.type == Token::Param) {
        if (next >= caller.size()) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "Too few parameters.");
        // A pattern's value is rewritten into the text: it cannot be bound again later.
        if (slots) AfxThrowDaoException(AFX_DAO_ERROR_UNSUPPORTED, "Operation is not supported for this type of object.");
        AddPattern(out, caller[next++]);
      } else {
        AddPattern(out, Value::OfText(t.text));
      }
      return;
    }
    switch (t.type) {
      case Token::Ident:
        if (Is(t, "TRUE"))
          out.text += "-1";
        else if (Is(t, "FALSE"))
          out.text += "0";
        else if (Is(t, "MOD"))
          out.text += "%";
        else
          out.text += t.text;
        break;
      case Token::Bracket: out.text += "[" + t.text + "]"; break;
      case Token::Number: out.text += t.text; break;
      case Token::String:
        if (inlineLiterals) {
          out.text += Quote(t.text);
        } else {
          out.text += '?';
          out.params.push_back(Value::OfText(t.text));
        }
        break;
      case Token::Date:
        out.text += '?';
        out.params.push_back(Value::OfReal(t.date));
        break;
      case Token::Param:
        if (next >= caller.size()) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "Too few parameters.");
        out.text += '?';
        if (slots) slots->push_back(out.params.size());
        out.params.push_back(caller[next++]);
        break;
      case Token::Op:
        out.text += t.text == "&" ? "||" : t.text;
        break;
    }
  }
};

// Drops one trailing ";"; any other ";" ends the statement early, which is refused.
void CheckSemicolons(std::vector<Token>& tokens, const std::string& jet) {
  if (!tokens.empty() && tokens.back().type == Token::Op && tokens.back().text == ";") tokens.pop_back();
  for (const Token& t : tokens)
    if (t.type == Token::Op && t.text == ";") AfxThrowDaoException(AFX_DAO_ERROR_SYNTAX, "Characters found after end of SQL statement.");
  if (tokens.empty()) SyntaxError(jet);
}

// Position of "TOP n" after the SELECT [DISTINCT] at t[select]; npos when absent.
size_t FindTop(const std::vector<Token>& t, size_t select = 0) {
  if (select >= t.size() || !Is(t[select], "SELECT")) return std::string::npos;
  size_t i = select + 1;
  if (i < t.size() && (Is(t[i], "DISTINCT") || Is(t[i], "DISTINCTROW") || Is(t[i], "ALL"))) ++i;
  if (i + 1 < t.size() && Is(t[i], "TOP") && t[i + 1].type == Token::Number) return i;
  return std::string::npos;
}

long long TopCount(const std::vector<Token>& t, size_t top, const std::string& jet) {
  if (top + 2 < t.size() && Is(t[top + 2], "PERCENT"))
    AfxThrowDaoException(AFX_DAO_ERROR_UNSUPPORTED, "TOP n PERCENT is not supported.");
  const std::string& n = t[top + 1].text;
  if (n.find_first_not_of("0123456789") != std::string::npos) SyntaxError(jet);
  return std::atoll(n.c_str());
}

// The place of the ")" that closes the "(" at t[open]; t.size() when it is not closed.
size_t ClosingParen(const std::vector<Token>& t, size_t open) {
  int depth = 0;
  for (size_t i = open; i < t.size(); ++i) {
    if (IsOp(t, i, "(")) ++depth;
    else if (IsOp(t, i, ")") && --depth == 0) return i;
  }
  return t.size();
}

// "TOP n" of the statement's SELECT (from 0) and of every "(SELECT TOP n ...)" from first on:
// its two tokens are left out and " LIMIT n" is written at the end of its own query.
struct Tops {
  std::vector<size_t> at;
  std::vector<std::pair<size_t, long long>> limits;  // before which token, how many

  Tops(const std::vector<Token>& t, const std::string& jet, size_t first) {
    for (size_t i = first; i < t.size(); ++i) {
      if (i != 0 && !(Is(t[i], "SELECT") && IsOp(t, i - 1, "("))) continue;
      const size_t top = FindTop(t, i);
      if (top == std::string::npos) continue;
      at.push_back(top);
      limits.emplace_back(i == 0 ? t.size() : ClosingParen(t, i - 1), TopCount(t, top, jet));
    }
  }
  // Writes the limits that end before token i; TRUE when token i is a TOP, left out with its count.
  bool Before(size_t i, std::string& text) const {
    for (const auto& [end, n] : limits)
      if (end == i) text += " LIMIT " + std::to_string(n);
    return std::find(at.begin(), at.end(), i) != at.end();
  }
};

bool IsTextType(const Token& t) {
  for (const char* type : {"TEXT", "CHAR", "VARCHAR", "CHARACTER", "MEMO", "LONGTEXT", "STRING"})
    if (Is(t, type)) return true;
  return false;
}

// In a table definition, the places after which a text column's type needs "COLLATE NOCASE":
// the engine compares text without regard to case everywhere, so a column that names no order
// of its own gets ours. A column is a name and its type, at the start of the definition list or
// after one of its commas (or after ALTER TABLE's ADD [COLUMN]); a size in brackets stays with
// the type.
std::vector<bool> TextColumnsWithoutOrder(const std::vector<Token>& t) {
  std::vector<bool> after(t.size(), false);
  if (t.size() < 2 || !Is(t[1], "TABLE") || !(Is(t[0], "CREATE") || Is(t[0], "ALTER"))) return after;
  auto op = [&](size_t i, const char* text) { return i < t.size() && t[i].type == Token::Op && t[i].text == text; };
  std::vector<size_t> names;
  int depth = 0;
  for (size_t i = 2; i < t.size(); ++i) {
    if (Is(t[0], "CREATE")) {
      if (op(i, "(") && ++depth == 1) names.push_back(i + 1);
      if (op(i, ")")) --depth;
      if (op(i, ",") && depth == 1) names.push_back(i + 1);
    } else if (Is(t[i], "ADD")) {
      names.push_back(i + 1 < t.size() && Is(t[i + 1], "COLUMN") ? i + 2 : i + 1);
      break;
    }
  }
  for (size_t name : names) {
    size_t type = name + 1;
    if (type >= t.size() || (t[name].type != Token::Ident && t[name].type != Token::Bracket) || !IsTextType(t[type]))
      continue;
    size_t end = type;
    if (op(end + 1, "(") && end + 3 < t.size() && t[end + 2].type == Token::Number && op(end + 3, ")")) end += 3;
    // The rest of this column's definition: up to a "," or ")" outside brackets.
    bool named = false;
    int inner = 0;
    for (size_t j = end + 1; j < t.size(); ++j) {
      if (op(j, "(")) ++inner;
      if (op(j, ")") && inner-- == 0) break;
      if (op(j, ",") && inner == 0) break;
      if (Is(t[j], "COLLATE")) named = true;
    }
    if (!named) after[end] = true;
  }
  return after;
}

}  // namespace

std::vector<Token> Tokenize(const std::string& jet) {
  std::vector<Token> out;
  const size_t n = jet.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = (unsigned char)jet[i];
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    Token t;
    if (IsIdentStart(c)) {
      size_t b = i;
      while (i < n && IsIdentChar((unsigned char)jet[i])) ++i;
      t.type = Token::Ident;
      t.text = jet.substr(b, i - b);
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit((unsigned char)jet[i + 1]))) {
      size_t b = i;
      while (i < n && std::isdigit((unsigned char)jet[i])) ++i;
      if (i < n && jet[i] == '.') {
        ++i;
        while (i < n && std::isdigit((unsigned char)jet[i])) ++i;
      }
      if (i < n && (jet[i] == 'e' || jet[i] == 'E')) {
        size_t e = i + 1;
        if (e < n && (jet[e] == '+' || jet[e] == '-')) ++e;
        if (e < n && std::isdigit((unsigned char)jet[e])) {
          i = e;
          while (i < n && std::isdigit((unsigned char)jet[i])) ++i;
        }
      }
      if (i < n && IsIdentChar((unsigned char)jet[i])) SyntaxError(jet);
      t.type = Token::Number;
      t.text = jet.substr(b, i - b);
    } else if (c == '[') {
      size_t e = jet.find(']', i + 1);
      if (e == std::string::npos || e == i + 1) SyntaxError(jet);
      t.type = Token::Bracket;
      t.text = jet.substr(i + 1, e - i - 1);
      if (t.text.find_first_of("[\"`") != std::string::npos) SyntaxError(jet);
      i = e + 1;
    } else if (c == '\'' || c == '"') {
      // A literal; the quote character doubled stands for itself.
      std::string value;
      size_t j = i + 1;
      bool closed = false;
      while (j < n) {
        if ((unsigned char)jet[j] == c) {
          if (j + 1 < n && (unsigned char)jet[j + 1] == c) {
            value += (char)c;
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        value += jet[j++];
      }
      if (!closed) SyntaxError(jet);
      t.type = Token::String;
      t.text = value;
      i = j;
    } else if (c == '#') {
      size_t e = jet.find('#', i + 1);
      if (e == std::string::npos) SyntaxError(jet);
      COleDateTime d;
      if (!d.ParseDateTime(jet.substr(i + 1, e - i - 1).c_str())) SyntaxError(jet);
      t.type = Token::Date;
      t.date = d.m_dt;
      i = e + 1;
    } else if (c == '?') {
      t.type = Token::Param;
      t.text = "?";
      ++i;
    } else {
      static const char* const kTwo[] = {"<>", "<=", ">=", "!=", "||"};
      t.type = Token::Op;
      for (const char* op : kTwo) {
        if (jet.compare(i, 2, op) == 0) {
          t.text = op;
          break;
        }
      }
      if (t.text.empty()) {
        if (std::string("=<>(),*+-/&;.").find((char)c) == std::string::npos) SyntaxError(jet);
        t.text = std::string(1, (char)c);
      }
      i += t.text.size();
    }
    out.push_back(std::move(t));
  }
  return out;
}

std::string FirstWord(const std::string& jet) {
  size_t i = 0;
  while (i < jet.size() && (std::isspace((unsigned char)jet[i]) || jet[i] == '(')) ++i;
  size_t b = i;
  while (i < jet.size() && std::isalpha((unsigned char)jet[i])) ++i;
  CString w(jet.substr(b, i - b));
  w.MakeUpper();
  return w.str();
}

Sql Translate(const std::string& jet, const std::vector<Value>& callerParams, std::vector<size_t>* callerSlots) {
  std::vector<Token> t = Tokenize(jet);
  CheckSemicolons(t, jet);
  Renderer r{callerParams, 0, false, jet};
  r.slots = callerSlots;
  r.inlineLiterals = Is(t[0], "CREATE") || Is(t[0], "ALTER") || Is(t[0], "DROP");
  const Tops tops(t, jet, 0);
  std::vector<bool> collate = TextColumnsWithoutOrder(t);
  Sql out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (tops.Before(i, out.text)) {
      ++i;
      continue;
    }
    r.Add(out, t[i]);
    if (collate[i]) out.text += " COLLATE NOCASE";
  }
  tops.Before(t.size(), out.text);
  if (r.next != callerParams.size()) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "Too many parameters.");
  return out;
}

bool ParseSelect(const std::string& jet, const std::vector<Value>& callerParams, SelectQuery& out,
                 const FoldedColumns* folded) {
  std::vector<Token> t = Tokenize(jet);
  CheckSemicolons(t, jet);
  if (!Is(t[0], "SELECT")) return false;
  size_t i = 1;
  if (i < t.size() && Is(t[i], "ALL")) ++i;
  if (i < t.size() && (Is(t[i], "DISTINCT") || Is(t[i], "DISTINCTROW"))) return false;
  size_t top = FindTop(t);
  if (top != std::string::npos) {
    out.limit = TopCount(t, top, jet);
    i = top + 2;
  }
  // The column list: "*" or plain names.
  if (i < t.size() && t[i].type == Token::Op && t[i].text == "*") {
    ++i;
  } else {
    while (true) {
      if (i >= t.size() || (t[i].type != Token::Ident && t[i].type != Token::Bracket) || Is(t[i], "FROM"))
        return false;
      out.columns.push_back(t[i].text);
      ++i;
      if (i < t.size() && t[i].type == Token::Op && t[i].text == ",") {
        ++i;
        continue;
      }
      break;
    }
  }
  if (i >= t.size() || !Is(t[i], "FROM")) SyntaxError(jet);
  ++i;
  if (i >= t.size() || (t[i].type != Token::Ident && t[i].type != Token::Bracket)) SyntaxError(jet);
  out.table = t[i].text;
  ++i;
  if (i < t.size()) {
    const Token& after = t[i];
    if (after.type == Token::Op && (after.text == "," || after.text == "."))
      return false;
    if (Is(after, "JOIN") || Is(after, "INNER") || Is(after, "LEFT") || Is(after, "RIGHT") || Is(after, "AS") ||
        Is(after, "UNION") || Is(after, "GROUP") || Is(after, "HAVING"))
      return false;
    if (!Is(after, "WHERE") && !Is(after, "ORDER")) {
      if (after.type == Token::Ident) return false;  // an alias
      SyntaxError(jet);
    }
  }
  Renderer r{callerParams, 0, false, jet};
  std::vector<std::pair<size_t, int>> terms;
  if (folded && *folded) terms = FoldedTerms(t, i, out.table, *folded);
  size_t term = 0;
  int depth = 0;
  const Tops tops(t, jet, i);
  for (; i < t.size(); ++i) {
    if (tops.Before(i, out.tail.text)) {
      ++i;
      continue;
    }
    if (Is(t[i], "GROUP") || Is(t[i], "HAVING") || Is(t[i], "UNION")) return false;
    if (t[i].type == Token::Op && t[i].text == "(") ++depth;
    if (t[i].type == Token::Op && t[i].text == ")") --depth;
    if (depth == 0 && Is(t[i], "ORDER")) out.ordered = true;
    if (term < terms.size() && terms[term].first == i) {
      Value pattern;
      if (t[i + 2].type == Token::Param) {
        if (r.next >= callerParams.size()) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "Too few parameters.");
        pattern = callerParams[r.next++];
      } else {
        pattern = Value::OfText(t[i + 2].text);
      }
      out.tail.text += " rowid IN (SELECT hit FROM qv_folded(" + std::to_string(terms[term].second) + ", ?, ?))";
      out.tail.params.push_back(SqlPattern(pattern));
      out.tail.params.push_back(Value::OfText(IsJetPattern(pattern) ? "jet" : ""));
      ++term;
      i += 2;
      continue;
    }
    r.Add(out.tail, t[i]);
  }
  tops.Before(t.size(), out.tail.text);
  if (r.next != callerParams.size()) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "Too many parameters.");
  return true;
}

}  // namespace qvdao
