/*
 * Checks that profile settings end up as values in the registry and come back with the right type.
 * Until a company and application name are set, reads give the caller's default and writes are
 * refused; after that, sections and entries map to keys and values under one path. The tests write
 * through the profile calls and read back through them, and in one place through the raw registry
 * calls, which pins the stored layout as well. The key has to be set before the first write.
 */
#include "system/AppProfile.h"

#include <gtest/gtest.h>

#include "helpers/DataRoot.h"
#include "system/Registry.h"

namespace {

class AppProfileTest : public qvtest::DataRootTest {};

TEST_F(AppProfileTest, WithoutARegistryKeyThereIsNoProfile) {
  EXPECT_STREQ(AfxGetProfileRegistryKey(), "");
  // The default comes back unchanged when there is no key, so a caller can't tell a missing entry
  // from one that holds that value.
  EXPECT_EQ(AfxGetProfileInt("", "LanguageId", 7), 7u);
  EXPECT_FALSE(AfxWriteProfileInt("", "LanguageId", 9));
  EXPECT_STREQ(AfxGetProfileString("S", "e", "dflt"), "dflt");
  EXPECT_EQ(AfxGetAppRegistryKey(), nullptr);
}

TEST_F(AppProfileTest, EntriesLiveUnderTheCompanyAndApplicationKey) {
  AfxSetProfileRegistryKey("Tessmark", "Quovantero");
  EXPECT_STREQ(AfxGetProfileRegistryKey(), "Software\\Tessmark\\Quovantero");
  // Reading a missing entry creates nothing.
  EXPECT_EQ(AfxGetProfileInt("", "LanguageId", 0), 0u);
  HKEY probe = nullptr;
  // Even the company key must be missing here: neither setting the profile key nor reading an
  // entry may create it. The first write below does.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tessmark", 0, KEY_READ, &probe), ERROR_FILE_NOT_FOUND);

  ASSERT_TRUE(AfxWriteProfileInt("", "LanguageId", 0x0407));
  // A negative number is read back as unsigned with the same 32 bits: -20 becomes 4294967276.
  ASSERT_TRUE(AfxWriteProfileInt("Window", "Left", -20));
  ASSERT_TRUE(AfxWriteProfileString("Paths", "Last", "/tmp/x"));

  struct Case {
    const char* section;
    const char* entry;
    UINT asInt;
    const char* asString;
  } cases[] = {
      {"", "LanguageId", 0x0407, "dflt"},    // a number is not a string
      {"", "languageid", 0x0407, "dflt"},    // names ignore case
      {"Window", "Left", (UINT)-20, "dflt"},
      {"Paths", "Last", 5, "/tmp/x"},        // a string is not a number
      {"Paths", "Missing", 5, "dflt"},
      {"Nowhere", "Last", 5, "dflt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.entry);
    // The default 5 differs from both stored numbers, so a 5 can only mean that the entry was
    // missing or was no number.
    EXPECT_EQ(AfxGetProfileInt(c.section, c.entry, 5), c.asInt);
    EXPECT_STREQ(AfxGetProfileString(c.section, c.entry, "dflt"), c.asString);
  }
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tessmark\\Quovantero", 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD v = 0, size = 4, type = 0;
  EXPECT_EQ(RegQueryValueExA(k, "LanguageId", nullptr, &type, (LPBYTE)&v, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, (DWORD)REG_DWORD);
  EXPECT_EQ(v, 0x0407u);
  RegCloseKey(k);

  // A NULL value removes the entry, a NULL entry the section.
  EXPECT_TRUE(AfxWriteProfileString("Paths", "Last", nullptr));
  EXPECT_STREQ(AfxGetProfileString("Paths", "Last", "gone"), "gone");
  EXPECT_TRUE(AfxWriteProfileString("Window", nullptr, nullptr));
  EXPECT_EQ(AfxGetProfileInt("Window", "Left", 3), 3u);
  // The empty section is the application key itself, where LanguageId was found above; removing it
  // whole is refused.
  EXPECT_FALSE(AfxWriteProfileString("", nullptr, nullptr));
}

TEST_F(AppProfileTest, ReadOnlyRegistryKeepsReadsAndRefusesWrites) {
  AfxSetProfileRegistryKey("Tessmark", "Quovantero");
  ASSERT_TRUE(AfxWriteProfileInt("", "LanguageId", 9));
  AfxSetRegistryReadOnly(TRUE);
  // The default is 0, so the 9 must come from the registry.
  EXPECT_EQ(AfxGetProfileInt("", "LanguageId", 0), 9u);
  EXPECT_FALSE(AfxWriteProfileInt("", "LanguageId", 10));
  EXPECT_FALSE(AfxWriteProfileString("New", "e", "v"));
  AfxSetRegistryReadOnly(FALSE);
}

}  // namespace
