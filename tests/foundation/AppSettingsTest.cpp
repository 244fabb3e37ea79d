/*
 * Checks how the settings object and the registry's product key follow each other: construction
 * takes defaults and writes nothing, LoadAll reads or repairs the stored values, and the setters
 * write through. Tables name a value as text; Member finds it in the object, while Store and
 * StoredValues go to the registry without CAppSettings, so a mistake there cannot hide itself.
 * Further tests make the store read-only, block the hive file or kill a child process, to show
 * what stays in memory and what reaches the disk.
 */
#include "foundation/AppSettings.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "foundation/Constants.h"
#include "foundation/FreeHelpers.h"
#include "foundation/RegistryKey.h"
#include "helpers/ChildProcess.h"
#include "helpers/DataRoot.h"
#include "system/SpecialFolders.h"
#include "testing/OsVersionSeam.h"

namespace {

// The type is kept beside the raw bytes because some rules change it: a text can be replaced by a
// REG_DWORD, which a comparison of numbers alone would miss.
struct Stored {
  DWORD type;
  std::string bytes;
};

// The four bytes in the machine's own order, which is how a REG_DWORD is stored and enumerated
// here.
std::string Dword(DWORD v) { return std::string((const char*)&v, 4); }

// Takes any type and any length, so the tests can plant values that the setters would not write,
// such as a text where a number belongs.
void Store(const char* name, DWORD type, const std::string& bytes) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, PRODUCT_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(h, name, 0, type, (const BYTE*)bytes.data(), (DWORD)bytes.size()), ERROR_SUCCESS);
  RegCloseKey(h);
}

// Every value of the product key, read through the registry itself.
std::map<std::string, Stored> StoredValues() {
  std::map<std::string, Stored> values;
  HKEY h = nullptr;
  // A missing key gives an empty map, the same as a key without values; the test of the
  // constructor relies on it.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, PRODUCT_KEY, 0, KEY_READ, &h) != ERROR_SUCCESS) return values;
  for (DWORD i = 0;; ++i) {
    char name[256];
    BYTE data[512];
    // The enumeration uses the sizes both as input and output, so they are set anew for each
    // value. Otherwise a short name would leave too small a size for the next one.
    DWORD cch = sizeof name, type = 0, cb = sizeof data;
    if (RegEnumValueA(h, i, name, &cch, nullptr, &type, data, &cb) != ERROR_SUCCESS) break;
    // cb now holds the real length, so the text ends with the data and may contain zero bytes.
    values[name] = Stored{type, std::string((const char*)data, cb)};
  }
  RegCloseKey(h);
  return values;
}

// The map is built from the object at each call, so it shows the values of that moment. at()
// throws for an unknown name, so a slip in a table fails the test instead of reading as 0.
int Member(const CAppSettings& s, const std::string& name) {
  const std::map<std::string, int> members{
      {"load_program_steps", s.load_program_steps}, {"wmp_control_steps", s.wmp_control_steps},
      {"rm_control_steps", s.rm_control_steps},     {"valueThree", s.valueThree},
      {"valueFour", s.valueFour},                   {"valueFive", s.valueFive},
      {"valueSix", s.valueSix},                     {"valueSeven", s.valueSeven},
      {"valueTwelve", s.valueTwelve},               {"valueThirteen", s.valueThirteen},
      {"valueFourteen", s.valueFourteen},           {"valueFifteen", s.valueFifteen},
      {"valueSixteen", s.valueSixteen}};
  return members.at(name);
}

// The state after construction and, but for valueSixteen, what the first LoadAll writes. A new
// setting has to be added here and in Member, or the count of stored values no longer fits.
const std::map<std::string, int> kDefaults{
    {"load_program_steps", 0}, {"wmp_control_steps", 0}, {"rm_control_steps", 0}, {"valueThree", 202020},
    {"valueFour", 0},          {"valueFive", 1},         {"valueSix", 0},         {"valueSeven", 20000},
    {"valueTwelve", 1},        {"valueThirteen", 0},     {"valueFourteen", 1},    {"valueFifteen", 0},
    {"valueSixteen", 0}};

