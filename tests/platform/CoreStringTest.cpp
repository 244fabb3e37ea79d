/*
 * Runs the MFC-style strings, collections, runtime classes, exceptions and dates on small inputs
 * and compares them with fixed results. Strings are UTF-8, with lengths and positions counted in
 * bytes, while cuts and case folding work on whole letters. Each test builds its own objects, but
 * inside a test the steps often depend on what the step before left in the string, list or map, so
 * their order matters.
 */
#include <gtest/gtest.h>

#include "core/Afx.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(CStringTest, ExtractsAndSearchesByBytes) {
  CString s("Hello, World");
  EXPECT_EQ(s.GetLength(), 12);
  EXPECT_STREQ(s.Left(5), "Hello");
  EXPECT_STREQ(s.Right(5), "World");
  EXPECT_STREQ(s.Mid(7), "World");
  EXPECT_STREQ(s.Mid(7, 2), "Wo");
  // A start past the end or a negative count gives an empty string, not an error.
  EXPECT_STREQ(s.Mid(20, 2), "");
  EXPECT_STREQ(s.Left(-1), "");
  EXPECT_EQ(s.Find(','), 5);
  EXPECT_EQ(s.Find("World"), 7);
  // The search begins at byte 5, so it passes over the o at 4 and finds the one at 8.
  EXPECT_EQ(s.Find("o", 5), 8);
  EXPECT_EQ(s.Find("x"), -1);
  EXPECT_EQ(s.ReverseFind('o'), 8);
  EXPECT_EQ(s.FindOneOf(" ,"), 5);
  EXPECT_EQ(s[0], 'H');
  // The index equal to the length is valid and reads the terminating NUL.
  EXPECT_EQ(s[12], 0);
}

TEST(CStringTest, CutsNeverSplitUtf8) {
  CString s("a\xC3\xA9z");  // a, e-acute (2 bytes), z
  // The accented letter fills bytes 1 and 2. A cut at 2 falls inside it and moves back to 1, which
  // leaves only the a. In Mid(2, 2) the start moves to 1 while the end stays at 4, so three bytes
  // come back for a count of two.
  EXPECT_STREQ(s.Left(2), "a");
  EXPECT_STREQ(s.Left(3), "a\xC3\xA9");
  EXPECT_STREQ(s.Mid(1, 2), "\xC3\xA9");
  EXPECT_STREQ(s.Mid(2, 2), "\xC3\xA9z");  // the start moves back too
  EXPECT_STREQ(s.Right(2), "\xC3\xA9z");
}

TEST(CStringTest, ComparesAndConvertsEveryLetterWithoutRegardToCase) {
  struct Case {
    const char* a;
    const char* b;
    int noCase;
  } cases[] = {{"ABC", "abc", 0},           {"abc", "abd", -1},          {"b", "A", 1},
               {"\xC3\x89", "\xC3\xA9", 0}, {"äRZTE tv", "Ärzte TV", 0}, {"ΣΟΦΙΑ", "σοφια", 0},
               {"Zürich", "zurich", 1},     {"", "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    // Both comparisons must give exactly -1, 0 or 1. Collation has an order of its own, so it only
    // has to agree on which texts are equal. Accents still count: Zürich is not equal to zurich.
    EXPECT_EQ(CString(c.a).CompareNoCase(c.b), c.noCase);
    EXPECT_EQ(AfxCompareNoCase(c.a, c.b), c.noCase);
    EXPECT_EQ(CString(c.a).CollateNoCase(c.b) == 0, c.noCase == 0);
  }
  const struct {
    const char* text;
    const char* upper;
    const char* lower;
  } conversions[] = {{"Ärzte tv", "ÄRZTE TV", "ärzte tv"}, {"école", "ÉCOLE", "école"}, {"Москва", "МОСКВА", "москва"}};
  for (const auto& c : conversions) {
    EXPECT_STREQ(CString(c.text).MakeUpper(), c.upper);
    EXPECT_STREQ(CString(c.text).MakeLower(), c.lower);
  }
  EXPECT_TRUE(CString("x") == "x");
  EXPECT_TRUE("x" != CString("y"));
}

TEST(CStringTest, CollateOrdersAccentedLettersBesideTheirBase) {
  std::vector<CString> names = {"zebra", "Ärzte", "école", "Zürich", "Arzt", "ecole"};
  std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.CollateNoCase(b) < 0; });
  std::string order;
  for (const CString& n : names) order += n.str() + ",";
  // Accents and case weigh less than the base letters: Arzt comes before Ärzte because it is
  // shorter, ecole before école by the accent alone, and zebra before Zürich because e comes
  // before u.
  EXPECT_EQ(order, "Arzt,Ärzte,ecole,école,zebra,Zürich,");
  EXPECT_LT(CString("\xC3\xA9").Collate("f"), 0);  // by bytes "é" would follow "f"
  EXPECT_NE(CString("abc").Collate("ABC"), 0);
  EXPECT_EQ(CString("abc").Collate("abc"), 0);
}

