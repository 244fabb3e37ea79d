// What the layer makes in the data root is this user's alone, whatever the umask; a root or a
// data folder that others may enter is closed at once and said so once; a data folder of
// another user is refused.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dao/Dao.h"
#include "helpers/ChildProcess.h"
#include "helpers/DataRoot.h"
#include "system/DataRoot.h"
#include "system/Files.h"
#include "system/Mutex.h"
#include "system/PrivateFolder.h"
#include "system/Registry.h"
#include "system/SpecialFolders.h"
#include "system/StdioFile.h"
#include "testing/TestSupport.h"
#include "ui/RemoteWindow.h"

// args: a data folder to use.
QV_CHILD_MAIN(use_data_folder) {
  // Returns only if the folder is accepted; a refusal ends the process inside the call with an
  // exit code of its own, which the parent checks.
  AfxGetDataFolder(args.at(0).c_str());
  return 0;
}

// A user without a home (no HOME, no entry in the password database): args[0] is the uid.
QV_CHILD_MAIN(desktop_of_a_user_without_home) {
  const uid_t uid = (uid_t)std::stoul(args.at(0));
  unsetenv("HOME");
  // The groups go first, since after setuid the process no longer has the right to change them.
  // Exit code 2 keeps a failed switch of user apart from 1, a desktop that could not be had.
  if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) return 2;
  char path[MAX_PATH] = {};
  return SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOP, TRUE) ? 0 : 1;
}

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

class PrivateDataTest : public qvtest::DataRootTest {};

// The umask a user's session commonly has, for the life of the object.
class ScopedUmask {
 public:
  // umask returns the mask it replaces, so one call both sets the new mask and saves the old one.
  // It holds for the whole process and is inherited by children started meanwhile.
  explicit ScopedUmask(mode_t mask) : m_saved(umask(mask)) {}
  ~ScopedUmask() { umask(m_saved); }

 private:
  mode_t m_saved;
};