class CAppSettingsTest : public qvtest::DataRootTest {};

TEST_F(CAppSettingsTest, ConstructionSetsDefaultsWithoutTouchingTheRegistry) {
  CAppSettings s;
  for (const auto& [name, value] : kDefaults) EXPECT_EQ(Member(s, name), value) << name;
  EXPECT_STREQ(s.GetAppFolder(), GetModuleFolder());
  EXPECT_STREQ(s.m_strHelpFilePath, GetModuleFolder() + "HelpFiles\\main.html");
  EXPECT_STREQ(s.m_strSystemDrive, "C:");
  EXPECT_EQ(s.GetValueFive(), 1);
  EXPECT_FALSE(s.m_bUrlTableDirty);
  s.MarkUrlTableDirty();
  EXPECT_TRUE(s.m_bUrlTableDirty);
  EXPECT_TRUE(StoredValues().empty());
  // The file is looked at too: a write would show here even if it had left no value in the product
  // key.
  EXPECT_TRUE(qvtest::ReadFile(Root() + "/registry/machine.hive").empty());
}

TEST_F(CAppSettingsTest, LoadAllOnAnEmptyStoreWritesEveryDefault) {
  CAppSettings s;
  s.LoadAll();
  std::map<std::string, int> expected = kDefaults;
  // The one value that differs from its default after loading: 0 is replaced by the detected
  // version.
  expected["valueSixteen"] = 9;  // detected: the layer reports NT 6.1
  for (const auto& [name, value] : expected) EXPECT_EQ(Member(s, name), value) << name;
  std::map<std::string, Stored> stored = StoredValues();
  // Equal sizes together with the check of each name show that LoadAll writes no value beyond the
  // expected ones.
  EXPECT_EQ(stored.size(), expected.size());
  for (const auto& [name, value] : expected) {
    ASSERT_TRUE(stored.count(name)) << name;
    EXPECT_EQ(stored[name].type, (DWORD)REG_DWORD) << name;
    EXPECT_EQ(stored[name].bytes, Dword((DWORD)value)) << name;
  }
  char folder[MAX_PATH];
  GetWindowsDirectoryA(folder, MAX_PATH);
  // The drive is the first two characters of the Windows folder, "C:" for a folder such as
  // C:\Windows.
  EXPECT_STREQ(s.m_strSystemDrive, CString(folder).Left(2));
  EXPECT_STREQ(s.m_strRadioPlayerPath, "");
}

