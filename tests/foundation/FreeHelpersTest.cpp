/*
 * Exercises the free helper functions one by one: text and number conversion, the Windows version,
 * paths, folder clean-up, resources, registry probes and variants. Where a helper depends on the
 * system, the test first replaces what the system reports, through a scoped OS version, a shell
 * recorder, recorded message boxes or a data root of its own, and then compares the outcome.
 * Several helpers write to output parameters, so those are given recognisable values beforehand to
 * show whether they were touched.
 */
#include "foundation/FreeHelpers.h"

#include <gtest/gtest.h>

#include <climits>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/RegistryKey.h"
#include "helpers/DataRoot.h"
#include "system/Files.h"
#include "system/MessageBox.h"
#include "system/Tick.h"
#include "system/WindowsFolder.h"
#include "system/Resources.h"
#include "testing/ModalAnswers.h"
#include "testing/OsVersionSeam.h"
#include "testing/ShellSeam.h"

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
  // White space is skipped, one sign may follow directly, and reading stops at the first
  // non-digit: "0x1F" gives 0 and "12.9" gives 12. In "- 3" the space after the sign ends the
  // number before it starts. Values out of range stop at LONG_MAX or LONG_MIN.
  for (const Case& c : cases) EXPECT_EQ(StringToLong(c.text), c.expected) << '"' << c.text << '"';
}

TEST(FreeHelpersTest, IntToStringWritesDecimal) {
  EXPECT_STREQ(IntToString(-5), "-5");
  EXPECT_STREQ(IntToString(0), "0");
  EXPECT_STREQ(IntToString(2147483647), "2147483647");
  // The smallest int is written as a subtraction because 2147483648 does not fit an int before the
  // minus applies.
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
    // The reported version holds for this scope only, so each row starts from the real one.
    qvtest::ScopedOsVersion os(c.platform, c.major, c.minor);
    int code = -1;
    // The name is appended to, not replaced, which the "x:" brings out. A version without a code,
    // such as 5.2 on platform 2, still returns TRUE and leaves both outputs as they were; platform
    // 3 adds a name but no code.
    CString name("x:");
    EXPECT_TRUE(GetWindowsVersion(code, name)) << c.platform << " " << c.major << "." << c.minor;
    EXPECT_EQ(code, c.code) << c.platform << " " << c.major << "." << c.minor;
    EXPECT_EQ(name, CString("x:") + c.name) << c.platform << " " << c.major << "." << c.minor;
  }
}

TEST(FreeHelpersTest, WindowsVersionOfTheLayerIsWin7) {
  int code = 0;
  // Empty on purpose, since the function appends to it.
  CString name;
  ASSERT_TRUE(GetWindowsVersion(code, name));
  EXPECT_EQ(code, 9);
  EXPECT_STREQ(name, "Win7");
}

TEST(FreeHelpersTest, WindowsVersionFailsUntouchedWhenTheSystemCannotTell) {
  // Version 6.1 would give code 9 and "Win7", so the unchanged 42 and "keep" can only come from
  // the failure.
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
  // The folder ends with its slash, so a file name can be appended directly.
  EXPECT_EQ(path, folder + "quovantero_tests");
  ASSERT_FALSE(folder.IsEmpty());
  EXPECT_EQ(folder[0], '/');
  EXPECT_EQ(folder[folder.GetLength() - 1], '/');
  EXPECT_TRUE(FileExists(path));
  // FileExists accepts a folder as well as a file.
  EXPECT_TRUE(FileExists(folder));
  EXPECT_FALSE(FileExists(folder + "no-such-file"));
}