// What this process writes to stderr meanwhile.
class StderrCapture {
 public:
  // Redirects descriptor 2 itself, so that output written past stdio is caught as well, and keeps
  // the real stderr as a duplicate. The flush comes first so that text buffered earlier does not
  // end up in the file.
  explicit StderrCapture(std::string file) : m_file(std::move(file)) {
    std::fflush(stderr);
    m_saved = dup(2);
    const int fd = open(m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  ~StderrCapture() { Stop(); }
  std::string Stop() {
    // An m_saved of -1 marks stderr as restored already, so the destructor may call Stop again
    // after a test has done so.
    if (m_saved >= 0) {
      std::fflush(stderr);
      dup2(m_saved, 2);
      close(m_saved);
      m_saved = -1;
    }
    return qvtest::ReadFile(m_file);
  }

 private:
  std::string m_file;
  int m_saved = -1;
};

// Gives the permission bits of the entry itself, without following a link. If it cannot be
// examined the result is 01, a mode that none of the checks expects, so a missing folder fails
// them.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 01;
}

// The search goes on one character after each find, so overlapping finds count too: "aa" is in
// "aaa" twice.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Under a umask of 022 folders would commonly come out as 0755 and files as 0644, so the strict
// modes must come from the layer itself. The cases first fill one root and a single walk then
// looks at all of it. Their order matters, as the copy needs the file made earlier, and the
// database, the mutex and the window stay open until the walk is over.
TEST_F(PrivateDataTest, EverythingTheLayerMakesInTheDataRootIsThisUsersAlone) {
  ScopedUmask mask(022);
  const std::string root = AfxGetDataRoot().str();
  const std::string local = AfxGetDataFolder("local").str();
  std::unique_ptr<CDaoDatabase> db;
  HANDLE mutex = nullptr;
  CRemoteWindowPublication window;
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"the data folders", [] { for (const char* f : {"registry", "common", "temp", "run"}) AfxGetDataFolder(f); }},
      {"a special folder", [] {
         char path[MAX_PATH] = {};
         SHGetSpecialFolderPathA(nullptr, path, CSIDL_INTERNET_CACHE, TRUE);
       }},
      {"a file", [&] {
         CFile f((local + "file.bin").c_str(), CFile::modeCreate | CFile::modeWrite);
         f.Write("x", 1);
       }},
      {"a text file", [&] {
         CStdioFile f((local + "list.m3u").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
         f.WriteString("#EXTM3U\n");
       }},
      {"a stream written and appended", [&] {
         // Gives stream-w.txt and stream-a.txt. Appending has to create its file here too, so both
         // ways of making one are covered.
         for (const char* mode : {"wb", "a"}) {
           std::FILE* f = AfxOpenStdioStream((local + "stream-" + mode[0] + ".txt").c_str(), mode);
           ASSERT_NE(f, nullptr) << mode;
           std::fputs("x", f);
           std::fclose(f);
         }
       }},
      {"a copy", [&] { ASSERT_TRUE(CopyFileA((local + "file.bin").c_str(), (local + "copy.bin").c_str(), FALSE)); }},
      {"a folder", [&] { ASSERT_TRUE(CreateDirectoryA((local + "folder").c_str(), nullptr)); }},
      {"a private folder with a file", [&] {
         CString folder = AfxCreatePrivateFolder(local.c_str(), "qv");
         ASSERT_FALSE(folder.IsEmpty());
         CFile f(folder + "inside", CFile::modeCreate | CFile::modeWrite);
       }},
      {"a database with its journals", [&] {
         // Held by the test and not by this case, because the journal checked for later is there
         // while the database is open.
         db = std::make_unique<CDaoDatabase>();
         db->Create((local + "made.mdb").c_str());
         db->Execute("CREATE TABLE T (A TEXT)");
         db->Execute("INSERT INTO T VALUES ('x')");
       }},
      {"a registry hive", [] {
         HKEY key = nullptr;
         ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Quovantero", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                   nullptr),
                   ERROR_SUCCESS);
         const BYTE value[] = "1";
         RegSetValueExA(key, "x", 0, REG_SZ, value, sizeof value);
         // Writes the key out, so that the walk finds the hive on disk.
         RegFlushKey(key);
         RegCloseKey(key);
       }},
      {"a named mutex", [&] { mutex = CreateMutexA(nullptr, FALSE, "Quovantero single instance"); }},
      {"a published window", [&] { ASSERT_TRUE(window.Publish("Quovantero", nullptr) && window.IsFindable()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An ASSERT that fails inside a case leaves only its lambda; the remaining cases still run.
    c.make();
  }
  ASSERT_TRUE(fs::exists(local + "made.mdb-wal")) << "the database's journal is there to be looked at";

  // Every entry, the root too.
  std::vector<std::string> entries{root};
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) entries.push_back(e.path().string());
  int files = 0;
  for (const std::string& path : entries) {
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
    if (S_ISDIR(st.st_mode)) {
      EXPECT_EQ(st.st_mode & 07777, 0700u) << path;
    } else {
      // lstat does not follow links, so a symbolic link in the root would fail here instead of
      // passing as its target.
      EXPECT_TRUE(S_ISREG(st.st_mode) || S_ISSOCK(st.st_mode)) << path;
      EXPECT_EQ(st.st_mode & 07777, 0600u) << path;
      ++files;
    }
  }
  // A lower bound, so that the test cannot pass merely because the cases left too little to look
  // at.
  EXPECT_GE(files, 14);
  db->Close();
  CloseHandle(mutex);
}

TEST_F(PrivateDataTest, ARootOrDataFolderOpenToOthersIsClosedAtOnceAndSaidOnce) {
  const std::string mine = Root();
  // Each mode gets a root of its own, so a message already given for one folder cannot silence the
  // next. 0700 is the counterexample that must stay without a message.
  for (mode_t mode : {0755, 0775, 0777, 0750, 0711, 0701, 0700}) {
    char name[16];
    std::snprintf(name, sizeof name, "/r%04o", (unsigned)mode);
    SCOPED_TRACE(name);
    const std::string root = mine + name;
    for (const std::string& folder : {root, root + "/common"}) {
      ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
      // mkdir's mode is narrowed by the umask; chmod sets exactly the bits wanted.
      ASSERT_EQ(chmod(folder.c_str(), mode), 0);
    }
    setenv("QUOVANTERO_ROOT", root.c_str(), 1);
    // The file is the same for each mode but is truncated on opening, so the counts below cover
    // one mode at a time.
    StderrCapture capture(mine + "/stderr.txt");
    // The second round must add no message: an open root and an open data folder make two in all,
    // not four.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(AfxGetDataRoot().str(), root);
      EXPECT_EQ(AfxGetDataFolder("common").str(), root + "/common/");
    }
    const std::string said = capture.Stop();
    setenv("QUOVANTERO_ROOT", mine.c_str(), 1);
    EXPECT_EQ(ModeOf(root), 0700u);
    EXPECT_EQ(ModeOf(root + "/common"), 0700u);
    const bool open = mode != 0700;
    EXPECT_EQ(Count(said, "was open to other users"), open ? 2 : 0) << said;
    if (open) {
      char was[16];
      // The message names the mode from before the folder was closed, in four octal digits, such
      // as "mode 0755".
      std::snprintf(was, sizeof was, "mode %04o", (unsigned)mode);
      EXPECT_EQ(Count(said, "\"" + root + "\" was open"), 1) << said;
      EXPECT_EQ(Count(said, "\"" + root + "/common\" was open"), 1) << said;
      EXPECT_EQ(Count(said, was), 2) << said;
    }
  }
}