TEST_F(CAppSettingsTest, LoadingRulesRewriteWhatTheyMust) {
  struct Os {
    // Describes a system to report in place of the layer's own 6.1; fail makes the version query
    // itself fail.
    DWORD platform, major, minor;
    bool fail;
  };
  // Each row has the value before the load, the member after it and the stored value after it.
  // Control steps of 101 go back to 0, while 100, 40 and 5 stay. The text "7" takes two bytes,
  // 0x37 and 0, and reads as the number 0x37 (55), still stored as text. "12345" takes six bytes,
  // too many for a DWORD, so the default 1 replaces it, type included.
  struct Case {
    const char* what;
    const char* name;
    DWORD type;
    std::string bytes;
    std::optional<Os> os;
    int member;
    DWORD storedType;
    std::string storedBytes;
  } cases[] = {
      {"a played Windows Media run is cleared", "wmp_control_steps", REG_DWORD, Dword(101), {}, 0, REG_DWORD, Dword(0)},
      {"a pending Windows Media step stays", "wmp_control_steps", REG_DWORD, Dword(5), {}, 5, REG_DWORD, Dword(5)},
      {"a played RealPlayer run is cleared", "rm_control_steps", REG_DWORD, Dword(101), {}, 0, REG_DWORD, Dword(0)},
      {"a pending RealPlayer step stays", "rm_control_steps", REG_DWORD, Dword(40), {}, 40, REG_DWORD, Dword(40)},
      {"checkpoint 100 stays", "rm_control_steps", REG_DWORD, Dword(100), {}, 100, REG_DWORD, Dword(100)},
      {"the old display mode becomes normal", "valueThree", REG_DWORD, Dword(202010), {}, 202020, REG_DWORD,
       Dword(202020)},
      {"compact stays", "valueThree", REG_DWORD, Dword(202030), {}, 202030, REG_DWORD, Dword(202030)},
      {"version 7 is detected again", "valueSixteen", REG_DWORD, Dword(7), {}, 9, REG_DWORD, Dword(9)},
      {"version 5 stays on another system", "valueSixteen", REG_DWORD, Dword(5), {}, 5, REG_DWORD, Dword(5)},
      {"a negative version is detected again", "valueSixteen", REG_DWORD, Dword((DWORD)-3), {}, 9, REG_DWORD,
       Dword(9)},
      {"version 7 on XP", "valueSixteen", REG_DWORD, Dword(7), Os{2, 5, 1, false}, 6, REG_DWORD, Dword(6)},
      {"a failed detection gives 0", "valueSixteen", REG_DWORD, Dword(8), Os{2, 6, 1, true}, 0, REG_DWORD, Dword(0)},
      {"an unknown system gives 0", "valueSixteen", REG_DWORD, Dword(9), Os{2, 10, 0, false}, 0, REG_DWORD,
       Dword(0)},
      {"a short REG_SZ reads as its bytes", "valueFive", REG_SZ, std::string("7\0", 2), {}, 0x37, REG_SZ,
       std::string("7\0", 2)},
      {"a long REG_SZ gives way to the default", "valueFive", REG_SZ, std::string("12345\0", 6), {}, 1, REG_DWORD,
       Dword(1)},
      {"a checkpoint is kept as stored", "load_program_steps", REG_DWORD, Dword(121), {}, 121, REG_DWORD,
       Dword(121)},
      {"the option that the program changes", "valueThirteen", REG_DWORD, Dword(1), {}, 1, REG_DWORD, Dword(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRegistryKey machine;
    ASSERT_TRUE(machine.Open(HKEY_LOCAL_MACHINE, ""));
    // The loading rules also write the other values, so each row starts without the product key.
    machine.DeleteTree(PRODUCT_KEY, TRUE);
    Store(c.name, c.type, c.bytes);
    // Declared outside the condition so that the reported version still holds while LoadAll runs.
    // An empty optional leaves the layer's 6.1 in force, for which a stored 7 becomes 9; with 5.1
    // it becomes 6.
    std::optional<qvtest::ScopedOsVersion> os;
    if (c.os) os.emplace(c.os->platform, c.os->major, c.os->minor, c.os->fail);
    CAppSettings s;
    s.LoadAll();
    EXPECT_EQ(Member(s, c.name), c.member);
    Stored after = StoredValues()[c.name];
    EXPECT_EQ(after.type, c.storedType);
    EXPECT_EQ(after.bytes, c.storedBytes);
  }
}

// Without write access LoadAll does not take over stored options: valueFive is stored as 0 and
// stays on its default 1. The start-up checkpoints still move in memory, since the running program
// needs them.
TEST_F(CAppSettingsTest, ReadOnlyStoreLeavesOptionsOnDefaultsWhileCheckpointsChange) {
  Store("valueFive", REG_DWORD, Dword(0));
  Store("valueThirteen", REG_DWORD, Dword(1));
  Store("load_program_steps", REG_DWORD, Dword(7));
  // The file must hold the three values before it is read for the comparison, or a late write
  // would look like a change.
  AfxFlushRegistry();
  const std::string before = qvtest::ReadFile(Root() + "/registry/machine.hive");
  AfxSetRegistryReadOnly(TRUE);

  CAppSettings s;
  s.LoadAll();
  // The planted 0, 1 and 7 do not appear in the expected values; they differ from the defaults, so
  // a load that did read them would be noticed.
  std::map<std::string, int> expected = kDefaults;
  expected["valueSixteen"] = 9;  // detected, though it cannot be written
  for (const auto& [name, value] : expected) EXPECT_EQ(Member(s, name), value) << name;

  // These three setters change the member even when nothing can be stored. The option setters
  // below return FALSE and keep the old member.
  s.SetLoadProgramSteps(8);
  s.SetWmpControlSteps(40);
  s.SetRmControlSteps(5);
  EXPECT_EQ(s.load_program_steps, 8);
  EXPECT_EQ(s.wmp_control_steps, 40);
  EXPECT_EQ(s.rm_control_steps, 5);
  EXPECT_FALSE(s.SetValueThirteen(1));
  EXPECT_EQ(s.valueThirteen, 0);
  EXPECT_FALSE(s.SetValueTwelve(1));
  EXPECT_EQ(s.valueTwelve, 1);
  EXPECT_FALSE(s.SetValueThree(202030));
  EXPECT_EQ(s.valueThree, 202020);
  AfxSetRegistryReadOnly(FALSE);
  // A change that had been kept back during the read-only phase would be written at this point and
  // show in the comparison.
  AfxFlushRegistry();
  EXPECT_EQ(qvtest::ReadFile(Root() + "/registry/machine.hive"), before);
}

// The setter is held as a member pointer, so one loop can run them all. The argument and the
// stored number are separate because SetValueTwelve turns its argument round.
struct SetterCase {
  const char* name;
  BOOL (CAppSettings::*setter)(int);
  int argument;
  int stored;
};
// SetValueTwelve stores the negation as 0 or 1: 1 gives 0, 0 gives 1, and 5 gives 0 as any other
// number but zero would. The remaining rows store the argument as it is.
const SetterCase kOptionSetters[] = {
    {"valueTwelve", &CAppSettings::SetValueTwelve, 1, 0},
    {"valueTwelve", &CAppSettings::SetValueTwelve, 0, 1},
    {"valueTwelve", &CAppSettings::SetValueTwelve, 5, 0},
    {"valueThirteen", &CAppSettings::SetValueThirteen, 1, 1},
    {"valueThree", &CAppSettings::SetValueThree, 202030, 202030},
    {"valueFive", &CAppSettings::SetValueFive, 0, 0},
    {"valueSix", &CAppSettings::SetValueSix, 1, 1},
    {"valueSeven", &CAppSettings::SetValueSeven, 3, 3},
    {"valueFourteen", &CAppSettings::SetValueFourteen, 0, 0},
    {"valueFifteen", &CAppSettings::SetValueFifteen, 1, 1},
    {"valueSixteen", &CAppSettings::SetValueSixteen, 6, 6},
    {"valueFour", &CAppSettings::SetStartWithWindows, 1, 1},
};

TEST_F(CAppSettingsTest, SettersWriteThroughAndTwelveStoresTheNegation) {
  for (const SetterCase& c : kOptionSetters) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.argument));
    CAppSettings s;
    // The inner parentheses are needed because a call binds more tightly than the .* operator.
    EXPECT_TRUE((s.*c.setter)(c.argument));
    EXPECT_EQ(Member(s, c.name), c.stored);
    EXPECT_EQ(StoredValues()[c.name].bytes, Dword((DWORD)c.stored));
  }
}

