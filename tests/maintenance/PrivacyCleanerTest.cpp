// The privacy cleaner on folders of the test's data root (never a link followed out of them), on
// the registry's MRU keys, and its pure conversions.
#include "maintenance/PrivacyCleaner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/RegistryKey.h"
#include "helpers/DataRoot.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh tree with one example of everything the walks treat differently:
// read-only files, two spellings of desktop.ini, a hidden folder, and links to a folder and to a
// file that lie outside.
class PrivacyCleanerTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    folder = Root() + "/clean";
    outside = Root() + "/outside";
    qvtest::WriteFile(outside + "/keep.txt", "outside");
    qvtest::WriteFile(outside + "/deep/keep2.txt", "outside too");
    qvtest::WriteFile(folder + "/a.txt", "12345");
    qvtest::WriteFile(folder + "/Desktop.ini", "[x]");
    qvtest::WriteFile(folder + "/desktop.ini", "[y]");
    qvtest::WriteFile(folder + "/ro.txt", "read only");
    // On POSIX systems deleting a file depends on the rights of its folder, not on the file's own
    // mode. When a read-only file stays, that is the cleaner's decision and not a refusal by the
    // file system.
    chmod((folder + "/ro.txt").c_str(), 0444);
    qvtest::WriteFile(folder + "/sub/b.txt", "1234567890");
    qvtest::WriteFile(folder + "/sub/ro/c.txt", "c");
    chmod((folder + "/sub/ro/c.txt").c_str(), 0444);
    qvtest::WriteFile(folder + "/.hidden/d.txt", "d");
    // Both links lead to the files ExpectOutsideIntact reads, so a walk that followed one and
    // deleted there would be noticed.
    fs::create_directory_symlink(outside, folder + "/dirlink");
    fs::create_symlink(outside + "/keep.txt", folder + "/filelink");
  }
  // The entries below the folder, relative to it, in order.
  std::vector<std::string> Tree() const {
    std::vector<std::string> names;
    // A missing folder gives the same empty list as an emptied one, so a test that cares must
    // check for the folder separately.
    if (!fs::exists(folder)) return names;
    // The iterator does not follow directory links by default: a surviving dirlink appears as one
    // name, without the contents of its target.
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
      names.push_back(fs::relative(it->path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void ExpectOutsideIntact() const {
    EXPECT_EQ(qvtest::ReadFile(outside + "/keep.txt"), "outside");
    EXPECT_EQ(qvtest::ReadFile(outside + "/deep/keep2.txt"), "outside too");
  }
  std::string folder;
  std::string outside;
  CPrivacyCleaner cleaner;
};

TEST_F(PrivacyCleanerTest, TheLocalApplicationDataFolderIsTheDataRootsWithoutItsSeparator) {
  EXPECT_EQ(std::string(cleaner.GetLocalAppDataFolder()), Root() + "/local");
  // The folders the shell has no answer for are empty or fall back, and nothing throws.
  EXPECT_EQ(std::string(cleaner.GetProfileFolder()), "");
  EXPECT_EQ(std::string(cleaner.GetWindowsTempFolder()), Root() + "/windows/Temp");
  CString* items = nullptr;
  // Starts at -1 so that the 0 below must have been written by the call, even though it reports
  // E_NOTIMPL.
  int count = -1;
  EXPECT_EQ(cleaner.ListRecycleBinItems(items, count), E_NOTIMPL);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(cleaner.QueryRecycleBin("C:\\"), E_NOTIMPL);
  EXPECT_EQ(cleaner.PurgeUrlCache(TRUE), 0);
}

TEST_F(PrivacyCleanerTest, ListingSkipsTheDotsAndDesktopIniInItsOwnSpelling) {
  CString* entries = nullptr;
  int count = 0;
  ASSERT_TRUE(cleaner.ListFolderEntries(folder.c_str(), "*.*", entries, count));
  // The names are copied first because the array belongs to the caller, who must free it with
  // delete[].
  std::vector<std::string> names(entries, entries + count);
  delete[] entries;
  std::sort(names.begin(), names.end());
  // Of the two spellings only "Desktop.ini" is left out, so the comparison heeds case. Hidden
  // entries and links are listed like the others.
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a.txt", "desktop.ini", "dirlink", "filelink", "ro.txt",
                                              "sub"}));
  EXPECT_FALSE(cleaner.ListFolderEntries((Root() + "/missing").c_str(), "*.*", entries, count));
  // The count still held 7 from the first listing, so a failed call has to reset it.
  EXPECT_EQ(count, 0);
}

