// The registry as one store shared by the processes of the user, and the bounds that keep a
// caller or a hive file from taking the process down.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "helpers/ChildProcess.h"
#include "helpers/DataRoot.h"
#include "system/Registry.h"
#include "testing/TestSupport.h"

namespace {

// Both child programs and the parent open this key below HKEY_CURRENT_USER, so all of them meet in
// the same user.hive.
constexpr const char* kSharedKey = "Software\\Shared";

class RegistryStoreTest : public qvtest::DataRootTest {};

std::string HiveFile(const std::string& root, const char* name) { return root + "/registry/" + name; }

LONG SetDword(HKEY h, const char* name, DWORD v) { return RegSetValueExA(h, name, 0, REG_DWORD, (const BYTE*)&v, 4); }

// The value as a number, or -1 when it does not read.
long long GetDword(HKEY h, const char* name) {
  // The size goes in as the room in v, so a value longer than four bytes fails and reads as -1
  // too. No stored number is mistaken for that: v is unsigned, and 0xFFFFFFFF comes back as
  // 4294967295.
  DWORD v = 0, size = 4;
  return RegQueryValueExA(h, name, nullptr, nullptr, (LPBYTE)&v, &size) == ERROR_SUCCESS ? (long long)v : -1;
}

// Creates the key when it is missing. A failure is only recorded and the handle stays null, so a
// test that cannot go on without it has to check. The caller closes the handle.
HKEY OpenShared(REGSAM sam = KEY_ALL_ACCESS) {
  HKEY h = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSharedKey, 0, nullptr, 0, sam, nullptr, &h, nullptr), ERROR_SUCCESS);
  return h;
}

// A writer of its own values in the shared key: "<prefix><round>" = round, one open, set and close
// per round, and a flush now and then.
QV_CHILD_MAIN(RegistrySharedWriter) {
  const std::string prefix = args.at(0);
  const int rounds = std::stoi(args.at(1));
  for (int i = 0; i < rounds; ++i) {
    HKEY h = nullptr;
    // The exit code names the step that failed: 2 for the open, 3 for the set, 4 for the flush.
    // The parent only compares it with 0.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSharedKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
      return 2;
    DWORD v = (DWORD)i;
    if (RegSetValueExA(h, (prefix + std::to_string(i)).c_str(), 0, REG_DWORD, (const BYTE*)&v, 4) != ERROR_SUCCESS)
      return 3;
    // With 300 rounds this flushes at 0, 25, 50 and so on up to 275. The rounds in between depend
    // on the close or a later flush to carry their value out.
    if (i % 25 == 0 && RegFlushKey(h) != ERROR_SUCCESS) return 4;
    RegCloseKey(h);
  }
  return 0;
}

TEST_F(RegistryStoreTest, TwoProcessesWritingOneHiveKeepEveryValue) {
  constexpr int kRounds = 300;
  const std::vector<std::string> writers{"first", "second"};
  std::vector<pid_t> pids;
  // Both children are started before either is waited for, so that their writes can overlap.
  // Waiting inside this loop would run them one after the other and test nothing shared.
  for (const std::string& w : writers) pids.push_back(qvtest::StartChild("RegistrySharedWriter", {w, std::to_string(kRounds)}));
  for (pid_t pid : pids) {
    ASSERT_GT(pid, 0);
    EXPECT_EQ(qvtest::WaitChild(pid, 60000), 0);
  }
  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSharedKey, 0, KEY_READ, &h), ERROR_SUCCESS);
  // Each writer has its own prefix, so "first17" must be 17 whoever wrote last. A value that one
  // process wiped out by saving its own picture of the hive reads as -1 and counts as lost.
  // Counting gives one failure instead of up to 600.
  int lost = 0;
  for (const std::string& w : writers)
    for (int i = 0; i < kRounds; ++i)
      if (GetDword(h, (w + std::to_string(i)).c_str()) != i) ++lost;
  EXPECT_EQ(lost, 0);
  RegCloseKey(h);
}

// Changes the shared key as another process would while the test holds it open.
QV_CHILD_MAIN(RegistryChangeSharedKey) {
  HKEY h = nullptr;
  // Opens without creating: the parent must have flushed the key before it starts this child. Exit
  // codes 2 to 6 tell which step failed.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSharedKey, 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS) return 2;
  DWORD v = 7;
  if (RegSetValueExA(h, "fromChild", 0, REG_DWORD, (const BYTE*)&v, 4) != ERROR_SUCCESS) return 3;
  if (RegDeleteValueA(h, "removedByChild") != ERROR_SUCCESS) return 4;
  if (RegDeleteKeyA(h, "GoneSub") != ERROR_SUCCESS) return 5;
  if (RegFlushKey(h) != ERROR_SUCCESS) return 6;
  RegCloseKey(h);
  return 0;
}