TEST_F(CAppSettingsTest, SettersReportAHiveThatCannotBeWritten) {
  // A folder where the hive file belongs: the value is set in memory, but no flush can reach disk.
  ASSERT_TRUE(std::filesystem::create_directories(Root() + "/registry/machine.hive/blocked"));
  for (const SetterCase& c : kOptionSetters) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.argument));
    CAppSettings s;
    // Taken from the new object, so the check below says that a failed setter leaves the member as
    // it was, not that it falls back to some fixed value.
    const int before = Member(s, c.name);
    EXPECT_FALSE((s.*c.setter)(c.argument));
    EXPECT_EQ(Member(s, c.name), before);
  }
  // The same report is expected outside the option setters: from the Run entry and from the static
  // helpers for numbers and texts.
  CAppSettings s;
  EXPECT_FALSE(s.AddRunEntry());
  DWORD v = 1;
  EXPECT_FALSE(CAppSettings::WriteDWORD(HKEY_LOCAL_MACHINE, PRODUCT_KEY, "IsFirstRun", &v));
  EXPECT_FALSE(CAppSettings::WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessmark\\Common", "p", "/opt/radio"));
}

// A child that records a start-up checkpoint and dies at once.
QV_CHILD_MAIN(SettingsCheckpointThenKill) {
  CAppSettings s;
  s.SetLoadProgramSteps(121);
  s.SetWmpControlSteps(5);
  raise(SIGKILL);
  // Reached just if the signal did not end the process; the parent would then see 1 and fail.
  return 1;
}

