#include <gtest/gtest.h>

#include "core/TextCase.h"

#include <random>
#include <string>

namespace {

struct FoldCase {
  const char* text;
  const char* folded;
  const char* upper;
};

TEST(TextCase, FoldsAndMapsEveryLetterNotOnlyAscii) {
  const FoldCase cases[] = {
      {"Zebra", "zebra", "ZEBRA"},
      {"Ärzte TV", "ärzte tv", "ÄRZTE TV"},
      {"École", "école", "ÉCOLE"},
      {"ΣΟΦΙΑ", "σοφια", "ΣΟΦΙΑ"},
      {"Москва", "москва", "МОСКВА"},
      {"", "", ""},
      // An invalid byte stays as it is.
      {"a\xff" "B", "a\xff" "b", "A\xff" "B"},
      // A lead byte without its continuation.
      {"\xc3" "A", "\xc3" "a", "\xc3" "A"},
  };
  for (const FoldCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(qvtext::FoldCase(c.text), c.folded);
    EXPECT_EQ(qvtext::ToUpper(c.text), c.upper);
    EXPECT_EQ(qvtext::ToLower(c.upper), qvtext::ToLower(c.folded));
  }
}

TEST(TextCase, CompareNoCaseOrdersByFoldedCodePoints) {
  EXPECT_EQ(qvtext::CompareNoCase("äRZTE tv", "Ärzte TV"), 0);
  EXPECT_EQ(qvtext::CompareNoCase("ÉCOLE", "école"), 0);
  EXPECT_LT(qvtext::CompareNoCase("abc", "ABD"), 0);
  EXPECT_GT(qvtext::CompareNoCase("abcd", "ABC"), 0);
  EXPECT_LT(qvtext::CompareNoCase("", "a"), 0);
  EXPECT_NE(qvtext::CompareNoCase("a\xff", "a\xfe"), 0);
  EXPECT_TRUE(qvtext::EqualNoCase("STRASSE", "strasse"));
}

TEST(TextCase, CollateNoCaseEqualsOnlyWhatCompareNoCaseEquals) {
  const struct {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"äRZTE tv", "Ärzte TV", 0},
      {"Arzt", "Ärzte", -1},
      {"ecole", "école", -1},
      {"école", "zebra", -1},
      {"Ärzte", "zebra", -1},
      {"straße", "strasse", 1},  // alike to the collator, not the same letters
      {"a\x01", "a", 1},         // a control character the collator ignores
      {"\xff", "\xfe", 1},       // invalid bytes by their value
      {"", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(qvtext::CollateNoCase(c.a, c.b), c.expected);
    EXPECT_EQ(qvtext::CollateNoCase(c.b, c.a), -c.expected);
    EXPECT_EQ(qvtext::CollateNoCase(c.a, c.b) == 0, qvtext::CompareNoCase(c.a, c.b) == 0);
  }
}

TEST(TextCase, TheAsciiShortcutOrdersAsTheCollator) {
  // Every ASCII character, in short texts that often share a start, so that every pair of
  // characters meets at some position.
  std::mt19937 rng(11);
  auto text = [&] {
    std::string s = rng() % 2 ? "Ab" : "";
    for (unsigned n = rng() % 5; n > 0; --n) s += (char)(rng() % 128);
    return s;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string a = text(), b = text();
    ASSERT_EQ(qvtext::CollateNoCase(a, b), qvtext::CollateNoCaseFull(a, b)) << '"' << a << "\" vs \"" << b << '"';
  }
}

}  // namespace
