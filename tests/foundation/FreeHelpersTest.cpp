#include "foundation/FreeHelpers.h"

#include <gtest/gtest.h>

#include <climits>

#include "testing/OsVersionSeam.h"

namespace {

TEST(FreeHelpersTest, StringToLongReadsLeadingDigitsLikeAtol) {
  struct Case {
    const char* text;
    long expected;
  } cases[] = {
      {"  42abc", 42}, {"-7", -7}, {"+15", 15}, {"abc", 0},     {"", 0},
      {"\t\n 8 9", 8}, {"0x1F", 0}, {"007", 7}, {"- 3", 0},     {"12.9", 12},
      {"99999999999999999999999", LONG_MAX},   {"-99999999999999999999999", LONG_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(StringToLong(c.text), c.expected) << '"' << c.text << '"';
}

TEST(FreeHelpersTest, IntToStringWritesDecimal) {
  EXPECT_STREQ(IntToString(-5), "-5");
  EXPECT_STREQ(IntToString(0), "0");
  EXPECT_STREQ(IntToString(2147483647), "2147483647");
  EXPECT_STREQ(IntToString(-2147483647 - 1), "-2147483648");
}

TEST(FreeHelpersTest, WindowsVersionCodeFollowsThePlatformAndVersion) {
  struct Case {
    DWORD platform, major, minor;
    int code;
    const char* name;  // appended to "x:"; "untouched" keeps code -1 and the name "x:"
  } cases[] = {
      {0, 3, 10, 7, "Win32"},    {1, 4, 0, 1, "Win95"},      {1, 3, 95, 1, "Win95"},
      {1, 4, 1, 2, "Win98"},     {1, 4, 10, 2, "Win98"},     {1, 4, 89, 2, "Win98"},
      {1, 4, 90, 3, "WinME"},    {1, 5, 0, 3, "WinME"},      {2, 3, 51, 4, "WinNT"},
      {2, 4, 0, 4, "WinNT"},     {2, 5, 0, 5, "Win2000"},    {2, 5, 1, 6, "WinXP"},
      {2, 6, 0, 8, "WinVista"},  {2, 6, 1, 9, "Win7"},       {2, 6, 3, 9, "Win7"},
      {2, 5, 2, -1, ""},         {2, 10, 0, -1, ""},         {3, 1, 0, -1, "Unknown OS"},
  };
  for (const Case& c : cases) {
    qvtest::ScopedOsVersion os(c.platform, c.major, c.minor);
    int code = -1;
    CString name("x:");
    EXPECT_TRUE(GetWindowsVersion(code, name)) << c.platform << " " << c.major << "." << c.minor;
    EXPECT_EQ(code, c.code) << c.platform << " " << c.major << "." << c.minor;
    EXPECT_EQ(name, CString("x:") + c.name) << c.platform << " " << c.major << "." << c.minor;
  }
}

TEST(FreeHelpersTest, WindowsVersionOfTheLayerIsWin7) {
  int code = 0;
  CString name;
  ASSERT_TRUE(GetWindowsVersion(code, name));
  EXPECT_EQ(code, 9);
  EXPECT_STREQ(name, "Win7");
}

TEST(FreeHelpersTest, WindowsVersionFailsUntouchedWhenTheSystemCannotTell) {
  qvtest::ScopedOsVersion os(2, 6, 1, /*fail=*/true);
  int code = 42;
  CString name("keep");
  EXPECT_FALSE(GetWindowsVersion(code, name));
  EXPECT_EQ(code, 42);
  EXPECT_STREQ(name, "keep");
}

TEST(FreeHelpersTest, ModulePathAndFolderNameTheRunningProgram) {
  CString path = GetModulePath();
  CString folder = GetModuleFolder();
  EXPECT_EQ(GetModuleFileNameOnly(), "quovantero_tests");
  EXPECT_EQ(path, folder + "quovantero_tests");
  ASSERT_FALSE(folder.IsEmpty());
  EXPECT_EQ(folder[0], '/');
  EXPECT_EQ(folder[folder.GetLength() - 1], '/');
  EXPECT_TRUE(FileExists(path));
  EXPECT_TRUE(FileExists(folder));
  EXPECT_FALSE(FileExists(folder + "no-such-file"));
}

TEST(FreeHelpersTest, IsAllDigitsAndRandomInRange) {
  struct Case {
    const char* text;
    BOOL digits;
  } cases[] = {{"0123456789", TRUE}, {"", FALSE}, {"12a", FALSE}, {"-1", FALSE}, {" 1", FALSE}};
  for (const Case& c : cases) EXPECT_EQ(IsAllDigits(c.text), c.digits) << c.text;
  for (int i = 0; i < 200; ++i) {
    int r = RandomInRange(-3, 3);
    EXPECT_GE(r, -3);
    EXPECT_LE(r, 3);
  }
  EXPECT_EQ(RandomInRange(5, 4), 5);   // first = last + 1
  EXPECT_EQ(RandomInRange(9, 2), 9);   // reversed: no modulo by a negative span
  EXPECT_EQ(RandomInRange(7, 7), 7);
}

}  // namespace
