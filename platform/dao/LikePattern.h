// The LIKE patterns of both dialects, compiled once and matched without regard to case: the
// engine's ("*", "?", "#", "[...]") and SQLite's ("%", "_", with an optional escape character).
// Used only inside platform/dao.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvdao {

// A pattern made ready once: every literal already folded, so each text only folds itself.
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

// Compiles pattern: with an escape "jet" (as the dialect's translation writes it) by the
// engine's rules, else by SQLite's with that escape character (none when hasEscape is false).
// False when the escape is not one character; a pattern that is not well formed comes back bad.
bool CompileLike(std::string_view pattern, std::string_view escape, bool hasEscape, Pattern& out);

// Whether text s matches; s is folded as it is read.
bool Matches(const Pattern& p, std::string_view s);

// The literal a pattern "*text*" (or "%text%") looks for, folded and in UTF-8; false for any
// other pattern.
bool PlainInfix(const Pattern& p, std::string& needle);

}  // namespace qvdao
