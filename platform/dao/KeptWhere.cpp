// A WHERE over only the kept columns of a folded index and its folded LIKE terms, decided here:
// the engine would step its statement machine once for every row a common word finds (a sixth of
// a large catalogue), while this takes the rows the terms find and decides each with a few
// comparisons. It reads only the text the dialect's translation writes for the kept table:
// parentheses, NOT, AND, OR, comparisons of a kept column or a whole number with another, and the
// folded terms. Anything else (a string, a parameter, IS, IN, BETWEEN, a column of text affinity)
// is left to the engine, which answers the same statement as the table would.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/String.h"
#include "dao/DaoEngine.h"
#include "dao/DaoException.h"
#include "dao/FoldedIndex.h"
#include "dao/LikePattern.h"

namespace qvdao {
namespace {

// SQL's three truth values.
enum Truth : unsigned char { kFalse, kTrue, kNull };

struct Node {
  // Bare: a column or number standing for its truth (not zero).
  enum Kind { Or, And, Not, Compare, Bare, Term } kind;
  enum Op { Eq, Ne, Lt, Le, Gt, Ge };
  std::vector<std::unique_ptr<Node>> parts;  // Or, And: two or more; Not: one
  Op op = Eq;                                // Compare
  // Compare's two sides, Bare's one: a kept column (column >= 0) or a number.
  struct Side {
    int column = -1;
    long long number = 0;
  } left, right;
  size_t term = 0;  // Term: its place among the statement's folded terms
};

// An affinity of text makes the engine compare a number as text: only the others are decided here.
bool TextAffinity(std::string type) {
  for (char& c : type) c = (char)std::toupper((unsigned char)c);
  if (type.find("INT") != std::string::npos) return false;
  return type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
         type.find("TEXT") != std::string::npos;
}

class Reader {
 public:
  Reader(std::string_view text, const FoldedIndex& index, size_t indexNumber)
      : m_text(text), m_index(index), m_indexNumber(indexNumber) {}

  // The tree of "where <expression>", or null when the text holds anything this does not decide.
  std::unique_ptr<Node> Read() {
    if (!Word("WHERE")) return nullptr;
    std::unique_ptr<Node> root = Expression();
    Blanks();
    return root && m_at == m_text.size() ? std::move(root) : nullptr;
  }
  // The folded terms' numbers (index * 64 + column), in the order of their parameters.
  const std::vector<int>& Terms() const { return m_terms; }

 private:
  void Blanks() {
    while (m_at < m_text.size() && m_text[m_at] == ' ') ++m_at;
  }
  static bool WordChar(char c) { return std::isalnum((unsigned char)c) || c == '_'; }
  // A keyword, whole and in any case.
  bool Word(const char* word) {
    Blanks();
    const size_t n = std::strlen(word);
    if (m_text.size() - m_at < n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::toupper((unsigned char)m_text[m_at + i]) != word[i]) return false;
    if (m_at + n < m_text.size() && WordChar(m_text[m_at + n])) return false;
    m_at += n;
    return true;
  }
  bool Exactly(std::string_view s) {
    Blanks();
    if (m_text.substr(m_at, s.size()) != s) return false;
    m_at += s.size();
    return true;
  }