TEST(FreeHelpersTest, IsAllDigitsAndRandomInRange) {
  struct Case {
    const char* text;
    BOOL digits;
  } cases[] = {{"0123456789", TRUE}, {"", FALSE}, {"12a", FALSE}, {"-1", FALSE}, {" 1", FALSE}};
  // Empty text is not a number here, although it contains no character that is not a digit.
  for (const Case& c : cases) EXPECT_EQ(IsAllDigits(c.text), c.digits) << c.text;
  // The draws check the bounds only; whether both ends ever come up is not tested.
  for (int i = 0; i < 200; ++i) {
    int r = RandomInRange(-3, 3);
    EXPECT_GE(r, -3);
    EXPECT_LE(r, 3);
  }
  // The span last - first + 1 is 4 - 5 + 1 = 0 here, and a modulo by zero would crash. A range
  // without values gives back its first argument.
  EXPECT_EQ(RandomInRange(5, 4), 5);   // first = last + 1
  EXPECT_EQ(RandomInRange(9, 2), 9);   // reversed: no modulo by a negative span
  EXPECT_EQ(RandomInRange(7, 7), 7);
}

namespace fs = std::filesystem;

class PurgeFolderTest : public qvtest::DataRootTest {
 protected:
  // A cache with what must stay, read-only and hidden files, and links planted to the outside.
  std::string MakeCacheWithPlantedLinks() {
    std::string cache = Root() + "/cache";
    qvtest::WriteFile(cache + "/index.dat", "keep");
    qvtest::WriteFile(cache + "/readonly.bin", "x");
    // Mode 0444 has no write permission, which the file layer reports as the read-only attribute.
    chmod((cache + "/readonly.bin").c_str(), 0444);
    qvtest::WriteFile(cache + "/.hidden", "x");
    // The upper-case name must survive too, so the comparison ignores case.
    qvtest::WriteFile(cache + "/sub/INDEX.DAT", "keep");
    qvtest::WriteFile(cache + "/sub/page.htm", "x");
    qvtest::WriteFile(cache + "/sub2/deep/file", "x");
    // Begins like an index file but has to go: the whole name must match, not its start.
    qvtest::WriteFile(cache + "/Index.Dat.old", "x");
    fs::create_directories(cache + "/empty");
    qvtest::WriteFile(Root() + "/outside/sentinel", "must survive");
    // A purge that entered this link would delete the sentinel outside. The link itself must
    // disappear while its target stays.
    fs::create_directory_symlink(Root() + "/outside", cache + "/folderlink");
    fs::create_symlink(Root() + "/outside/sentinel", cache + "/filelink");
    // A check that follows links would find nothing here, yet the link is an entry in the folder
    // and must be removed.
    fs::create_symlink(Root() + "/nowhere", cache + "/danglinglink");
    return cache;
  }