TEST_F(RegistryStoreTest, AnOpenHandleSeesAnotherProcessAndWritesBackOnlyItsOwnChanges) {
  HKEY h = OpenShared();
  ASSERT_EQ(SetDword(h, "removedByChild", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(h, "mine", 1), ERROR_SUCCESS);
  HKEY sub = nullptr;
  // This handle stays open while the child deletes its key, to see below what a handle to a
  // vanished key answers.
  ASSERT_EQ(RegCreateKeyExA(h, "GoneSub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_SUCCESS);
  // The child finds these entries through the hive file. Without the flush its open or its deletes
  // could fail, and it would exit with a code other than 0.
  ASSERT_EQ(RegFlushKey(h), ERROR_SUCCESS);

  pid_t pid = qvtest::StartChild("RegistryChangeSharedKey");
  ASSERT_GT(pid, 0);
  ASSERT_EQ(qvtest::WaitChild(pid, 20000), 0);

  // The handles held through the child's run see its flushed changes.
  EXPECT_EQ(GetDword(h, "fromChild"), 7);
  EXPECT_EQ(GetDword(h, "removedByChild"), -1);
  EXPECT_EQ(SetDword(sub, "x", 1), ERROR_KEY_DELETED);
  RegCloseKey(sub);
  // A change of this process goes with the values it did not change, which stay as the child left them.
  ASSERT_EQ(SetDword(h, "mine", 2), ERROR_SUCCESS);
  // The close writes the change of "mine" back. Writing the whole key as it stood before the child
  // ran would bring "removedByChild" and "GoneSub" back and lose "fromChild", which the reads
  // after the reset would show.
  ASSERT_EQ(RegCloseKey(h), ERROR_SUCCESS);

  // Drops what this process holds in memory, so that the checks below read what reached the disk.
  qvtest::ResetPlatformState();
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSharedKey, 0, KEY_READ, &k), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(k, "fromChild"), 7);
  EXPECT_EQ(GetDword(k, "removedByChild"), -1);
  EXPECT_EQ(GetDword(k, "mine"), 2);
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyExA(k, "GoneSub", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  RegCloseKey(k);
}

// Levels(3) is "d\d\d". There is no backslash in front, since a path that starts with one is
// refused as a bad path name, and 0 levels give an empty path.
std::string Levels(int n, const std::string& name = "d") {
  std::string path;
  for (int i = 0; i < n; ++i) path += (i ? "\\" : "") + name;
  return path;
}

// Needed for "ä", which takes two bytes in UTF-8 and so cannot be repeated with the fill
// constructor of std::string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(RegistryStoreTest, KeysAreBoundedInDepthAndNameLength) {
  // 16 calls of 32 levels reach the deepest key; "Deep" itself is the first level.
  HKEY deep = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Deep", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deep, nullptr),
            ERROR_SUCCESS);
  HKEY at = deep;
  int depth = 1;
  while (depth < 512) {
    // From depth 1, fifteen steps of 32 reach 481, and the last step is cut to 31 to land on 512
    // exactly.
    int step = std::min(32, 512 - depth);
    HKEY next = nullptr;
    ASSERT_EQ(RegCreateKeyExA(at, Levels(step).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &next, nullptr),
              ERROR_SUCCESS)
        << depth;
    // "Deep" itself stays open until the end; each handle in between is closed once its child is
    // open.
    if (at != deep) RegCloseKey(at);
    at = next;
    depth += step;
  }
  // The first name of a path counts as a level: "Wide" and 31 more make 32, "Wider" and 32 more
  // make 33. The pairs with "ä" show that the name bound counts characters and not bytes, as 255
  // of them take 510 bytes and still pass.
  struct Case {
    const char* what;
    HKEY parent;
    std::string path;
    LONG rc;
  } cases[] = {
      {"a level below the deepest", at, "d", ERROR_INVALID_PARAMETER},
      {"32 new levels in one call", HKEY_CURRENT_USER, "Wide\\" + Levels(31), ERROR_SUCCESS},
      {"33 new levels in one call", HKEY_CURRENT_USER, "Wider\\" + Levels(32), ERROR_INVALID_PARAMETER},
      {"40,000 levels in one call", HKEY_CURRENT_USER, Levels(40000), ERROR_INVALID_PARAMETER},
      {"255 characters", HKEY_CURRENT_USER, std::string(255, 'k'), ERROR_SUCCESS},
      {"255 two-byte characters", HKEY_CURRENT_USER, Repeat("ä", 255), ERROR_SUCCESS},
      {"256 characters", HKEY_CURRENT_USER, std::string(256, 'k'), ERROR_INVALID_PARAMETER},
      {"256 two-byte characters", HKEY_CURRENT_USER, Repeat("ä", 256), ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    HKEY h = nullptr;
    EXPECT_EQ(RegCreateKeyExA(c.parent, c.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), c.rc)
        << c.what;
    if (h) RegCloseKey(h);
  }
  ASSERT_EQ(SetDword(at, "bottom", 512), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(at), ERROR_SUCCESS);
  RegCloseKey(at);
  RegCloseKey(deep);

  qvtest::ResetPlatformState();
  HKEY bottom = nullptr;
  // One call opens all 512 levels, since the limit of 32 applies to levels a call creates, not to
  // those it walks through.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, ("Deep\\" + Levels(511)).c_str(), 0, KEY_READ, &bottom), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(bottom, "bottom"), 512);
  RegCloseKey(bottom);
}

TEST_F(RegistryStoreTest, ACraftedHiveFileIsReadWithinTheBounds) {
  // A key 200,000 levels deep and a name longer than a key name may be are dropped; the rest is read.
  const std::string deepPath = Levels(200000, "x");
  // A V line belongs to the K line before it, and its data is hex with the low byte first:
  // 2A000000 is 42 and 2B000000 is 43. "Good\Child" comes after both oversized keys, so it is
  // found only if the reader goes on past them.
  qvtest::WriteFile(HiveFile(Root(), "user.hive"), "QVREG 1\n"
                                                    "K 0 0 = =Good\n"
                                                    "V 4 =a =2A000000\n"
                                                    "K 0 0 = =" + deepPath + "\n"
                                                    "V 4 =deep =01000000\n"
                                                    "K 0 0 = =" + std::string(256, 'n') + "\n"
                                                    "K 0 0 = =Good\\Child\n"
                                                    "V 4 =b =2B000000\n");
  HKEY good = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Good", 0, KEY_ALL_ACCESS, &good), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(good, "a"), 42);
  HKEY child = nullptr;
  ASSERT_EQ(RegOpenKeyExA(good, "Child", 0, KEY_READ, &child), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(child, "b"), 43);
  RegCloseKey(child);
  HKEY x = nullptr;
  // The deep key is dropped as a whole. Cutting it down to the permitted depth would leave its
  // first level "x" behind.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "x", 0, KEY_READ, &x), ERROR_FILE_NOT_FOUND);
  // The next write goes through and keeps what was read.
  ASSERT_EQ(SetDword(good, "c", 44), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(good), ERROR_SUCCESS);
  RegCloseKey(good);
  qvtest::ResetPlatformState();
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Good\\Child", 0, KEY_READ, &child), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(child, "b"), 43);
  RegCloseKey(child);
}

TEST_F(RegistryStoreTest, AHiveThatCannotBeReadWholeIsNeverWrittenOver) {
  const std::string hive = HiveFile(Root(), "user.hive");
  // Each case puts something at the path of the hive that is no readable hive. Opening a FIFO for
  // reading normally waits for a writer, so a load that did so would hang here.
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a folder", [&] { std::filesystem::create_directories(hive + "/inside"); }},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(hive.c_str(), 0600), 0); }},
      {"a file past the size bound",
       [&] {
         qvtest::WriteFile(hive, "QVREG 1\n");
         ASSERT_EQ(truncate(hive.c_str(), (off_t)65 << 20), 0);  // sparse: costs no disk
       }},
  };
  std::filesystem::create_directories(Root() + "/registry");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    // What the last case made has to go first: mkfifo, for one, fails where something already
    // stands.
    std::filesystem::remove_all(hive, ec);
    c.make();
    qvtest::ResetPlatformState();
    struct stat before {};
    ASSERT_EQ(lstat(hive.c_str(), &before), 0);
    HKEY h = OpenShared();
    ASSERT_NE(h, nullptr);
    // The set works on the copy in memory and succeeds; the flush is the call that reports that
    // nothing can be written.
    EXPECT_EQ(SetDword(h, "v", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(h), ERROR_CANTWRITE);
    RegCloseKey(h);
    struct stat after {};
    ASSERT_EQ(lstat(hive.c_str(), &after), 0);
    // Replacing the file through a rename would change the inode, and writing in place would
    // change the size.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mode, before.st_mode);
  }
  std::error_code ec;
  std::filesystem::remove_all(hive, ec);
}

