// Media player detection: the version rules, and the answers from real registry keys.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "foundation/AppSettings.h"
#include "helpers/DataRoot.h"
#include "media/ControlRegistration.h"
#include "system/Registry.h"

namespace {

// Windows Media is looked up in two places: the class key shows that the control is registered,
// and the setup key below holds IsInstalled and Version.
constexpr char kWmpClass[] = "SOFTWARE\\Classes\\CLSID\\{6BF52A52-394A-11D3-B153-00C04F79FAA6}";
constexpr char kWmpSetup[] = "SOFTWARE\\Microsoft\\Active Setup\\Installed Components\\{6BF52A52-394A-11D3-B153-00C04F79FAA6}";
constexpr char kRealClass[] = "SOFTWARE\\Classes\\CLSID\\{CFCDAA03-8BE4-11CF-B84B-0020AFBBCCFA}";
constexpr char kReal[] = "SOFTWARE\\RealNetworks\\RealPlayer";
// Where 64-bit Windows keeps the software keys of 32-bit programs; an installation recorded just
// here must be found too.
constexpr char kRealWow[] = "SOFTWARE\\Wow6432Node\\RealNetworks\\RealPlayer";
constexpr char kQuickTimeClass[] = "SOFTWARE\\Classes\\CLSID\\{02BF25D5-8C17-4B23-BC80-D3488ABDDC6B}";

// A failed ASSERT in these helpers marks the test as failed but returns from the helper alone, so
// the calling test runs on.
void SetString(const char* key, const char* name, const char* value) {
  ASSERT_TRUE(CAppSettings::WriteString(HKEY_LOCAL_MACHINE, key, name, value));
}
void SetDword(const char* key, const char* name, DWORD value) {
  ASSERT_TRUE(CAppSettings::WriteDWORD(HKEY_LOCAL_MACHINE, key, name, &value));
}
// The result is ignored because the key is often not there yet, as in the first round of a table.
void DeleteKey(const char* key) { RegDeleteKeyA(HKEY_LOCAL_MACHINE, key); }

TEST(PlayerVersionRulesTest, WindowsMediaNeedsASeparatorAndVersionNineOrLater) {
  struct Case {
    const char* version;
    BOOL usable;
  };
  // The major number ends at the first comma or dot: "9,0,0,32" and "9.0" both give 9 and pass,
  // "8,0" gives 8 and fails. "12" fails for want of a separator and ",12" for want of a number
  // before it. "10," passes, so nothing has to follow the separator.
  const Case cases[] = {
      {"12,0,7601,17", TRUE}, {"9,0,0,32", TRUE}, {"9.0", TRUE},  {"8,0", FALSE}, {"12", FALSE},
      {",12", FALSE},         {"", FALSE},        {"x,1", FALSE}, {"10,", TRUE},
  };
  for (const Case& c : cases) EXPECT_EQ(CAppSettings::IsUsableWmpVersion(c.version), c.usable) << c.version;
}

TEST(PlayerVersionRulesTest, RealPlayerNeedsTwelveOrSixWithMinorTwelve) {
  struct Case {
    const char* version;
    BOOL usable;
  };
  const Case cases[] = {
      {"12.0.0.13", TRUE}, {"6.0.14.806", TRUE}, {"6.0.12.148", TRUE}, {"6.0.11.868", FALSE}, {"6.0.9.584", FALSE},
      {"11.0.0.1", FALSE}, {"12,0,0,13", TRUE},  {"12", FALSE},        {"6.0", FALSE},         {"", FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(CAppSettings::IsUsableRealPlayerVersion(c.version), c.usable) << c.version;
}

class PlayerDetectionTest : public qvtest::DataRootTest {};

TEST_F(PlayerDetectionTest, WindowsMediaNeedsItsClassAndAnInstallationOfAUsableVersion) {
  struct Case {
    const char* what;
    bool classKey;
    bool installedAsText;
    DWORD installed;
    const char* version;
    BOOL usable;
  };
  // Each row after the first spoils one condition and leaves the others met, so a FALSE points to
  // the condition in its name.
  const Case cases[] = {
      {"all there", true, false, 1, "12,0,7601,17", TRUE},
      {"no class key", false, false, 1, "12,0,7601,17", FALSE},
      {"IsInstalled 0", true, false, 0, "12,0,7601,17", FALSE},
      {"IsInstalled as text", true, true, 1, "12,0,7601,17", FALSE},
      {"version 8", true, false, 1, "8,0", FALSE},
      {"no version", true, false, 1, nullptr, FALSE},
  };
  for (const Case& c : cases) {
    // Both keys are removed first, or a value written for an earlier row, such as Version, would
    // complete a row that leaves it out.
    DeleteKey(kWmpClass);
    DeleteKey(kWmpSetup);
    if (c.classKey) SetString(kWmpClass, "", "control");
    // The same 1 as text must not count: the type of IsInstalled is part of the rule.
    if (c.installedAsText) SetString(kWmpSetup, "IsInstalled", "1");
    else SetDword(kWmpSetup, "IsInstalled", c.installed);
    if (c.version) SetString(kWmpSetup, "Version", c.version);
    // A new object for each row, because a yes is kept by the object and would hide the FALSE of
    // the rows after it.
    CAppSettings settings;
    EXPECT_EQ(settings.IsWmpInstalled(), c.usable) << c.what;
  }
}

TEST_F(PlayerDetectionTest, AYesForWindowsMediaHoldsForTheObjectsLifetime) {
  SetString(kWmpClass, "", "control");
  SetDword(kWmpSetup, "IsInstalled", 1);
  SetString(kWmpSetup, "Version", "12,0,7601,17");
  CAppSettings settings;
  ASSERT_TRUE(settings.IsWmpInstalled());
  // With both keys gone, a TRUE from the same object can come from its memory alone; the new
  // object below reads the registry and says no.
  DeleteKey(kWmpSetup);
  DeleteKey(kWmpClass);
  EXPECT_TRUE(settings.IsWmpInstalled());
  EXPECT_FALSE(CAppSettings().IsWmpInstalled());
}

TEST_F(PlayerDetectionTest, RealPlayerIsAskedAgainEveryTime) {
  struct Case {
    const char* what;
    bool classKey;
    const char* key;  // where the installation is recorded, or NULL
    const char* install;
    const char* version;
    BOOL usable;
  };
  // The first three rows are usable and the last four are not. The word in install is compared
  // without regard to case, and the Wow6432Node key is enough by itself.
  const Case cases[] = {
      {"all there", true, kReal, "success", "12.0.0.13", TRUE},
      {"install in capitals", true, kReal, "SUCCESS", "6.0.14.806", TRUE},
      {"only the Wow6432Node key", true, kRealWow, "success", "12.0.0.1", TRUE},
      {"no class key", false, kReal, "success", "12.0.0.13", FALSE},
      {"no installation key", true, nullptr, "success", "12.0.0.13", FALSE},
      {"install failed", true, kReal, "failed", "12.0.0.13", FALSE},
      {"an old version", true, kReal, "success", "6.0.11.868", FALSE},
  };
  // One object for the whole table, on purpose: if it kept the yes of the first rows, the later
  // rows would fail.
  CAppSettings settings;
  for (const Case& c : cases) {
    DeleteKey(kRealClass);
    DeleteKey(kReal);
    DeleteKey(kRealWow);
    if (c.classKey) SetString(kRealClass, "", "control");
    if (c.key) {
      SetString(c.key, "install", c.install);
      SetString(c.key, "version", c.version);
    }
    EXPECT_EQ(settings.IsRealPlayerInstalled(), c.usable) << c.what;
  }
}

// Ties registration to detection: the values that AfxRegisterMediaControls writes must satisfy the
// version rules above. If either side is changed alone, this test breaks.
TEST_F(PlayerDetectionTest, TheLayersControlsRegisterAsUsablePlayers) {
  CAppSettings before;
  EXPECT_FALSE(before.IsWmpInstalled());
  EXPECT_FALSE(before.IsRealPlayerInstalled());
  ASSERT_TRUE(AfxRegisterMediaControls());
  // Asked through a new object, though a no is not shown to be kept, so the answer rests on the
  // registry as it is now.
  CAppSettings after;
  EXPECT_TRUE(after.IsWmpInstalled());
  EXPECT_TRUE(after.IsRealPlayerInstalled());
  EXPECT_TRUE(AfxRegisterMediaControls()) << "registering again";

  AfxSetRegistryReadOnly(TRUE);
  EXPECT_TRUE(CAppSettings().IsWmpInstalled()) << "detection only reads";
  AfxSetRegistryReadOnly(FALSE);
}

// The program registers its controls at every start; a registration that finds them registered
// writes nothing (each write of the hive goes to the disk at once).
TEST_F(PlayerDetectionTest, RegisteringAgainLeavesTheHiveFileAlone) {
  ASSERT_TRUE(AfxRegisterMediaControls());
  // A second name for the file as it is: a hive written again is a new file under the first name.
  const std::string hive = Root() + "/registry/machine.hive", kept = hive + ".kept";
  // The link count tells whether the file was replaced. The file now has two names and a count of
  // 2; a new file moved over the first name would have a count of 1.
  ASSERT_EQ(link(hive.c_str(), kept.c_str()), 0);
  ASSERT_TRUE(AfxRegisterMediaControls());
  struct stat after {};
  ASSERT_EQ(stat(hive.c_str(), &after), 0);
  EXPECT_EQ(after.st_nlink, 2u) << "the hive was written again";
  // The second name has done its work; the steps below are meant to write the hive again.
  unlink(kept.c_str());

  // A value that no longer holds what registration writes is written again.
  SetString(kReal, "version", "6.0.9.584");
  EXPECT_FALSE(CAppSettings().IsRealPlayerInstalled());
  ASSERT_TRUE(AfxRegisterMediaControls());
  EXPECT_TRUE(CAppSettings().IsRealPlayerInstalled());
  // The same for a number: registration has to compare the stored data and not just look whether
  // the value exists.
  SetDword(kWmpSetup, "IsInstalled", 0);
  EXPECT_FALSE(CAppSettings().IsWmpInstalled());
  ASSERT_TRUE(AfxRegisterMediaControls());
  EXPECT_TRUE(CAppSettings().IsWmpInstalled());
}

TEST_F(PlayerDetectionTest, TheQuickTimeVersionIsItsMajorNumber) {
  // Without the class key the version is 0, the same answer as for a version that has no leading
  // number.
  EXPECT_EQ(CAppSettings().GetQuickTimeVersion(), 0);
  struct Case {
    const char* version;
    long major;
  };
  // The number ends at a dot or a comma: "7.6.9" and "7,1" both give 7, "10.1" gives 10 with both
  // digits, and "x" gives 0.
  const Case cases[] = {{"7.6.9", 7}, {"10.1", 10}, {"7,1", 7}, {"x", 0}};
  for (const Case& c : cases) {
    SetString(kQuickTimeClass, "Version", c.version);
    EXPECT_EQ(CAppSettings().GetQuickTimeVersion(), c.major) << c.version;
  }
}

}  // namespace