  std::vector<std::string> Remaining(const std::string& folder) {
    std::vector<std::string> names;
    // The iterator does not descend into linked folders by default, so only the cache's own
    // entries are listed.
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
      names.push_back(fs::relative(it->path(), folder).string());
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(PurgeFolderTest, KeepsIndexFilesAndNeverFollowsALinkOutOfTheFolder) {
  struct Case {
    const char* suffix;  // how the caller spells the folder
  } cases[] = {{""}, {"\\"}, {"/"}};
  for (const Case& c : cases) {
    std::string cache = MakeCacheWithPlantedLinks();
    std::string spelled = cache + c.suffix;
    // Only the part after Root() gets backslashes, so the purge has to cope with a path that mixes
    // both separators.
    std::replace(spelled.begin() + Root().size(), spelled.end(), '/', '\\');  // "...\cache\"
    PurgeFolder(spelled.c_str());
    // The folder "sub" stays because it still holds an index file, while "sub2" and "empty" go.
    // The cache folder itself remains as well, or listing it would throw.
    EXPECT_EQ(Remaining(cache), (std::vector<std::string>{"index.dat", "sub", "sub/INDEX.DAT"})) << spelled;
    EXPECT_EQ(qvtest::ReadFile(Root() + "/outside/sentinel"), "must survive");
    // The next row builds the same tree again, so nothing may be left of this one.
    fs::remove_all(cache);
  }
}

TEST_F(PurgeFolderTest, MissingFolderIsLeftAlone) {
  // Must return quietly: an exception would fail the test, and the next line shows that the folder
  // was not created either.
  PurgeFolder((Root() + "/no-such-folder").c_str());
  EXPECT_FALSE(fs::exists(Root() + "/no-such-folder"));
}

TEST_F(PurgeFolderTest, ClearFileAttributesMakesAReadOnlyFileWritable) {
  std::string file = Root() + "/ro.txt";
  qvtest::WriteFile(file, "x");
  chmod(file.c_str(), 0444);
  EXPECT_EQ(GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
  ClearFileAttributes(file.c_str());
  // Compared as a whole, not masked: FILE_ATTRIBUTE_NORMAL is valid only when no other attribute
  // is set.
  EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_NORMAL);
  bool thrown = false;
  // Class library exceptions are thrown as pointers and the catcher has to Delete them, so the
  // catch is written out and a flag records it.
  try {
    ClearFileAttributes((Root() + "/missing").c_str());
  } catch (CFileException* e) {
    thrown = true;
    e->Delete();
  }
  EXPECT_TRUE(thrown);
}

TEST(FreeHelpersTest, ShellOpenReportsWhatItCannotOpen) {
  // Records what would be opened, so that the test can read the list back below.
  qvtest::ShellRecorder shell;
  qvtest::ModalAnswers::Reset();
  CString missing = GetModuleFolder() + "HelpFiles\\missing.html";
  // A missing file and an address that cannot be opened each return FALSE and raise one message
  // box; the web address raises none.
  EXPECT_FALSE(ShellOpen(missing));
  EXPECT_FALSE(ShellOpen("mailto:someone@127.0.0.1"));
  EXPECT_TRUE(ShellOpen("http://127.0.0.1:9/page"));
  std::vector<std::string> texts;
  for (const auto& q : qvtest::ModalAnswers::Asked()) {
    texts.push_back(q.text);
    // The class library's exclamation mark, since the box is asked for with MB_OK alone.
    EXPECT_EQ(q.type, (UINT)(MB_OK | MB_ICONEXCLAMATION));
  }
  // The text is matched exactly, with its leading space and with no space between "load" and the
  // name.
  EXPECT_EQ(texts, (std::vector<std::string>{" Unable to load" + missing.str() + ".",
                                             " Unable to load" "mailto:someone@127.0.0.1."}));
  EXPECT_EQ(shell.Opened(), (std::vector<std::string>{"http://127.0.0.1:9/page"}));
  qvtest::ModalAnswers::Reset();
}

TEST_F(PurgeFolderTest, FileModifiedTimeAndSubfolders) {
  std::string file = Root() + "/dated.txt";
  qvtest::WriteFile(file, "x");
  // utimes takes the access time first and the modification time second. They differ, so returning
  // the wrong one would be noticed.
  struct timeval tv[2] = {{1000000000, 0}, {1234567890, 0}};
  ASSERT_EQ(utimes(file.c_str(), tv), 0);
  EXPECT_EQ(GetFileModifiedTime(file.c_str()), 1234567890);
  // An empty path and a missing file both give -1 and no exception.
  EXPECT_EQ(GetFileModifiedTime(""), -1);
  EXPECT_EQ(GetFileModifiedTime((Root() + "/missing").c_str()), -1);

  fs::create_directories(Root() + "/list/b");
  fs::create_directories(Root() + "/list/a");
  qvtest::WriteFile(Root() + "/list/file", "x");
  CStringList names;
  // Adds bare names, not paths, and passes over plain files.
  ListSubfolders((Root() + "/list").c_str(), &names);
  std::vector<std::string> got;
  for (POSITION pos = names.GetHeadPosition(); pos;) got.push_back(names.GetNext(pos).str());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b"}));
}

TEST(FreeHelpersTest, SystemErrorTextNamesKnownCodesAndReportsUnknownOnes) {
  struct Case {
    DWORD code;
    const char* text;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
      {0x80080005u, "Access is denied.\r\n"},  // facility 8: reduced to its low 16 bits
      {0x80070005u, "[Could not find a description for error # 0x80070005.]\n"},
      {12345, "[Could not find a description for error # 0x3039.]\n"},
  };
  // In 0x80080005 the facility is 8, so the low 16 bits remain: 5, access denied. Facility 7 in
  // 0x80070005 is not reduced, and the full code has no text. Unknown codes are printed in
  // hexadecimal, 12345 as 0x3039.
  for (const Case& c : cases) EXPECT_STREQ(GetSystemErrorText(c.code), c.text) << c.code;
}

TEST(FreeHelpersTest, ResourceHelpersReadTheCurrentModuleAndFallBackForStrings) {
  // The text ends at the NUL although the resource is 7 bytes long, so the "x" never appears.
  static const BYTE text[] = {'h', 'e', 'l', 'l', 'o', 0, 'x'};
  static const AFX_RESOURCE_ENTRY entries[] = {{0, "TEXT", 7, nullptr, 0x0409, text, sizeof text, nullptr}};
  static const AFX_STRING_ENTRY strings[] = {{553, "Suchkriterien?"}};
  static const AFX_RESOURCE_TABLE table = {0x0407, strings, 1, entries, 1};
  HINSTANCE module = AfxCreateResourceModule("/tmp/textmodule.dll", &table);
  HINSTANCE program = AfxGetResourceHandle();
  // The program's own resources have no such text; the same call succeeds once the module is
  // current.
  EXPECT_STREQ(LoadTextResource(7, "TEXT"), "");
  AfxSetResourceHandle(module);
  EXPECT_STREQ(LoadTextResource(7, "TEXT"), "hello");
  EXPECT_STREQ(LoadTextResource(8, "TEXT"), "");
  EXPECT_STREQ(LoadStringResource(553), "Suchkriterien?");
  // The module lacks 554, so a fallback text is used. For 60000 there is none, and the result is
  // empty.
  EXPECT_STREQ(LoadStringResource(554), "Loading program failed! Please try again.");
  EXPECT_STREQ(LoadStringResource(60000), "");
  // The program's handle goes back first, or the current handle would refer to a freed module.
  AfxSetResourceHandle(program);
  AfxFreeResourceModule(module);
}

TEST(FreeHelpersTest, ProbesOfTheSystemWithoutWhatTheyLookFor) {
  EXPECT_FALSE(Is64BitWindows());
  EXPECT_FALSE(IsUserIdleFor(0));  // nothing tells the time of the last input
  // A moment 100000 ticks ahead has not been reached yet, while no unsigned count lies before 0.
  EXPECT_TRUE(IsTickCountBefore(GetTickCount() + 100000));
  EXPECT_FALSE(IsTickCountBefore(0));
}

class RegistryProbeTest : public qvtest::DataRootTest {};

TEST_F(RegistryProbeTest, FlashIsInstalledOnlyWithItsExactClassName) {
  const char* key = "SOFTWARE\\Classes\\CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}";
  EXPECT_FALSE(IsFlashInstalled());
  struct Case {
    const char* value;
    BOOL installed;
  } cases[] = {{"Shockwave Flash Object ", FALSE}, {"shockwave flash object", FALSE}, {"Shockwave Flash Object", TRUE}};
  // The rows overwrite the same value. A trailing space or another case is enough to fail, so the
  // comparison is exact.
  for (const Case& c : cases) {
    CRegistryKey k;
    ASSERT_TRUE(k.Create(HKEY_LOCAL_MACHINE, key));
    // A null name writes the key's default value.
    ASSERT_TRUE(k.SetStringValue(c.value, nullptr));
    k.Close();
    EXPECT_EQ(IsFlashInstalled(), c.installed) << c.value;
  }
}

TEST_F(RegistryProbeTest, IdeTimingModeOnWindows2000AndXpOnly) {
  const char* base = "System\\CurrentControlSet\\Control\\Class\\{4D36E96A-E325-11CE-BFC1-08002BE10318}\\";
  struct Case {
    int code;  // Windows version code reported
    int channel;
    DWORD master, slave;
    int expected;
    BOOL result;
  } cases[] = {
      {6, 12, 1040, 0, 7, TRUE},     {6, 12, 0, 8208, 8, TRUE},     {5, 12, 32784, 1040, 9, TRUE},
      {5, 13, 73744, 0, 11, TRUE},   {6, 12, 5, 0, 10, TRUE},       {6, 12, 1040, 0, 8, FALSE},
      {9, 12, 1040, 0, 7, FALSE},    {8, 12, 1040, 0, 7, FALSE},
  };
  for (const Case& c : cases) {
    CRegistryKey k;
    // Channel 12 is kept under "0001" and 13 under "0002"; the base path already ends in a
    // backslash.
    ASSERT_TRUE(k.Create(HKEY_LOCAL_MACHINE, CString(base) + (c.channel == 12 ? "0001" : "0002")));
    k.SetDWORDValue(c.master, "MasterDeviceTimingMode");
    k.SetDWORDValue(c.slave, "SlaveDeviceTimingMode");
    k.Close();
    // The NT versions of the codes: 5 is 5.0, 6 is 5.1, 8 is 6.0, 9 is 6.1.
    DWORD major = c.code <= 6 ? 5 : 6, minor = (c.code == 6 || c.code == 9) ? 1 : 0;
    qvtest::ScopedOsVersion os(2, major, minor);
    // Neither TRUE nor FALSE, so a value the function never wrote can be told apart.
    BOOL matches = 2;
    // Either device may supply the match: the second row has 0 for the master and finds its mode
    // in the slave's 8208. The sixth row repeats the first with another expected mode and fails.
    EXPECT_EQ(CheckIdeTimingMode(c.expected, c.channel, matches), c.result) << c.code << " " << c.master;
    if (c.code == 5 || c.code == 6) {
      // On these two versions the output parameter and the return value agree.
      EXPECT_EQ(matches, c.result);
    } else {
      EXPECT_EQ(matches, 2);  // untouched
    }
  }
}

TEST_F(RegistryProbeTest, TimestampSpanComparesTheFilesOfTheWindowsVersion) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  auto touch = [&](const char* name, time_t t) {
    std::string p = std::string(windows) + name;
    qvtest::WriteFile(p, "x");
    // Access and modification time are set alike, so it does not matter which of them is read.
    struct timeval tv[2] = {{t, 0}, {t, 0}};
    utimes(p.c_str(), tv);
  };
  touch("system.ini", 5000);
  touch("system.dat", 2000);
  touch("bootstat.dat", 7000);
  touch("0.log", 7000);
  struct Case {
    DWORD platform, major, minor;
    int span;
  } cases[] = {
      {1, 4, 10, 3000},  // Win98: system.ini and system.dat
      {2, 5, 1, -1},     // WinXP: bootstat.dat and 0.log, equal
      {2, 6, 1, -1},     // Win7: nothing to compare
  };
  for (const Case& c : cases) {
    qvtest::ScopedOsVersion os(c.platform, c.major, c.minor);
    // The span is the difference of the two file times: 5000 - 2000 = 3000 for Win98. Equal times
    // give -1, not 0, the same as having nothing to compare.
    EXPECT_EQ(GetSystemTimestampSpan(), c.span) << c.major << "." << c.minor;
  }
  // Only this file changes, and the span for XP becomes 7000 - 1000 = 6000.
  touch("0.log", 1000);
  qvtest::ScopedOsVersion xp(2, 5, 1);
  EXPECT_EQ(GetSystemTimestampSpan(), 6000);
}

}  // namespace

TEST(FreeHelpersVariantTest, TextRoundTripsAndValuesBecomeText) {
  // The two bytes C3 BC are one character in UTF-8. A BSTR holds wide characters, so the text is
  // converted on the way in and back again on the way out.
  COleVariant v = StringToVariant("Kanal \xC3\xBC");
  EXPECT_EQ(v.vt, VT_BSTR);
  EXPECT_STREQ(VariantToString(v), "Kanal \xC3\xBC");
  // A number is converted to decimal text, and a variant without a value gives an empty string.
  EXPECT_STREQ(VariantToString(COleVariant(42L)), "42");
  EXPECT_STREQ(VariantToString(COleVariant()), "");
}