TEST_F(PrivateDataTest, ADataFolderOfAnotherUserIsRefusedBeforeAnythingGoesIntoIt) {
  if (geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root to make";
  // Made by another user while the root was open to everyone.
  const std::string planted = Root() + "/run";
  ASSERT_EQ(mkdir(planted.c_str(), 0700), 0);
  ASSERT_EQ(chmod(planted.c_str(), 0777), 0);
  ASSERT_EQ(chown(planted.c_str(), kNobody, kNobody), 0);
  // Run in a child because the refusal ends the whole process.
  EXPECT_EQ(qvtest::WaitChild(qvtest::StartChild("use_data_folder", {"run"}), 20000), AFX_DATA_ROOT_REFUSED_EXIT_CODE);
  EXPECT_TRUE(fs::is_empty(planted));
  EXPECT_EQ(ModeOf(planted), 0777u) << "a folder of another user is left as it is";
}

TEST_F(PrivateDataTest, WithoutAHomeTheDesktopInTheDataRootIsPrivateToo) {
  if (geteuid() != 0) GTEST_SKIP() << "a user without a home needs root to become";
  // Searches upwards for a uid that the password database does not know, since an entry there
  // could supply a home even with HOME unset.
  uid_t uid = 54321;
  while (getpwuid(uid) != nullptr) ++uid;
  // Where that user can reach its data root.
  std::string scratch = "/tmp/qvnohome.XXXXXX";
  // mkdtemp replaces the X characters in place and makes the folder 0700. The chmod after it lets
  // the other user pass through to the root, which is then given to that user.
  ASSERT_NE(mkdtemp(scratch.data()), nullptr);
  ASSERT_EQ(chmod(scratch.c_str(), 0755), 0);
  const std::string root = scratch + "/root";
  ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
  ASSERT_EQ(chown(root.c_str(), uid, uid), 0);
  const std::string mine = Root();
  setenv("QUOVANTERO_ROOT", root.c_str(), 1);
  int code;
  {
    // The child inherits this umask, which would leave its new desktop folder open to reading by
    // others.
    ScopedUmask mask(022);
    code = qvtest::WaitChild(qvtest::StartChild("desktop_of_a_user_without_home", {std::to_string(uid)}), 20000);
  }
  setenv("QUOVANTERO_ROOT", mine.c_str(), 1);
  // Read before the scratch folder is removed and checked afterwards, so that a failed check
  // leaves nothing behind in /tmp.
  const mode_t desktop = ModeOf(root + "/Desktop");
  fs::remove_all(scratch);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(desktop, 0700u);
}

}  // namespace
