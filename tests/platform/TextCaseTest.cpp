#include <gtest/gtest.h>

#include "core/TextCase.h"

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

}  // namespace
