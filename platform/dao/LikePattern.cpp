#include "dao/LikePattern.h"

#include "core/TextCase.h"

namespace qvdao {

namespace {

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

}  // namespace

bool CompileLike(std::string_view pattern, std::string_view escape, bool hasEscape, Pattern& out) {
  out.source = pattern;
  out.escape = escape;
  if (hasEscape && escape == "jet") {
    CompileJet(pattern, out);
    return true;
  }
  size_t i = 0;
  if (!escape.empty()) qvtext::NextFolded(escape, i);
  if (i != escape.size()) return false;
  CompileSql(pattern, escape, out);
  return true;
}

bool PlainInfix(const Pattern& p, std::string& needle) {
  const size_t n = p.items.size();
  if (p.bad || n < 3 || p.items.front().kind != Pattern::Item::AnyRun || p.items.back().kind != Pattern::Item::AnyRun)
    return false;
  needle.clear();
  for (size_t k = 1; k + 1 < n; ++k) {
    const Pattern::Item& it = p.items[k];
    // An invalid byte stands for itself in the text; a NUL would cross the index's separators.
    if (it.kind != Pattern::Item::Literal || it.c == 0 || it.c >= 0x110000) return false;
    qvtext::AppendUtf8(needle, it.c);
  }
  return true;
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


}  // namespace qvdao
