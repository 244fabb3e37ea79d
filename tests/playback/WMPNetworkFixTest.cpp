// The network fix: the offline switch against the registry store at start, and the purge of the
// Windows Media cache trees, which keeps exactly the index files and never follows a link.
#include "playback/WMPNetworkFix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "helpers/DataRoot.h"
#include "system/Registry.h"

namespace {

constexpr char kKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr char kName[] = "GlobalUserOffline";

using WMPNetworkFixTest = qvtest::DataRootTest;

// Stores raw bytes under any type, so a row can put a text where a number belongs. RegCreateKeyExA
// also opens a key that is there already. A failed ASSERT leaves this helper alone, not the test
// that called it.
void SetValue(DWORD type, const std::string& bytes) {
  HKEY h = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(h, kName, 0, type, (const BYTE*)bytes.data(), (DWORD)bytes.size()), ERROR_SUCCESS);
  RegCloseKey(h);
}

std::string Dword(DWORD v) { return std::string((const char*)&v, sizeof v); }

// CheckOfflineMode gives the value read, or 1 when it cannot be read, and Initialize writes 0 in
// the rows where that result is 1. So 2 stays as it is, the 2-byte text "1" reads as 0x31 and
// stays, and the 8-byte text does not fit 4 bytes, counts as 1 and is replaced.
TEST_F(WMPNetworkFixTest, TheOfflineSwitchIsTurnedOffAtStartAndOtherValuesStay) {
  enum Setup { kNoKey, kNoValue, kValue };
  struct Case {
    const char* name;
    Setup setup;
    DWORD type;
    std::string bytes;
    int result;
    DWORD typeAfter;
    std::string bytesAfter;
  } cases[] = {
      {"offline becomes online", kValue, REG_DWORD, Dword(1), 1, REG_DWORD, Dword(0)},
      {"online is left alone", kValue, REG_DWORD, Dword(0), 0, REG_DWORD, Dword(0)},
      {"another number is left alone", kValue, REG_DWORD, Dword(2), 2, REG_DWORD, Dword(2)},
      {"a missing value is created", kNoValue, 0, "", 1, REG_DWORD, Dword(0)},
      {"a missing key is created", kNoKey, 0, "", 1, REG_DWORD, Dword(0)},
      // The read takes 4 bytes whatever the type: a short text reads as its bytes ("1" is 0x31).
      {"a short text reads as a number", kValue, REG_SZ, std::string("1\0", 2), 0x31, REG_SZ, std::string("1\0", 2)},
      {"a longer text fails the read and is replaced", kValue, REG_SZ, std::string("offline\0", 8), 1, REG_DWORD,
       Dword(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row starts without the key, so that nothing an earlier row stored can be read here.
    RegDeleteKeyA(HKEY_CURRENT_USER, kKey);
    // Writing a value and deleting it again leaves the key in place without it, which tells this
    // row apart from the one without a key.
    if (c.setup == kNoValue) {
      SetValue(REG_DWORD, Dword(7));
      HKEY h = nullptr;
      ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
      RegDeleteValueA(h, kName);
      RegCloseKey(h);
    }
    if (c.setup == kValue) SetValue(c.type, c.bytes);

    CWMPNetworkFix fix;
    EXPECT_EQ(fix.CheckOfflineMode(), c.result);
    fix.Initialize();

    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &h), ERROR_SUCCESS);
    DWORD type = 0;
    char buffer[16] = {};
    // Goes in as the buffer's size and comes out as the number of bytes stored, so the comparison
    // below also checks the length.
    DWORD size = sizeof buffer;
    ASSERT_EQ(RegQueryValueExA(h, kName, nullptr, &type, (BYTE*)buffer, &size), ERROR_SUCCESS);
    RegCloseKey(h);
    EXPECT_EQ(type, c.typeAfter);
    EXPECT_EQ(std::string(buffer, size), c.bytesAfter);
  }
}

TEST_F(WMPNetworkFixTest, TheRegistryHelpersReportWhatTheyCouldDo) {
  CWMPNetworkFix fix;
  DWORD value = 99;
  // A read that fails must not touch the variable: the 99 has to survive.
  EXPECT_FALSE(fix.ReadRegistryDword(HKEY_CURRENT_USER, "Software\\Nowhere", kName, value));
  EXPECT_EQ(value, 99u);
  EXPECT_TRUE(fix.WriteRegistryDword(HKEY_CURRENT_USER, "Software\\Somewhere\\Deep", "x", 5));
  EXPECT_TRUE(fix.ReadRegistryDword(HKEY_CURRENT_USER, "Software\\Somewhere\\Deep", "x", value));
  EXPECT_EQ(value, 5u);
  EXPECT_FALSE(fix.ReadRegistryDword(HKEY_CURRENT_USER, "Software\\Somewhere\\Deep", "absent", value));
  EXPECT_STREQ(fix.GetRuntimeClass()->m_lpszClassName, "CWMPNetworkFix");
  EXPECT_EQ(fix.GetSafeHwnd(), nullptr);
}

// The trees 10.0 and 9.0 are purged while 11.0 beside them keeps its file. A folder stays when an
// index file lies in it, in any letter case, so sub stays and gone, with nothing but c.bin below
// it, goes entirely.
TEST_F(WMPNetworkFixTest, ThePurgeKeepsTheIndexFilesAndNeverFollowsALink) {
  namespace fs = std::filesystem;
  const fs::path media = fs::path(Root()) / "local" / "Microsoft" / "Windows Media";
  const fs::path ten = media / "10.0", nine = media / "9.0", other = media / "11.0";
  const fs::path outside = fs::path(Root()) / "outside";
  for (const fs::path& p : {ten / "index.dat", ten / "a.txt", ten / "sub" / "INDEX.DAT", ten / "sub" / "b.bin",
                            ten / "gone" / "deeper" / "c.bin", ten / "readonly.txt", nine / "index.dat",
                            nine / "d.txt", other / "e.txt", outside / "keep.txt"})
    qvtest::WriteFile(p.string(), "x");
  fs::create_directories(ten / "empty");
  // On a POSIX system deleting needs write access to the folder, not to the file, so a read-only
  // file must go too.
  chmod((ten / "readonly.txt").c_str(), 0444);
  // Both links point outside the trees, one at a folder and one at a file; purging through either
  // would cost keep.txt.
  fs::create_directory_symlink(outside, ten / "link");
  fs::create_symlink(outside / "keep.txt", nine / "file-link");

  CWMPNetworkFix fix;
  fix.ClearCacheAndSetOnline();

  for (const fs::path& p : {ten / "index.dat", ten / "sub" / "INDEX.DAT", nine / "index.dat", other / "e.txt",
                            outside / "keep.txt"})
    EXPECT_TRUE(fs::exists(p)) << p;
  for (const fs::path& p : {ten / "a.txt", ten / "sub" / "b.bin", ten / "gone", ten / "readonly.txt", ten / "empty",
                            nine / "d.txt"})
    EXPECT_FALSE(fs::exists(p)) << p;
  // symlink_status looks at the link itself; asking for the path alone would look at its target
  // instead.
  EXPECT_FALSE(fs::exists(fs::symlink_status(ten / "link"))) << "the link itself goes";
  EXPECT_FALSE(fs::exists(fs::symlink_status(nine / "file-link")));
  EXPECT_TRUE(fs::is_directory(ten));
  EXPECT_TRUE(fs::is_directory(nine));
  // The online half of the member.
  DWORD value = 9;
  EXPECT_TRUE(fix.ReadRegistryDword(HKEY_CURRENT_USER, kKey, kName, value));
  EXPECT_EQ(value, 0u);
}

}  // namespace