  std::unique_ptr<Node> Expression() { return Joined(Node::Or, "OR", &Reader::Conjunction); }
  std::unique_ptr<Node> Conjunction() { return Joined(Node::And, "AND", &Reader::Negation); }
  std::unique_ptr<Node> Joined(Node::Kind kind, const char* word, std::unique_ptr<Node> (Reader::*part)()) {
    std::unique_ptr<Node> first = (this->*part)();
    if (!first) return nullptr;
    if (!Word(word)) return first;
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->parts.push_back(std::move(first));
    do {
      std::unique_ptr<Node> next = (this->*part)();
      if (!next) return nullptr;
      node->parts.push_back(std::move(next));
    } while (Word(word));
    return node;
  }
  // NOT binds less tightly than a comparison: "NOT a = 1" is "NOT (a = 1)".
  std::unique_ptr<Node> Negation() {
    if (!Word("NOT")) return Comparison();
    std::unique_ptr<Node> inner = Negation();
    if (!inner) return nullptr;
    auto node = std::make_unique<Node>();
    node->kind = Node::Not;
    node->parts.push_back(std::move(inner));
    return node;
  }
  std::unique_ptr<Node> Comparison() {
    Blanks();
    if (Exactly("rowid IN (SELECT hit FROM qv_folded(")) {
      const size_t start = m_at;
      while (m_at < m_text.size() && std::isdigit((unsigned char)m_text[m_at])) ++m_at;
      if (m_at == start || m_at - start > 9) return nullptr;
      const int number = std::atoi(std::string(m_text.substr(start, m_at - start)).c_str());
      if ((size_t)number / 64 != m_indexNumber || !Exactly(", ?, ?))")) return nullptr;
      auto node = std::make_unique<Node>();
      node->kind = Node::Term;
      node->term = m_terms.size();
      m_terms.push_back(number);
      return node;
    }
    if (Exactly("(")) {
      std::unique_ptr<Node> inner = Expression();
      if (!inner || !Exactly(")")) return nullptr;
      return inner;
    }
    auto node = std::make_unique<Node>();
    if (!Operand(node->left)) return nullptr;
    Blanks();
    // The two-character operators first.
    const std::pair<const char*, Node::Op> ops[] = {{"<>", Node::Ne}, {"<=", Node::Le}, {">=", Node::Ge},
                                                    {"=", Node::Eq},  {"<", Node::Lt},  {">", Node::Gt}};
    for (const auto& [text, op] : ops) {
      if (!Exactly(text)) continue;
      node->kind = Node::Compare;
      node->op = op;
      if (!Operand(node->right)) return nullptr;
      // "a = b = c" and the like are left to the engine.
      Blanks();
      if (m_at < m_text.size() && std::strchr("<>=!", m_text[m_at])) return nullptr;
      return node;
    }
    node->kind = Node::Bare;
    return node;
  }
  // A kept column (by its name or in brackets) or a whole number, with a sign of its own.
  bool Operand(Node::Side& side) {
    Blanks();
    const bool negative = Exactly("-");
    Blanks();
    const size_t start = m_at;
    if (m_at < m_text.size() && std::isdigit((unsigned char)m_text[m_at])) {
      while (m_at < m_text.size() && std::isdigit((unsigned char)m_text[m_at])) ++m_at;
      if (m_at < m_text.size() && (WordChar(m_text[m_at]) || m_text[m_at] == '.')) return false;
      if (m_at - start > 18) return false;
      side.number = std::atoll(std::string(m_text.substr(start, m_at - start)).c_str());
      if (negative) side.number = -side.number;
      return true;
    }
    if (negative) return false;
    std::string name;
    if (m_at < m_text.size() && m_text[m_at] == '[') {
      const size_t close = m_text.find(']', m_at);
      if (close == std::string_view::npos) return false;
      name = std::string(m_text.substr(m_at + 1, close - m_at - 1));
      m_at = close + 1;
    } else {
      while (m_at < m_text.size() && WordChar(m_text[m_at])) ++m_at;
      name = std::string(m_text.substr(start, m_at - start));
      if (name.empty() || std::isdigit((unsigned char)name[0])) return false;
      // A keyword here ("NOT", "NULL", "TRUE") is not a column.
      for (const char* word : {"NOT", "NULL", "AND", "OR", "IS", "IN", "LIKE", "BETWEEN", "TRUE", "FALSE"})
        if (AfxCompareNoCase(name.c_str(), word) == 0) return false;
    }
    const std::vector<std::string>& kept = m_index.Kept();
    for (size_t k = 0; k < kept.size(); ++k) {
      if (AfxCompareNoCase(kept[k].c_str(), name.c_str()) != 0) continue;
      if (TextAffinity(m_index.KeptTypes()[k])) return false;
      side.column = (int)k;
      return true;
    }
    return false;
  }

  std::string_view m_text;
  size_t m_at = 0;
  const FoldedIndex& m_index;
  const size_t m_indexNumber;
  std::vector<int> m_terms;
};

class Decider {
 public:
  Decider(const FoldedIndex& index, const std::vector<std::vector<long long>>& hits) : m_index(index), m_hits(hits) {}

  Truth Decide(const Node& n, long long rowid) const {
    switch (n.kind) {
      case Node::Or:
      case Node::And: {
        // OR ends at its first true part, AND at its first false one; else an unknown part
        // leaves the whole unknown.
        const Truth decisive = n.kind == Node::Or ? kTrue : kFalse;
        Truth out = n.kind == Node::Or ? kFalse : kTrue;
        for (const auto& p : n.parts) {
          const Truth t = Decide(*p, rowid);
          if (t == decisive) return decisive;
          if (t == kNull) out = kNull;
        }
        return out;
      }
      case Node::Not: {
        const Truth t = Decide(*n.parts[0], rowid);
        return t == kNull ? kNull : t == kTrue ? kFalse : kTrue;
      }
      case Node::Term: {
        const std::vector<long long>& h = m_hits[n.term];
        return std::binary_search(h.begin(), h.end(), rowid) ? kTrue : kFalse;
      }
      case Node::Bare: {
        long long v = 0;
        if (!Read(n.left, rowid, v)) return kNull;
        return v != 0 ? kTrue : kFalse;
      }
      case Node::Compare: {
        long long a = 0, b = 0;
        if (!Read(n.left, rowid, a) || !Read(n.right, rowid, b)) return kNull;
        bool r = false;
        switch (n.op) {
          case Node::Eq: r = a == b; break;
          case Node::Ne: r = a != b; break;
          case Node::Lt: r = a < b; break;
          case Node::Le: r = a <= b; break;
          case Node::Gt: r = a > b; break;
          case Node::Ge: r = a >= b; break;
        }
        return r ? kTrue : kFalse;
      }
    }
    return kNull;
  }

