/*
 * Reads version data by two routes: CFileVersion, which picks a translation to suit the user's
 * language, and CVersionInfoBlock, where the caller selects one by index. The running program
 * supplies the expected build values, and a resource module assembled from the tables below
 * supplies a block without any language. Both classes are also loaded from a file that has no
 * version data, to show that a failed load discards what an earlier one had read.
 */
#include "foundation/FileVersion.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/VersionInfoBlock.h"
#include "system/Module.h"
#include "system/Resources.h"

namespace {

TEST(FileVersionTest, ProgramFileGivesTheBuildsVersionStrings) {
  CFileVersion version;
  ASSERT_TRUE(version.Create());
  EXPECT_STREQ(version.GetCompanyName(), QV_COMPANY_NAME);
  EXPECT_STREQ(version.GetFileVersionString(), QV_VERSION_STRING);
  EXPECT_STREQ(version.GetProductVersionString(), QV_VERSION_STRING);
  EXPECT_STREQ(version.GetPrivateBuild(), QV_BUILD_NUMBER);
  EXPECT_STREQ(version.GetProductName(), "Quovantero");
  EXPECT_STREQ(version.GetOriginalFileName(), "quovantero");
  EXPECT_STREQ(version.GetSpecialBuild(), "");
  // Parts are numbered from the right of major.minor.patch.x, except that the last one is 4: major
  // is 3, minor 2 and patch 1.
  EXPECT_EQ(version.GetFileVersionPart(3), QV_VERSION_MAJOR);
  EXPECT_EQ(version.GetFileVersionPart(2), QV_VERSION_MINOR);
  EXPECT_EQ(version.GetFileVersionPart(1), QV_VERSION_PATCH);
  EXPECT_EQ(version.GetFileVersionPart(4), 0);
  EXPECT_EQ(version.GetFileType(), VFT_APP);

  // The same object is used again, so the empty name and the 0 below prove that nothing from the
  // program's block remains.
  EXPECT_FALSE(version.Create("/bin/sh"));
  EXPECT_STREQ(version.GetCompanyName(), "");
  EXPECT_EQ(version.GetFileVersionPart(3), 0);
}

TEST(FileVersionTest, TranslationFollowsTheUsersLanguage) {
  struct Case {
    LANGID user;
    std::vector<WORD> languages;
    WORD chosen;
  } cases[] = {
      {0x0407, {0x0409, 0x0407}, 0x0407},          // the same language
      {0x0C07, {0x0409, 0x0407}, 0x0407},          // the same low byte
      {0x0411, {0x0407, 0x0000}, 0x0000},          // neutral
      {0x0411, {0x0407, 0x0400}, 0x0400},          // low byte 0
      {0x0411, {0x0407, 0x0809, 0x0409}, 0x0809},  // English, the first one
      {0x0411, {0x0407, 0x040C}, 0x0407},          // else the first entry
      {0x0409, {0x0409}, 0x0409},
  };
  for (const Case& c : cases) {
    std::vector<DWORD> table;
    // An entry holds the language in its low word and the code page, here 1200, in its high word.
    for (WORD l : c.languages) table.push_back(MAKELONG(l, 1200));
    // The rules are tried in the order of the rows, and a better rule beats an earlier place in
    // the table. For user 0x0C07 the low byte 07 picks 0x0407 although 0x0409 comes first.
    DWORD t = CFileVersion::ChooseTranslation(table.data(), (UINT)table.size(), c.user);
    EXPECT_EQ(LOWORD(t), c.chosen) << std::hex << c.user;
    EXPECT_EQ(HIWORD(t), 1200);
  }
  // With no table at all the choice falls to US English, 0x0409, with code page 1200.
  EXPECT_EQ(CFileVersion::ChooseTranslation(nullptr, 0, 0x0407), (DWORD)MAKELONG(0x0409, 1200));
}

// A language module whose version block holds only a neutral string table.
const AFX_VERSION_NODE kNeutralStrings[] = {{"CompanyName", "Neutral Co", nullptr, 0, nullptr, 0},
                                            {"FileVersion", "2.5", nullptr, 0, nullptr, 0}};
// The table's name is language and code page in hexadecimal: 0000, then 04B0, which is 1200. It
// has to agree with the translation pair below, or the strings are not found under it.
const AFX_VERSION_NODE kNeutralTable[] = {{"000004B0", nullptr, nullptr, 0, kNeutralStrings, 2}};
const WORD kNeutralTranslation[] = {0x0000, 1200};
const AFX_VERSION_NODE kNeutralVar[] = {{"Translation", nullptr, kNeutralTranslation, 2, nullptr, 0}};
const AFX_VERSION_NODE kNeutralBlocks[] = {{"StringFileInfo", nullptr, nullptr, 0, kNeutralTable, 1},
                                           {"VarFileInfo", nullptr, nullptr, 0, kNeutralVar, 1}};
// The version numbers pack major and minor into one value: 0x00020005 is 2 in the high word and 5
// in the low word, matching the "2.5" of the strings.
const AFX_VERSION_INFO kNeutral = {
    {VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION, 0x00020005, 0, 0x00020005, 0, 0x3F, 0, VOS_NT_WINDOWS32, VFT_DLL, 0, 0, 0},
    kNeutralBlocks,
    2};
// Type 16 is RT_VERSION, and a version resource has the id 1.
const AFX_RESOURCE_ENTRY kNeutralEntries[] = {{16, nullptr, 1, nullptr, 0, nullptr, 0, &kNeutral}};
const AFX_RESOURCE_TABLE kNeutralModule = {0, nullptr, 0, kNeutralEntries, 1};

TEST(FileVersionTest, NeutralStringTableServesEveryLanguageAndMissingBuildIsEmpty) {
  // The test writes no file at this path; the name alone connects the module with the Create calls
  // below.
  HINSTANCE m = AfxCreateResourceModule("/opt/q/neutral.dll", &kNeutralModule);
  for (const char* lang : {"de_DE.UTF-8", "ja_JP.UTF-8", "C"}) {
    // LC_ALL and LC_CTYPE take precedence over LANG, so they must be unset for the language under
    // test to count.
    setenv("LANG", lang, 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    CFileVersion version;
    ASSERT_TRUE(version.Create("/opt/q/neutral.dll")) << lang;
    EXPECT_STREQ(version.GetCompanyName(), "Neutral Co") << lang;
    EXPECT_STREQ(version.GetFileVersionString(), "2.5") << lang;
    EXPECT_STREQ(version.GetPrivateBuild(), "") << lang;
    // A caller that turns the missing build number into an integer gets 0.
    EXPECT_EQ(std::atoi(version.GetPrivateBuild()), 0);
    EXPECT_EQ(version.GetFileVersionPart(3), 2);
    EXPECT_EQ(version.GetFileVersionPart(2), 5);
  }
  AfxFreeResourceModule(m);
}

TEST(FileVersionTest, VersionInfoBlockReadsOneTranslationAtATime) {
  CVersionInfoBlock block;
  // Code page 1252 is the answer while nothing is loaded. The last line of the test expects it
  // again after a failed Load.
  EXPECT_EQ(block.GetCodePage(), 1252);
  EXPECT_STREQ(block.GetCompanyName(), "");
  CString path = AfxGetResourceModulePath(AfxGetInstanceHandle());
  ASSERT_TRUE(block.Load(path));
  EXPECT_EQ(block.GetTranslationCount(), 1u);
  EXPECT_EQ(block.GetLanguage(), 0x0409);
  EXPECT_EQ(block.GetCodePage(), 1200);
  EXPECT_STREQ(block.GetCompanyName(), QV_COMPANY_NAME);
  EXPECT_STREQ(block.GetOriginalFilename(), "quovantero");
  EXPECT_STREQ(block.GetProductname(), "Quovantero");
  EXPECT_STREQ(block.GetPrivateBuild(), QV_BUILD_NUMBER);
  // The four parts take 16 bits each with major at the top, so a shift by 48 leaves major alone.
  EXPECT_EQ(block.GetFileVersion64() >> 48, (ULONGLONG)QV_VERSION_MAJOR);
  // Translations count from 0, so with one present index 1 is already past the end: a null pointer
  // here, FALSE from SelectTranslation.
  EXPECT_EQ(block.GetTranslation(1), nullptr);
  EXPECT_TRUE(block.SelectTranslation(0));
  EXPECT_FALSE(block.SelectTranslation(1));
  EXPECT_FALSE(block.Load("/bin/sh"));
  EXPECT_EQ(block.GetFixedInfo(), nullptr);
  EXPECT_EQ(block.GetCodePage(), 1252);
}

}  // namespace
