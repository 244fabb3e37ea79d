/*
 * Checks Win32 locale and version calls against fixed tables of expected values. The process
 * environment is the shared input: the language calls read it when they are called, so a test sets
 * the variables first and then asks. Locale queries follow the Win32 buffer rules, where the
 * result counts the closing zero and a null buffer asks for the size. The version checks read the
 * same 6.1 from a structure and from a packed number.
 */
#include "system/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "system/OsVersion.h"

namespace {

TEST(LocaleTest, LanguageComesFromTheEnvironment) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    // `user` is expected from both the user and the system call, `ui` from the UI call. With
    // LC_MESSAGES fr_CA over LANG de_DE only `ui` turns French (0x0C0C); LC_ALL pt_BR overrides
    // both.
    LANGID user, ui;
  } cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", 0x0407, 0x0407},
      {nullptr, nullptr, "de_AT.UTF-8", 0x0C07, 0x0C07},
      {nullptr, "fr_CA.UTF-8", "de_DE.UTF-8", 0x0407, 0x0C0C},
      {"pt_BR.UTF-8", "fr_FR", "de_DE", 0x0416, 0x0416},
      {nullptr, nullptr, "C", 0x0409, 0x0409},
      {nullptr, nullptr, nullptr, 0x0409, 0x0409},
      {nullptr, nullptr, "xx_YY", 0x0409, 0x0409},
      {nullptr, nullptr, "de_LU", 0x0407, 0x0407},  // an unknown region: the language's first
      {nullptr, nullptr, "en_GB.ISO-8859-1@euro", 0x0809, 0x0809},
  };
  for (const Case& c : cases) {
    // A null value has to unset the variable, or the previous case's setting would still decide
    // this one.
    auto set = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
    set("LC_ALL", c.lcAll);
    set("LC_MESSAGES", c.lcMessages);
    set("LC_CTYPE", nullptr);
    set("LANG", c.lang);
    EXPECT_EQ(GetUserDefaultLangID(), c.user) << (c.lang ? c.lang : "-");
    EXPECT_EQ(GetSystemDefaultLangID(), c.user);
    EXPECT_EQ(GetUserDefaultUILanguage(), c.ui) << (c.lang ? c.lang : "-");
  }
}

TEST(LocaleTest, LocaleInfoNamesTheLanguage) {
  struct Case {
    LCID lcid;
    LCTYPE type;
    const char* value;
  } cases[] = {
      {0x0407, LOCALE_SABBREVLANGNAME, "DEU"},   {0x0C07, LOCALE_SABBREVLANGNAME, "DEA"},
      {0x0007, LOCALE_SABBREVLANGNAME, "DEU"},   {0x0409, LOCALE_SABBREVLANGNAME, "ENU"},
      {0x0407, LOCALE_SLANGUAGE, "German (Germany)"}, {0x0407, LOCALE_SNATIVELANGNAME, "Deutsch"},
      {0x040C, LOCALE_SNATIVELANGNAME, "fran\xC3\xA7" "ais"}, {0x0407, LOCALE_IDEFAULTANSICODEPAGE, "65001"},
      {0x0407, LOCALE_ILANGUAGE, "0407"},        {0x0411, LOCALE_SISO639LANGNAME, "ja"},
      {0x0416, LOCALE_SISO3166CTRYNAME, "BR"},
  };
  for (const Case& c : cases) {
    char buf[64] = {};
    // The result counts the closing zero: "DEU" gives 4.
    EXPECT_EQ(GetLocaleInfoA(c.lcid, c.type, buf, sizeof buf), (int)std::strlen(c.value) + 1) << c.value;
    EXPECT_STREQ(buf, c.value);
  }
  char small[4];
  EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_SABBREVLANGNAME, small, 4), 4);  // "DEU" fits exactly
  EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_SLANGUAGE, small, 4), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  // Asking for the size: 16 characters of "German (Germany)" and the zero.
  EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_SLANGUAGE, nullptr, 0), 17);
  EXPECT_EQ(GetLocaleInfoA(0x0477, LOCALE_SLANGUAGE, small, 4), 0);  // a language we do not know
  setenv("LC_ALL", "it_IT.UTF-8", 1);
  char user[8];
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, user, sizeof user), 4);
  EXPECT_STREQ(user, "ITA");
  unsetenv("LC_ALL");
}

TEST(LocaleTest, VersionOfWindowsIsNt61) {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(info.dwMajorVersion, 6u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  // A size smaller than the structure is refused.
  info.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionExA(&info));
  DWORD v = GetVersion();
  // The major version is the low byte and the minor the next one, so 6.1 gives a low word of
  // 0x0106.
  EXPECT_EQ(LOBYTE(LOWORD(v)), 6);
  EXPECT_EQ(HIBYTE(LOWORD(v)), 1);
  EXPECT_EQ(v & 0x80000000u, 0u);  // the NT family
}

}  // namespace