// The limit counts bytes in both texts. Ärzte takes six bytes, so at 6 the texts are equal, and at
// 7 the first has ended where the second still has a space, which gives -1. A limit inside a
// two-byte letter drops that letter.
TEST(CStringTest, CompareNoCaseNCountsBytesAndNeverSplitsASequence) {
  // No terminator after the third byte: nothing past n may be read.
  const char unterminated[3] = {'a', '\xC3', '\x84'};  // "aÄ"
  const struct {
    const char* a;
    const char* b;
    size_t n;
    int expected;
  } cases[] = {
      {"Ärzte", "äRZTE TV", 6, 0},
      {"Ärzte", "äRZTE TV", 7, -1},
      {"xΣ", "xσ", 2, 0},  // the cut leaves the letter out on both sides
      {"xΣ", "xσ", 3, 0},
      {"xΣ", "xτ", 3, -1},
      {"abc", "abd", 2, 0},
      {"abc", "abd", 3, -1},
      {"ab", "abc", 5, -1},
      {unterminated, "aä", 3, 0},
      {unterminated, "aä", 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.b) + " " + std::to_string(c.n));
    EXPECT_EQ(AfxCompareNoCaseN(c.a, c.b, c.n), c.expected);
  }
}

TEST(CStringTest, ChangesInPlace) {
  CString s("  a\\b\\c  ");
  s.Trim();
  EXPECT_STREQ(s, "a\\b\\c");
  EXPECT_EQ(s.Replace('\\', '/'), 2);
  EXPECT_STREQ(s, "a/b/c");
  EXPECT_EQ(s.Replace("/", "::"), 2);
  EXPECT_STREQ(s, "a::b::c");
  // Each of the two slashes became two colons, so four characters go.
  EXPECT_EQ(s.Remove(':'), 4);
  // The string itself changes, so the insert makes A-BC of it and the delete then leaves -BC.
  EXPECT_STREQ(s.MakeUpper(), "ABC");
  s.Insert(1, "-");
  s.Delete(0);
  EXPECT_STREQ(s, "-BC");
  s.Format("%d-%s-%04X", 42, "x", 255u);
  EXPECT_STREQ(s, "42-x-00FF");
  CString big;
  big.Format("%s", std::string(1000, 'q').c_str());
  EXPECT_EQ(big.GetLength(), 1000);
}

TEST(CStringTest, BufferAccessTakesLengthUpToNul) {
  CString s;
  char* p = s.GetBuffer(16);
  std::strcpy(p, "abc");
  // The length is only right again after this call, which looks for the NUL; the text must be
  // terminated before it.
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 3);
  int pos = 0;
  CString t("a,,b;c");
  // The position carries the state between calls. Delimiters in a row count as one, so no empty
  // token comes between a and b, and the call after the last token sets the position to -1.
  EXPECT_STREQ(t.Tokenize(",;", pos), "a");
  EXPECT_STREQ(t.Tokenize(",;", pos), "b");
  EXPECT_STREQ(t.Tokenize(",;", pos), "c");
  t.Tokenize(",;", pos);
  EXPECT_EQ(pos, -1);
}

TEST(CollectionsTest, ListsWalkByPosition) {
  CStringList list;
  list.AddTail("b");
  list.AddHead("a");
  list.AddTail("c");
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.FindIndex(3), nullptr);
  EXPECT_STREQ(list.GetAt(list.FindIndex(1)), "b");
  POSITION pos = list.Find("c");
  ASSERT_NE(pos, nullptr);
  list.RemoveAt(list.Find("b"));
  CString joined;
  // GetNext returns the element at p and moves p on; after the tail p is null, which ends the
  // loop.
  for (POSITION p = list.GetHeadPosition(); p;) joined += list.GetNext(p);
  EXPECT_STREQ(joined, "ac");
  EXPECT_STREQ(list.RemoveTail(), "c");
}