// A folder that cannot be opened gives an empty set. Names that begin with a dot are left out,
// which covers "." and "..".
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

TEST_F(RegistryStoreTest, TemporaryFilesOfAKilledWriterGoAtTheNextLoad) {
  const std::string folder = Root() + "/registry/";
  // The first two names are a hive name, digits and ".tmp". The others break that form, one by
  // naming no hive and one by having a letter for the digits, and must survive.
  for (const char* name : {"user.hive.12345.tmp", "machine.hive.999999.tmp", "notes.tmp", "user.hive.x.tmp"})
    qvtest::WriteFile(folder + name, "QVREG 1\n");
  HKEY h = nullptr;
  // An empty path opens the root itself, which is enough to load its hive. Both roots are opened
  // because the leftovers belong to two hives.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "", 0, KEY_READ, &h), ERROR_SUCCESS);
  RegCloseKey(h);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_READ, &h), ERROR_SUCCESS);
  RegCloseKey(h);
  std::set<std::string> left = FilesIn(folder);
  EXPECT_EQ(left.count("user.hive.12345.tmp"), 0u);
  EXPECT_EQ(left.count("machine.hive.999999.tmp"), 0u);
  EXPECT_EQ(left.count("notes.tmp"), 1u);
  EXPECT_EQ(left.count("user.hive.x.tmp"), 1u);
}

}  // namespace