TEST_F(PrivacyCleanerTest, TheWalksRemoveLinksNotWhatTheyPointAtAndStayInTheirFolder) {
  // The names in left must be in the byte order Tree sorts by, capitals before small letters.
  // Unlike the tree walk, the two contents walks also remove read-only files and the hidden
  // folder; the one that keeps desktop.ini keeps it in both spellings.
  struct Case {
    const char* what;
    std::function<void(CPrivacyCleaner&, const CString&)> walk;
    std::vector<std::string> left;
  } cases[] = {
      // The tree walk descends only into plain folders (a hidden one is tried as a file and
      // stays) and removes files as they are: read-only ones stay, and the folders that hold them.
      {"tree", [](CPrivacyCleaner& c, const CString& f) { EXPECT_TRUE(c.DeleteFolderTree(f, f)); },
       {".hidden", ".hidden/d.txt", "ro.txt", "sub", "sub/ro", "sub/ro/c.txt"}},
      {"contents keeping desktop.ini",
       [](CPrivacyCleaner& c, const CString& f) { EXPECT_TRUE(c.DeleteFolderContents(f, FALSE, FALSE)); },
       {"Desktop.ini", "desktop.ini"}},
      {"contents with desktop.ini",
       [](CPrivacyCleaner& c, const CString& f) { EXPECT_TRUE(c.DeleteFolderContents(f, TRUE, TRUE)); },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // GoogleTest sets the fixture up once per test, but each walk uses up the tree, so it is
    // rebuilt by hand for every case.
    TearDown();
    SetUp();
    c.walk(cleaner, folder.c_str());
    EXPECT_TRUE(fs::is_directory(folder)) << "the folder itself stays";
    EXPECT_EQ(Tree(), c.left);
    ExpectOutsideIntact();
  }
  EXPECT_FALSE(cleaner.DeleteFolderContents((Root() + "/missing").c_str(), FALSE, FALSE));
}

TEST_F(PrivacyCleanerTest, TheFolderSizeCountsFilesBelowWithoutLinksAndAddsToTheTotal) {
  // Starting at 100 tells adding from overwriting: the 31 bytes counted must give 131.
  DWORD total = 100;
  cleaner.GetFolderSize(folder.c_str(), total);
  // a.txt 5, both desktop.ini 6, ro.txt 9, sub/b.txt 10, sub/ro/c.txt 1; not .hidden, not the links.
  EXPECT_EQ(total, 100u + 5 + 6 + 9 + 10 + 1);
  EXPECT_EQ(cleaner.GetFileSizeByName((folder + "/sub/b.txt").c_str()), 10u);
  // A missing file has size 0, so the result alone does not tell it from an empty one.
  EXPECT_EQ(cleaner.GetFileSizeByName((folder + "/none").c_str()), 0u);
}

TEST_F(PrivacyCleanerTest, WipingZeroesAllButTheFirst64BytesAndNeverWritesThroughALink) {
  // The sizes lie on both sides of the 64-byte limit: 25000 bytes keep 64 and get 24936 zeros,
  // while files of 64 and 10 bytes open but stay unchanged. Size 0 stands for a file that is never
  // created, not for an empty one.
  struct Case {
    const char* name;
    size_t size;
    BOOL opened;
    size_t kept;  // bytes left as they were
  } cases[] = {
      {"big.dat", 25000, TRUE, 64}, {"small.dat", 64, TRUE, 64}, {"tiny.dat", 10, TRUE, 10}, {"none.dat", 0, FALSE, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.size) qvtest::WriteFile(folder + "/" + c.name, std::string(c.size, 'x'));
    EXPECT_EQ(cleaner.WipeFile(folder.c_str(), c.name), c.opened);
    if (!c.size) continue;
    std::string bytes = qvtest::ReadFile(folder + "/" + c.name);
    // Comparing the whole content also shows that wiping keeps the file's length.
    EXPECT_EQ(bytes, std::string(c.kept, 'x') + std::string(c.size - c.kept, '\0'));
  }
  // A link is turned down with the same FALSE as a missing file.
  EXPECT_FALSE(cleaner.WipeFile(folder.c_str(), "filelink"));
  ExpectOutsideIntact();
}

TEST_F(PrivacyCleanerTest, AnIndexFileInUseIsWipedBeforeItIsDeleted) {
  const std::string index = folder + "/sub/INDEX.DAT";
  qvtest::WriteFile(index, std::string(200, 'i'));
  // An open stream keeps the file's data alive after its name is deleted, which is the only way
  // left to see what was in it at that moment. The stream must therefore be opened before the
  // cleaner runs.
  std::ifstream inUse(index, std::ios::binary);
  ASSERT_TRUE(inUse.is_open());
  EXPECT_TRUE(cleaner.DeleteFolderContents(folder.c_str(), FALSE, TRUE));
  EXPECT_FALSE(fs::exists(index));
  std::string seen((std::istreambuf_iterator<char>(inUse)), std::istreambuf_iterator<char>());
  // Of the 200 bytes the first 64 stay and the other 136 are zero; a plain delete would have left
  // 200 times 'i'.
  EXPECT_EQ(seen, std::string(64, 'i') + std::string(136, '\0'));
}

TEST_F(PrivacyCleanerTest, TheRunListIsEmptiedAndKeptTheSearchListsNeedAnOlderSystem) {
  const char* run = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU";
  {
    CRegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, run));
    // The data comes first and the value's name second: value "a" holds "notepad".
    ASSERT_TRUE(key.SetStringValue("notepad", "a"));
    ASSERT_TRUE(key.SetStringValue("calc", "b"));
    ASSERT_TRUE(key.SetSubkeyString("Old", "x", "c"));
  }
  CString* values = nullptr;
  DWORD count = 0;
  ASSERT_TRUE(cleaner.ReadRunMRU(values, count));
  std::vector<std::string> read(values, values + count);
  delete[] values;
  std::sort(read.begin(), read.end());
  // The list holds the data of the key's own values, neither their names nor anything from the
  // subkey Old.
  EXPECT_EQ(read, (std::vector<std::string>{"calc", "notepad"}));

  EXPECT_TRUE(cleaner.ClearRunMRU());
  CRegistryKey key;
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, run)) << "the key stays";
  // Any number but 0 would do here; it shows that the count was really written.
  DWORD left = 99;
  ASSERT_TRUE(key.CountValues(REG_SZ, left));
  EXPECT_EQ(left, 0u);
  CRegistryKey old;
  EXPECT_FALSE(old.Open(HKEY_CURRENT_USER, (std::string(run) + "\\Old").c_str())) << "its subkeys go";

  // The layer reports Windows 7, which has no search lists in the table.
  EXPECT_FALSE(cleaner.ClearSearchMRU());
  EXPECT_FALSE(cleaner.ClearComputerMRU());
  EXPECT_FALSE(cleaner.ReadSearchMRU(values, count));
}

