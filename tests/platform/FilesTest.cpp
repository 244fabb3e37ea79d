/*
 * Checks Win32 and MFC style file calls against real files on a POSIX file system: wildcard
 * searches, CFile, attributes, deletion and the special folders. The tests work below Root(), so
 * expected paths are built from it. MakeListing lays out one fixed folder for the two search
 * tests, and Find turns a search into a sorted list of names that can be compared whole. Errors
 * are read through GetLastError straight after the failing call, because a later call may replace
 * the value.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "helpers/DataRoot.h"
#include "system/File.h"
#include "system/FileFind.h"
#include "system/Files.h"
#include "system/SpecialFolders.h"

namespace {

namespace fs = std::filesystem;

class FilesTest : public qvtest::DataRootTest {
 protected:
  // The search tests depend on exactly these names: eight files of five bytes and one folder. A
  // name added here changes the expected lists and the entry count.
  std::string MakeListing() {
    std::string d = Root() + "/list";
    for (const char* name : {"a.txt", "b.TXT", "abc.dll", "ab.dll", "abcd.dll", "readme", "x.y.z", ".hidden"})
      qvtest::WriteFile(d + "/" + name, "12345");
    fs::create_directories(d + "/sub");
    return d;
  }

  // Gives an empty list both when the folder is missing and when nothing matches.
  std::vector<std::string> Find(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled data with the first entry, so the name is stored before
    // the next one is asked for.
    do names.push_back(data.cFileName);
    while (FindNextFileA(h, &data));
    // Read before FindClose, which could replace the error. It tells a search that ran to its end
    // from one that broke off.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
    FindClose(h);
    std::sort(names.begin(), names.end());  // "." and ".." sort first
    return names;
  }
};

TEST_F(FilesTest, FindMatchesStarAndQuestionMarkIgnoringCase) {
  std::string d = MakeListing();
  using V = std::vector<std::string>;
  // With wildcards case is ignored and "*.*" also takes names without a dot, such as "readme". The
  // pattern "*.*.*" takes ".." because each star may match nothing.
  struct Case {
    std::string pattern;
    V names;
  } cases[] = {
      {d + "/*.*", {".", "..", ".hidden", "a.txt", "ab.dll", "abc.dll", "abcd.dll", "b.TXT", "readme", "sub", "x.y.z"}},
      {d + "\\*", {".", "..", ".hidden", "a.txt", "ab.dll", "abc.dll", "abcd.dll", "b.TXT", "readme", "sub", "x.y.z"}},
      {d + "\\*.txt", {"a.txt", "b.TXT"}},
      {d + "/???.dll", {"abc.dll"}},
      {d + "/ab*.DLL", {"ab.dll", "abc.dll", "abcd.dll"}},
      {d + "/*.*.*", {"..", "x.y.z"}},  // the dots match like any other name
      {d + "/?", {"."}},
      {d + "/README", {}},  // a name without wildcards is looked up as it is
      {d + "/readme", {"readme"}},
      {d + "/nothing*", {}},
      {Root() + "/no-such-folder/*.*", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.pattern), c.names) << c.pattern;
}

TEST_F(FilesTest, FileFindReachesTheLastEntryAndDescribesEach) {
  std::string d = MakeListing();
  chmod((d + "/readme").c_str(), 0444);
  fs::create_symlink(d + "/sub", d + "/sublink");
  CFileFind finder;
  ASSERT_TRUE(finder.FindFile((d + "\\*.*").c_str()));
  int entries = 0, dots = 0;
  BOOL more = TRUE;
  while (more) {
    // The result tells whether another entry follows, while the getters describe the entry just
    // reached. The last entry therefore comes with FALSE and must still be counted and checked.
    more = finder.FindNextFile();
    ++entries;
    if (finder.IsDots()) {
      ++dots;
      continue;
    }
    CString name = finder.GetFileName();
    EXPECT_EQ(finder.GetFilePath(), CString((d + "/").c_str()) + name);
    EXPECT_EQ(finder.IsDirectory(), name == "sub" || name == "sublink") << name;
    EXPECT_EQ(finder.IsReparsePoint(), name == "sublink") << name;
    EXPECT_EQ(finder.IsReadOnly(), name == "readme") << name;
    EXPECT_EQ(finder.IsHidden(), name == ".hidden") << name;
    if (!finder.IsDirectory()) {
      EXPECT_EQ(finder.GetLength(), 5u) << name;
    }
  }
  // Eight files, "sub", "sublink", "." and ".." make 12.
  EXPECT_EQ(entries, 12);
  EXPECT_EQ(dots, 2);
  EXPECT_FALSE(finder.FindNextFile());
  EXPECT_FALSE(CFileFind().FindFile((d + "/none*").c_str()));
}

TEST_F(FilesTest, FileWritesReadsAndFlushes) {
  std::string path = Root() + "\\data\\file.bin";
  ASSERT_TRUE(CreateDirectoryA((Root() + "\\data").c_str(), nullptr));
  // The other separator and a trailing slash still name the folder just made, so this must fail as
  // a duplicate.
  EXPECT_FALSE(CreateDirectoryA((Root() + "/data/").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  {
    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    f.Write("hello world", 11);
    f.Flush();
    EXPECT_EQ(f.GetLength(), 11u);
    EXPECT_EQ(f.GetFileName(), "file.bin");
    f.Close();
  }
  {
    CFile f(path.c_str(), CFile::modeRead);
    // The zeroed buffer ends the 11 bytes read with a null, which EXPECT_STREQ needs.
    char buf[32] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 11u);
    EXPECT_STREQ(buf, "hello world");
    // Offset 6 is the "w". Five bytes from there reach the end at 11, so the read after that gives
    // 0 and no error.
    f.Seek(6, CFile::begin);
    EXPECT_EQ(f.Read(buf, 5), 5u);
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(f.Read(buf, 5), 0u);
  }
  CFile missing;
  CFileException e;
  EXPECT_FALSE(missing.Open((Root() + "/none/x").c_str(), CFile::modeRead, &e));
  EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
  bool thrown = false;
  try {
    // The constructor has no return value to report through, so it throws a pointer, which the
    // catcher has to release with Delete.
    CFile f((Root() + "/none/x").c_str(), CFile::modeRead);
  } catch (CFileException* ex) {
    thrown = ex->m_cause == CFileException::fileNotFound;
    ex->Delete();
  }
  EXPECT_TRUE(thrown);
}

TEST_F(FilesTest, AttributesAndDeletionFollowTheProgramsExpectations) {
  std::string file = Root() + "/ro.txt";
  qvtest::WriteFile(file, "x");
  EXPECT_EQ(GetFileAttributesA(file.c_str()), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
  CFileStatus st;
  ASSERT_TRUE(CFile::GetStatus(file.c_str(), st));
  EXPECT_EQ(st.m_attribute, CFile::readOnly);
  EXPECT_EQ(st.m_size, 1u);
  // POSIX unlink ignores the file's own mode, so the refusal has to come from the read-only
  // attribute.
  EXPECT_FALSE(DeleteFileA(file.c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  // Writing the status back with the normal attribute lifts the protection, and the same deletion
  // then succeeds.
  st.m_attribute = CFile::normal;
  CFile::SetStatus(file.c_str(), st);
  EXPECT_TRUE(DeleteFileA(file.c_str()));
  EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(_access(file.c_str(), 0), -1);

  qvtest::WriteFile(Root() + "/full/x", "x");
  EXPECT_EQ(GetFileAttributesA((Root() + "\\full\\").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  // Mode 6 asks for reading and writing together.
  EXPECT_EQ(_access((Root() + "\\full\\x").c_str(), 6), 0);
  EXPECT_FALSE(RemoveDirectoryA((Root() + "/full").c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(DeleteFileA((Root() + "/full").c_str()));
  // A link is removed itself.
  fs::create_directory_symlink(Root() + "/full", Root() + "/link");
  EXPECT_EQ(GetFileAttributesA((Root() + "/link").c_str()), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_TRUE(RemoveDirectoryA((Root() + "/link").c_str()));
  // Removing the link must not reach through to the folder it points to.
  EXPECT_TRUE(fs::exists(Root() + "/full/x"));
}

TEST_F(FilesTest, SpecialFoldersLiveInTheDataRoot) {
  // CSIDL_FLAG_CREATE is or'ed into one id, so it has to be separated from the folder number
  // before the lookup.
  struct Case {
    int csidl;
    std::string folder;
  } cases[] = {
      {CSIDL_COMMON_APPDATA, Root() + "/common/"},
      {CSIDL_LOCAL_APPDATA, Root() + "/local/"},
      {CSIDL_APPDATA | CSIDL_FLAG_CREATE, Root() + "/appdata/"},
      {CSIDL_WINDOWS, Root() + "/windows/"},
      {CSIDL_SYSTEMX86, Root() + "/windows/system32/"},
  };
  for (const Case& c : cases) {
    char path[MAX_PATH] = {};
    EXPECT_EQ(SHGetFolderPathA(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK) << c.csidl;
    EXPECT_EQ(std::string(path), c.folder);
    EXPECT_TRUE(fs::is_directory(path)) << path;
    char again[MAX_PATH] = {};
    EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, again, c.csidl, TRUE));
    EXPECT_STREQ(again, path);
  }
  char path[MAX_PATH];
  EXPECT_EQ(SHGetFolderPathA(nullptr, 0x7F, nullptr, 0, path), E_INVALIDARG);

  char temp[MAX_PATH];
  DWORD n = GetTempPathA(sizeof temp, temp);
  // n leaves out the terminating null, so it is the length of the string.
  EXPECT_EQ(std::string(temp, n), Root() + "/temp/");
  struct stat st;
  ASSERT_EQ(stat(temp, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  char small[4];
  // On success the result excludes the null, but for a buffer that is too small it includes it,
  // hence n + 1.
  EXPECT_EQ(GetTempPathA(sizeof small, small), n + 1);  // the size it needs
  char windows[MAX_PATH];
  // Both arguments are evaluated before the string is built, so the buffer is filled by the time
  // it is read.
  EXPECT_EQ(std::string(windows, GetWindowsDirectoryA(windows, sizeof windows)), Root() + "/windows/");
}

}  // namespace