TEST(CollectionsTest, MapsLookUpAndWalkInInsertionOrder) {
  CMap<int, int, CString, LPCSTR> map(10);
  map.SetAt(7, "seven");
  map[3] = "three";
  // Setting a key that exists replaces its value and keeps its place, so the count stays 2 and the
  // walk below still starts with 7.
  map.SetAt(7, "SEVEN");
  CString v;
  EXPECT_TRUE(map.Lookup(7, v));
  EXPECT_STREQ(v, "SEVEN");
  EXPECT_FALSE(map.Lookup(8, v));
  EXPECT_EQ(map.GetCount(), 2);
  POSITION pos = map.GetStartPosition();
  int key;
  map.GetNextAssoc(pos, key, v);
  EXPECT_EQ(key, 7);
  map.GetNextAssoc(pos, key, v);
  EXPECT_EQ(key, 3);
  EXPECT_EQ(pos, nullptr);
  EXPECT_TRUE(map.RemoveKey(7));
  EXPECT_FALSE(map.RemoveKey(7));

  CMapStringToString names;
  names["Key"] = "v";
  EXPECT_FALSE(names.Lookup("key", v));  // keys are case-sensitive
  CStringArray arr;
  arr.Add("x");
  arr.InsertAt(0, "w");
  // Index 3 lies past the two elements, so the array grows to four with an empty string at 2.
  // Removing two from index 1 then takes out x and that filler, and z moves to 1.
  arr.SetAtGrow(3, "z");
  EXPECT_EQ(arr.GetSize(), 4);
  EXPECT_STREQ(arr[0], "w");
  arr.RemoveAt(1, 2);
  EXPECT_STREQ(arr[1], "z");
}

class CBase : public CObject {
  DECLARE_DYNCREATE(CBase)
};
class CDerived : public CBase {
  DECLARE_DYNCREATE(CDerived)
};
// The second argument links a class to its base; IsKindOf follows these links from CDerived
// through CBase to CObject.
IMPLEMENT_DYNCREATE(CBase, CObject)
IMPLEMENT_DYNCREATE(CDerived, CBase)

TEST(CObjectTest, RuntimeClassesKnowTheirBases) {
  // The object is made on the heap and belongs to the caller, hence the delete at the end.
  CObject* p = RUNTIME_CLASS(CDerived)->CreateObject();
  EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CBase)));
  EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(CBase().IsKindOf(RUNTIME_CLASS(CDerived)));
  EXPECT_STREQ(p->GetRuntimeClass()->m_lpszClassName, "CDerived");
  delete p;
}

TEST(ExceptionTest, ThrownByPointerWithMessage) {
  try {
    AfxThrowFileException(CFileException::fileNotFound, 2, "/x/y");
  } catch (CException* e) {
    char buf[64];
    EXPECT_TRUE(e->GetErrorMessage(buf, sizeof buf));
    EXPECT_STREQ(buf, "/x/y was not found.");
    // Room for four characters and the NUL: a longer message is cut and still terminated.
    char small[5];
    e->GetErrorMessage(small, sizeof small);
    EXPECT_STREQ(small, "/x/y");
    // The exception was thrown as a pointer, so whoever catches it has to release it with Delete.
    e->Delete();
  }
}

TEST(TimeTest, OleDatesRoundTrip) {
  // Day 0 is 30 December 1899 and the fraction is the time of day, also for negative dates: -1.25
  // is one day back at 6:00, not thirty hours back.
  struct Case {
    int y, mo, d, h, mi, s;
    double dt;
  } cases[] = {{1899, 12, 30, 0, 0, 0, 0.0}, {1900, 1, 1, 12, 0, 0, 2.5}, {2000, 2, 29, 6, 0, 0, 36585.25},
               {1899, 12, 29, 6, 0, 0, -1.25}};
  for (const Case& c : cases) {
    COleDateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_DOUBLE_EQ(t.m_dt, c.dt);
    COleDateTime back(c.dt);
    EXPECT_EQ(back.GetYear(), c.y);
    EXPECT_EQ(back.GetMonth(), c.mo);
    EXPECT_EQ(back.GetDay(), c.d);
    EXPECT_EQ(back.GetHour(), c.h);
  }
  // 2001 is no leap year; the date is marked invalid and not moved on to 1 March.
  COleDateTime bad(2001, 2, 29, 0, 0, 0);
  EXPECT_EQ(bad.GetStatus(), COleDateTime::invalid);
  EXPECT_STREQ(COleDateTime(2024, 3, 5, 7, 8, 9).Format("%Y-%m-%d %H:%M:%S"), "2024-03-05 07:08:09");
  // Halves round away from zero: 10.5 gives 11 and -10.5 gives -11. A zero divisor gives -1.
  EXPECT_EQ(MulDiv(7, 3, 2), 11);
  EXPECT_EQ(MulDiv(-7, 3, 2), -11);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

}  // namespace