// The expected numbers fit the part before the first dot times 10^10, plus the remaining digits
// read as one number without dots. For 6.0.2900.2180 that is 60000000000 + 29002180 = 60029002180;
// "8" has no remaining digits and gives 80000000000. Without a value the result is the fixed
// 44030800.
TEST_F(PrivacyCleanerTest, TheBrowserVersionBecomesOneNumber) {
  struct Case {
    const char* version;  // nullptr: no value
    ULONGLONG number;
  } cases[] = {
      {nullptr, 44030800ull},
      {"6.0.2900.2180", 60029002180ull},
      {"11.0.9600.17843", 110960017843ull},
      {"7.0", 70000000000ull},
      {"8", 80000000000ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version ? c.version : "none");
    CRegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer"));
    if (c.version) ASSERT_TRUE(key.SetStringValue(c.version, "Version"));
    else key.DeleteValue("Version");
    key.Close();
    EXPECT_EQ(cleaner.GetIEVersionNumber(), c.number);
  }
}

TEST_F(PrivacyCleanerTest, ShellStringsBecomeText) {
  wchar_t wide[] = L"Gr\u00f6\u00dfe \u20ac";
  STRRET w = {};
  w.uType = STRRET_WSTR;
  w.pOleStr = wide;
  // The wide text comes back as UTF-8. The literal is split before the "e" because that letter is
  // a hex digit and would otherwise be read as part of the \x9f escape.
  EXPECT_EQ(std::string(cleaner.StrRetToText(w, nullptr)), "Gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac");
  STRRET inlined = {};
  inlined.uType = STRRET_CSTR;
  std::snprintf(inlined.cStr, sizeof inlined.cStr, "inline");
  EXPECT_EQ(std::string(cleaner.StrRetToText(inlined, nullptr)), "inline");
  const BYTE item[] = {'x', 'x', 'i', 'd', 0};
  STRRET offset = {};
  offset.uType = STRRET_OFFSET;
  // Counted in bytes from the start of item: 2 skips both 'x' and leaves "id". Only this form
  // needs the item, so the others can pass nullptr.
  offset.uOffset = 2;
  EXPECT_EQ(std::string(cleaner.StrRetToText(offset, item)), "id");
}

}  // namespace