TEST_F(CAppSettingsTest, CheckpointOfAKilledRunIsReadAtTheNextStart) {
  pid_t pid = qvtest::StartChild("SettingsCheckpointThenKill");
  ASSERT_GT(pid, 0);
  // A child ended by a signal is reported as 128 plus its number, here 128 + 9 = 137. It also
  // shows that the child got as far as the kill, so both steps had been set.
  ASSERT_EQ(qvtest::WaitChild(pid, 20000), 128 + SIGKILL);
  CAppSettings next;
  next.LoadAll();
  EXPECT_EQ(next.load_program_steps, 121);
  EXPECT_EQ(next.wmp_control_steps, 5);
}

// ReadString takes at most 256 bytes of data, terminator included. 255 characters and a NUL fill
// that exactly, and so do 256 bytes without a NUL, whose text must end at 256 though no terminator
// is stored. 300 characters are refused.
TEST_F(CAppSettingsTest, StringHelpersStayInsideTheirBuffer) {
  const char* key = "SOFTWARE\\Tessmark\\Common";
  struct Case {
    const char* what;
    DWORD type;
    std::string stored;
    bool read;
    std::string text;
  } cases[] = {
      {"a path", REG_SZ, std::string("/opt/radio\0", 11), true, "/opt/radio"},
      // The type is not checked; as binary the bytes are stored without the terminator a REG_SZ gets.
      {"256 bytes without NUL", REG_BINARY, std::string(256, 'x'), true, std::string(256, 'x')},
      {"255 characters and NUL", REG_SZ, std::string(255, 'y') + '\0', true, std::string(255, 'y')},
      {"300 characters", REG_SZ, std::string(300, 'z') + '\0', false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(h, "p", 0, c.type, (const BYTE*)c.stored.data(), (DWORD)c.stored.size());
    RegCloseKey(h);
    // A recognisable text, to show that a failed read leaves the caller's string alone.
    CString out("unchanged");
    EXPECT_EQ(CAppSettings::ReadString(HKEY_LOCAL_MACHINE, key, "p", out), c.read);
    EXPECT_STREQ(out, c.read ? c.text.c_str() : "unchanged");
  }
  // The key does not exist yet, so this also checks that WriteString creates it.
  ASSERT_TRUE(CAppSettings::WriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Fresh", "p", "abc"));
  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Fresh", 0, KEY_READ, &h), ERROR_SUCCESS);
  DWORD size = 0, type = 0;
  RegQueryValueExA(h, "p", nullptr, &type, nullptr, &size);
  EXPECT_EQ(type, (DWORD)REG_SZ);
  // Three characters and the terminator: the stored size of a text counts its NUL.
  EXPECT_EQ(size, 4u);
  RegCloseKey(h);
  EXPECT_TRUE(CAppSettings::DeleteRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Fresh", "p"));
  // Deleting reports FALSE both for a value that is already gone and for a key that does not
  // exist.
  EXPECT_FALSE(CAppSettings::DeleteRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Fresh", "p"));
  EXPECT_FALSE(CAppSettings::DeleteRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\None", "p"));
  DWORD v = 0;
  EXPECT_FALSE(CAppSettings::ReadDWORD(HKEY_LOCAL_MACHINE, "SOFTWARE\\None", "p", &v));
}

}  // namespace