  // The rows outside of which the expression cannot be true, sorted; none when it may be true
  // anywhere (every row is then decided).
  std::optional<std::vector<long long>> Candidates(const Node& n) const {
    if (n.kind == Node::Term) return m_hits[n.term];
    if (n.kind == Node::And) {
      std::optional<std::vector<long long>> best;
      for (const auto& p : n.parts) {
        std::optional<std::vector<long long>> c = Candidates(*p);
        if (c && (!best || c->size() < best->size())) best = std::move(c);
      }
      return best;
    }
    if (n.kind == Node::Or) {
      std::vector<long long> all;
      for (const auto& p : n.parts) {
        std::optional<std::vector<long long>> c = Candidates(*p);
        if (!c) return std::nullopt;
        std::vector<long long> joined;
        joined.reserve(all.size() + c->size());
        std::set_union(all.begin(), all.end(), c->begin(), c->end(), std::back_inserter(joined));
        all.swap(joined);
      }
      return all;
    }
    return std::nullopt;
  }

 private:
  bool Read(const Node::Side& side, long long rowid, long long& out) const {
    if (side.column < 0) {
      out = side.number;
      return true;
    }
    bool null = false;
    out = m_index.KeptValue(rowid, (size_t)side.column, null);
    return !null;
  }

  const FoldedIndex& m_index;
  const std::vector<std::vector<long long>>& m_hits;
};

// rows: a term's rows (its number, its compiled pattern); fresh: brings the index up to date
// after the terms, false when its kept columns cannot answer.
bool DecideKept(const FoldedIndex& index, size_t number, const std::string& where, const std::vector<Value>& params,
                const std::function<std::vector<long long>(int, const Pattern&)>& rows,
                const std::function<bool()>& fresh, std::vector<long long>& out) {
  Reader reader(where, index, number);
  std::unique_ptr<Node> root = reader.Read();
  if (!root || params.size() != reader.Terms().size() * 2) return false;
  // Each term's rows, as the engine's folded table gives them; a pattern or escape that is not
  // text is left to the engine, and so is any error, which the engine then reports.
  std::vector<std::vector<long long>> hits;
  try {
    for (size_t t = 0; t < reader.Terms().size(); ++t) {
      const Value& pattern = params[2 * t];
      const Value& escape = params[2 * t + 1];
      if (pattern.kind == Value::Null || escape.kind == Value::Null) {
        hits.emplace_back();  // LIKE with a NULL pattern finds nothing
        continue;
      }
      if (pattern.kind != Value::Text || escape.kind != Value::Text) return false;
      Pattern compiled;
      if (!CompileLike(pattern.s, escape.s, !escape.s.empty(), compiled) || compiled.bad) return false;
      hits.push_back(rows(reader.Terms()[t], compiled));
    }
    // After the terms, as the engine's kept table is brought up to date after its subqueries.
    if (!fresh()) return false;
  } catch (CException* e) {
    e->Delete();
    return false;
  }
  const Decider decider(index, hits);
  out.clear();
  auto keep = [&](long long r) {
    if (index.HasRow(r) && decider.Decide(*root, r) == kTrue) out.push_back(r);
  };
  if (std::optional<std::vector<long long>> found = decider.Candidates(*root)) {
    for (long long r : *found) keep(r);
  } else {
    for (long long r = 0; r < index.RowidEnd(); ++r) keep(r);
  }
  return true;
}

}  // namespace

bool Connection::KeptRows(const std::string& table, const std::string& where, const std::vector<Value>& params,
                          std::vector<long long>& out) {
  const int found = FoldedIndexOf(table);
  if (found < 0 || m_folded[(size_t)found]->Kept().empty()) return false;
  const size_t i = (size_t)found;
  return DecideKept(
      *m_folded[i], i, where, params, [this](int term, const Pattern& p) { return FoldedRows(term, p); },
      [this, i] { return FreshKept(i) != nullptr; }, out);
}

bool Connection::KeptRowsIn(const FoldedIndex& piece, size_t number, const std::string& where,
                            const std::vector<Value>& params, std::vector<long long>& out) {
  if (piece.Kept().empty()) return false;
  return DecideKept(
      piece, number, where, params, [&piece](int term, const Pattern& p) { return piece.Matching(term % 64, p); },
      [&piece] { return piece.Built() && piece.KeptWhole(); }, out);
}

}  // namespace qvdao
