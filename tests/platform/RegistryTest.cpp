/*
 * Exercises the registry calls of the platform layer against hive files below a data root of the
 * test: reading and sizing values, name matching, enumeration, access rights, deletion, read-only
 * mode and damaged input. Most tests build keys through the small helpers, close them, and open
 * them again to check the result. Where a result must last, they flush or close first and then
 * reset the platform state, so that the second look comes from disk. One test starts a child
 * process that kills itself, to tell what was written from what was only held in memory.
 */
#include "system/Registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "helpers/ChildProcess.h"
#include "helpers/DataRoot.h"
#include "testing/TestSupport.h"

namespace {

// Used below HKEY_LOCAL_MACHINE, so what is stored here ends up in machine.hive.
constexpr const char* kProductKey = "SOFTWARE\\Tessmark\\Quovantero";

// Opens the key or creates it with the levels missing above it. A failure is recorded with the
// path and gives a null handle; otherwise the caller has to close the handle.
HKEY Create(HKEY root, const char* path, REGSAM sam = KEY_ALL_ACCESS) {
  HKEY h = nullptr;
  DWORD disp = 0;
  EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr, &h, &disp), ERROR_SUCCESS)
      << path;
  return h;
}

// Passes exactly the bytes given. A terminator is included only if the caller put it in the
// string, which lets a test store text with or without one.
LONG SetBytes(HKEY h, const char* name, DWORD type, const std::string& bytes) {
  return RegSetValueExA(h, name, 0, type, (const BYTE*)bytes.data(), (DWORD)bytes.size());
}

LONG SetDword(HKEY h, const char* name, DWORD v) { return RegSetValueExA(h, name, 0, REG_DWORD, (const BYTE*)&v, 4); }

// Reads a value whole; "" and the error when it cannot be read.
LONG GetBytes(HKEY h, const char* name, std::string& out, DWORD* type = nullptr) {
  DWORD size = 0, t = 0;
  out.clear();
  // The first call has no buffer and only asks for the size, and the second reads into a buffer of
  // that size. A missing value returns here, with the text empty and the caller's type untouched.
  LONG rc = RegQueryValueExA(h, name, nullptr, &t, nullptr, &size);
  if (rc != ERROR_SUCCESS) return rc;
  std::string buf(size, '\0');
  rc = RegQueryValueExA(h, name, nullptr, &t, (LPBYTE)buf.data(), &size);
  // The second call sets the size to the bytes it delivered, so the result is cut to that.
  if (rc == ERROR_SUCCESS) out = buf.substr(0, size);
  if (type) *type = t;
  return rc;
}

std::vector<std::string> SubkeyNames(HKEY h) {
  std::vector<std::string> names;
  // The index rises until a call fails. An error other than the end of the list also stops the
  // loop, and so shows up in a test as a list that is too short.
  for (DWORD i = 0;; ++i) {
    char name[256];
    // Goes in as the room in the buffer and comes back as the length of the name without its NUL,
    // so it must be set again for each call.
    DWORD cch = sizeof name;
    if (RegEnumKeyExA(h, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, cch);
  }
  return names;
}

// Works as SubkeyNames does. The default value appears in the list as an empty name.
std::vector<std::string> ValueNames(HKEY h) {
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD cch = sizeof name;
    if (RegEnumValueA(h, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, cch);
  }
  return names;
}

std::string HiveFile(const std::string& root, const char* name) { return root + "/registry/" + name; }

class RegistryTest : public qvtest::DataRootTest {};

TEST_F(RegistryTest, ShortValuesReadIntoFourBytesAndLongerOnesGiveMoreData) {
  // The stored strings are built with a length because a literal alone would end at its first NUL.
  // "abc" and its NUL are the bytes 61 62 63 00, which read as 0x00636261 with the low byte first.
  struct Case {
    const char* what;
    DWORD type;
    std::string stored;
    LONG rc;
    DWORD size;
    DWORD asNumber;  // the 4-byte buffer, zeroed before the read, as a little-endian number
  } cases[] = {
      {"REG_SZ \"7\" with its NUL", REG_SZ, std::string("7\0", 2), ERROR_SUCCESS, 2, 0x37},
      {"REG_SZ of exactly four bytes", REG_SZ, std::string("abc\0", 4), ERROR_SUCCESS, 4, 0x00636261},
      {"REG_SZ \"12345\" is too long", REG_SZ, std::string("12345\0", 6), ERROR_MORE_DATA, 6, 0},
      {"REG_DWORD", REG_DWORD, std::string("\x2A\0\0\0", 4), ERROR_SUCCESS, 4, 42},
      {"REG_BINARY of five bytes", REG_BINARY, std::string("\1\2\3\4\5", 5), ERROR_MORE_DATA, 5, 0},
      {"empty REG_SZ", REG_SZ, std::string(), ERROR_SUCCESS, 0, 0},
  };
  HKEY h = Create(HKEY_LOCAL_MACHINE, kProductKey);
  for (const Case& c : cases) {
    ASSERT_EQ(SetBytes(h, "v", c.type, c.stored), ERROR_SUCCESS) << c.what;
    // Zeroed for each case: "7" with its NUL fills two of the four bytes, and the result is 0x37
    // only if the rest is 0. When the data does not fit, the number must still be 0 and the size
    // must tell what is needed, 6 for "12345".
    DWORD value = 0, size = 4, type = 0;
    EXPECT_EQ(RegQueryValueExA(h, "v", nullptr, &type, (LPBYTE)&value, &size), c.rc) << c.what;
    EXPECT_EQ(size, c.size) << c.what;
    EXPECT_EQ(type, c.type) << c.what;
    EXPECT_EQ(value, c.asNumber) << c.what;

    DWORD sizeOnly = 0;
    EXPECT_EQ(RegQueryValueExA(h, "v", nullptr, nullptr, nullptr, &sizeOnly), ERROR_SUCCESS) << c.what;
    EXPECT_EQ(sizeOnly, (DWORD)c.stored.size()) << c.what;
  }
  DWORD value = 0, type = 0;
  // The size pointer may be null as long as no data buffer is given. With a buffer and no size the
  // call cannot know the room, and refuses.
  EXPECT_EQ(RegQueryValueExA(h, "v", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(h, "v", nullptr, &type, (LPBYTE)&value, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExA(h, "missing", nullptr, &type, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
}

TEST_F(RegistryTest, NamesIgnoreCaseKeepTheirSpellingAndToleratePathBackslashes) {
  HKEY h = Create(HKEY_LOCAL_MACHINE, kProductKey);
  ASSERT_EQ(SetDword(h, "IsFirstRun", 1), ERROR_SUCCESS);
  RegCloseKey(h);

  // The spellings differ in case and also carry one trailing backslash, two trailing ones, or a
  // doubled one in the middle. All must lead to the key made above.
  const char* spellings[] = {"Software\\Tessmark\\Quovantero", "SOFTWARE\\TESSMARK\\quovantero\\",
                             "software\\tessmark\\QUOVANTERO\\\\", "SOFTWARE\\\\Tessmark\\Quovantero"};
  for (const char* path : spellings) {
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &k), ERROR_SUCCESS) << path;
    DWORD v = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(k, "isfirstrun", nullptr, nullptr, (LPBYTE)&v, &size), ERROR_SUCCESS) << path;
    EXPECT_EQ(v, 1u) << path;
    RegCloseKey(k);
  }

  // A second create in another case opens the same key; a set in another case replaces the value
  // and keeps the name as first written.
  HKEY again = nullptr;
  DWORD disp = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\TESSMARK\\Quovantero\\", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &again, &disp),
            ERROR_SUCCESS);
  // The disposition proves that the call found the key and did not create a second one beside it.
  EXPECT_EQ(disp, (DWORD)REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(SetDword(again, "ISFIRSTRUN", 0), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(again), std::vector<std::string>{"IsFirstRun"});
  RegCloseKey(again);

  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\tessmark", 0, KEY_READ, &parent), ERROR_SUCCESS);
  // One name in the list means that no spelling used so far has made a sibling key, and it is
  // spelled as at the first creation.
  EXPECT_EQ(SubkeyNames(parent), std::vector<std::string>{"Quovantero"});
  RegCloseKey(parent);

  // Every letter folds, not only ASCII ones.
  HKEY accented = Create(HKEY_CURRENT_USER, "Software\\Ärzte TV");
  ASSERT_EQ(SetDword(accented, "École", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(accented, "éCOLE", 2), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(accented), std::vector<std::string>{"École"});
  RegCloseKey(accented);
  HKEY folded = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\äRZTE tv", 0, KEY_READ, &folded), ERROR_SUCCESS);
  DWORD ecole = 0, ecoleSize = 4;
  EXPECT_EQ(RegQueryValueExA(folded, "école", nullptr, nullptr, (LPBYTE)&ecole, &ecoleSize), ERROR_SUCCESS);
  // 2 was set as "éCOLE" and is read as "école", so both sets and this query reached one value.
  EXPECT_EQ(ecole, 2u);
  RegCloseKey(folded);

  HKEY none = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessmark\\Missing", 0, KEY_READ, &none), ERROR_FILE_NOT_FOUND);
  // A failed open leaves null in the handle, not some leftover value.
  EXPECT_EQ(none, nullptr);
  // One character more than the 255 a key name may have.
  std::string longName(256, 'k');
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, longName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &none,
                            nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, EnumerationIsStableAndSurvivesTheNextProcess) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\Order");
  // Subkeys are made out of order and must be listed sorted without regard to case. Values, made
  // on the next line, must keep the order in which they were first set.
  for (const char* sub : {"delta", "Alpha", "charlie", "Bravo"}) RegCloseKey(Create(h, sub));
  for (const char* name : {"zeta", "Alpha", "mid"}) ASSERT_EQ(SetDword(h, name, 1), ERROR_SUCCESS);
  // Names and bytes that the hive file must carry as they are.
  std::string odd = "a b%c\nd=\t";
  // Holds each byte value from 0 to 255 once, among them NUL and line feed, which a text file
  // could not carry unescaped.
  std::string allBytes;
  for (int i = 0; i < 256; ++i) allBytes += (char)i;
  ASSERT_EQ(SetBytes(h, odd.c_str(), REG_BINARY, allBytes), ERROR_SUCCESS);
  // A null name means the default value, which the checks below read back under the name "".
  ASSERT_EQ(SetBytes(h, nullptr, REG_SZ, std::string("default\0", 8)), ERROR_SUCCESS);
  // Taken after the last change. Both passes below compare against it, so neither reading nor
  // loading from disk may move the last write time.
  FILETIME before{};
  ASSERT_EQ(RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, &before),
            ERROR_SUCCESS);
  RegCloseKey(h);

  const std::vector<std::string> subkeys{"Alpha", "Bravo", "charlie", "delta"};
  const std::vector<std::string> values{"zeta", "Alpha", "mid", odd, ""};
  // The first pass reads with the state of this process still in place. The reset at the end of
  // the pass makes the second one load the hive from disk.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "same process" : "after a reset");
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Order", 0, KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(SubkeyNames(k), subkeys);
    EXPECT_EQ(ValueNames(k), values);
    std::string bytes;
    DWORD type = 0;
    EXPECT_EQ(GetBytes(k, odd.c_str(), bytes, &type), ERROR_SUCCESS);
    EXPECT_EQ(bytes, allBytes);
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    EXPECT_EQ(GetBytes(k, "", bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, std::string("default\0", 8));
    FILETIME t{};
    DWORD nSub = 0, nVal = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &nSub, nullptr, nullptr, &nVal, &maxName, &maxData,
                               nullptr, &t),
              ERROR_SUCCESS);
    EXPECT_EQ(nSub, 4u);
    EXPECT_EQ(nVal, 5u);
    // The odd name has 9 characters, more than the 5 of "Alpha", and the 256 bytes stored under it
    // are the longest data.
    EXPECT_EQ(maxName, (DWORD)odd.size());
    EXPECT_EQ(maxData, 256u);
    EXPECT_EQ(t.dwLowDateTime, before.dwLowDateTime);
    EXPECT_EQ(t.dwHighDateTime, before.dwHighDateTime);
    RegCloseKey(k);
    qvtest::ResetPlatformState();
  }

  // A later change moves the last write time on; a deleted and re-created value goes last.
  HKEY k = Create(HKEY_CURRENT_USER, "Software\\Order");
  // The comparison below is strict, so the clock has to move on between the two changes. A
  // FILETIME counts units of 100 ns, which makes 2 ms about 20,000 of them.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(RegDeleteValueA(k, "ZETA"), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(k, "Zeta", 2), ERROR_SUCCESS);
  FILETIME after{};
  RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &after);
  // Joins the two halves into one 64-bit number, since comparing the low halves alone goes wrong
  // when they wrap.
  auto ticks = [](const FILETIME& f) { return ((ULONGLONG)f.dwHighDateTime << 32) | f.dwLowDateTime; };
  EXPECT_GT(ticks(after), ticks(before));
  // "Zeta" carries its new spelling: the delete removed the old name too, so nothing was left to
  // keep it from.
  EXPECT_EQ(ValueNames(k), (std::vector<std::string>{"Alpha", "mid", odd, "", "Zeta"}));
  RegCloseKey(k);
}

TEST_F(RegistryTest, EnumerationReportsSmallBuffersAndTheEnd) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\Enum");
  RegCloseKey(Create(h, "LongSubkeyName"));
  ASSERT_EQ(SetBytes(h, "LongValueName", REG_SZ, std::string(300, 'x')), ERROR_SUCCESS);

  char name[8];
  DWORD cch = sizeof name;
  // "LongSubkeyName" has 14 characters and the buffer has room for 8 with the NUL. Index 1 below
  // is past the only subkey, and that is reported as the end even though the buffer is small.
  EXPECT_EQ(RegEnumKeyExA(h, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cch = sizeof name;
  EXPECT_EQ(RegEnumKeyExA(h, 1, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  // Data too long: the type and the size needed still come back; the name was long enough.
  char vname[256];
  BYTE data[256];
  // The name has 13 characters and fits in 256, so the 300 letters of data are what overflows
  // here.
  DWORD vcch = sizeof vname, type = 0, cb = sizeof data;
  EXPECT_EQ(RegEnumValueA(h, 0, vname, &vcch, nullptr, &type, data, &cb), ERROR_MORE_DATA);
  EXPECT_EQ(type, (DWORD)REG_SZ);
  EXPECT_EQ(cb, 301u);  // with the terminator the set added
  // Name too long: the type still comes back.
  vcch = sizeof name;
  type = 0;
  cb = 0;
  EXPECT_EQ(RegEnumValueA(h, 0, name, &vcch, nullptr, &type, nullptr, &cb), ERROR_MORE_DATA);
  EXPECT_EQ(type, (DWORD)REG_SZ);
  vcch = sizeof vname;
  EXPECT_EQ(RegEnumValueA(h, 1, vname, &vcch, nullptr, &type, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(h);
}

// A child that writes a checkpoint, finishes it as told, and kills itself without any exit code.
QV_CHILD_MAIN(RegistryCheckpointThenKill) {
  HKEY h = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &h, nullptr) != ERROR_SUCCESS)
    return 2;
  DWORD code = 121;
  if (RegSetValueExA(h, "load_program_steps", 0, REG_DWORD, (const BYTE*)&code, 4) != ERROR_SUCCESS) return 3;
  // After "flush" the handle is still open when the process dies, after "close" it is not. With
  // "nothing" the value has only been set.
  if (args.at(0) == "flush" && RegFlushKey(h) != ERROR_SUCCESS) return 4;
  if (args.at(0) == "close" && RegCloseKey(h) != ERROR_SUCCESS) return 5;
  // SIGKILL cannot be caught, so no exit handler or destructor gets the chance to write the hive.
  // The return after it is reached only if the signal could not be raised.
  raise(SIGKILL);
  return 6;
}

TEST_F(RegistryTest, CheckpointOfAKilledProcessIsThereForTheNext) {
  struct Case {
    const char* finish;
    bool kept;
  } cases[] = {{"flush", true}, {"close", true}, {"nothing", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finish);
    // This process has the hive loaded and clean when the child changes the file.
    HKEY h = Create(HKEY_LOCAL_MACHINE, kProductKey);
    // Removes the checkpoint that an earlier case left behind, which would otherwise make
    // "nothing" look as if it had been kept. In the first case there is none, so the result is not
    // checked.
    RegDeleteValueA(h, "load_program_steps");
    ASSERT_EQ(SetDword(h, "valueFive", 1), ERROR_SUCCESS);
    // Puts a file without the checkpoint on disk before the child starts, so that whatever is
    // found later came from the child.
    ASSERT_EQ(RegFlushKey(h), ERROR_SUCCESS);
    RegCloseKey(h);

    pid_t pid = qvtest::StartChild("RegistryCheckpointThenKill", {c.finish});
    ASSERT_GT(pid, 0);
    // Death by a signal is reported as 128 plus its number, 137 for SIGKILL. Any other result
    // means that the child left through one of its returns.
    ASSERT_EQ(qvtest::WaitChild(pid, 20000), 128 + SIGKILL);

    HKEY k = nullptr;
    // This process must notice that the file has changed since its own flush. Serving the copy it
    // already had would miss the checkpoint.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD v = 0, size = 4;
    LONG rc = RegQueryValueExA(k, "load_program_steps", nullptr, nullptr, (LPBYTE)&v, &size);
    EXPECT_EQ(rc == ERROR_SUCCESS && v == 121, c.kept);
    // The size is both input and output, so it is set again before the next query.
    size = 4;
    EXPECT_EQ(RegQueryValueExA(k, "valueFive", nullptr, nullptr, (LPBYTE)&v, &size), ERROR_SUCCESS);
    RegCloseKey(k);
  }
}

TEST_F(RegistryTest, ReadOnlyModeRefusesEveryChange) {
  HKEY h = Create(HKEY_LOCAL_MACHINE, kProductKey);
  ASSERT_EQ(SetDword(h, "valueThree", 202030), ERROR_SUCCESS);
  ASSERT_EQ(RegFlushKey(h), ERROR_SUCCESS);
  RegCloseKey(h);
  // The file as it stands before any refused change; the end of the test compares it byte for
  // byte.
  const std::string before = qvtest::ReadFile(HiveFile(Root(), "machine.hive"));
  ASSERT_FALSE(before.empty());

  // The mode can be turned on by a call or by the environment, and each gets the full set of
  // checks. The variable is set while the process is running, so its value must not be read just
  // once at the start.
  for (int viaEnvironment = 0; viaEnvironment < 2; ++viaEnvironment) {
    SCOPED_TRACE(viaEnvironment ? "environment" : "layer call");
    if (viaEnvironment)
      setenv("QUOVANTERO_REGISTRY_READONLY", "1", 1);
    else
      AfxSetRegistryReadOnly(TRUE);
    EXPECT_TRUE(AfxIsRegistryReadOnly());

    // Rights that only read are granted. A single right to change is enough for a refusal, as
    // KEY_READ with DELETE shows.
    struct Open {
      REGSAM sam;
      LONG rc;
    } opens[] = {{KEY_READ, ERROR_SUCCESS},        {KEY_QUERY_VALUE, ERROR_SUCCESS},
                 {KEY_ENUMERATE_SUB_KEYS, ERROR_SUCCESS}, {KEY_ALL_ACCESS, ERROR_ACCESS_DENIED},
                 {KEY_WRITE, ERROR_ACCESS_DENIED},     {KEY_SET_VALUE, ERROR_ACCESS_DENIED},
                 {KEY_READ | DELETE, ERROR_ACCESS_DENIED}};
    for (const Open& o : opens) {
      HKEY k = nullptr;
      EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, o.sam, &k), o.rc) << std::hex << o.sam;
      if (k) RegCloseKey(k);
    }

    HKEY k = nullptr;
    DWORD disp = 0;
    // Creating a key that exists, with rights to read, changes nothing and so works as an open.
    // The two creates further down fail, one because the key is new and one because it asks for
    // full access.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_READ, nullptr, &k, &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, (DWORD)REG_OPENED_EXISTING_KEY);
    DWORD v = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(k, "valueThree", nullptr, nullptr, (LPBYTE)&v, &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 202030u);
    // A flush is not a change: with nothing to write it succeeds in this mode too.
    EXPECT_EQ(RegFlushKey(k), ERROR_SUCCESS);
    RegCloseKey(k);

    HKEY made = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", 0, nullptr, 0, KEY_READ, nullptr, &made, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr),
              ERROR_ACCESS_DENIED);
    // The predefined root is used without an open that could have refused the right, so the set
    // itself has to check the mode.
    EXPECT_EQ(SetDword(HKEY_LOCAL_MACHINE, "root value", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, kProductKey), ERROR_ACCESS_DENIED);
    HKEY sw = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_READ, &sw), ERROR_SUCCESS);
    // The root key has no such value, yet the answer is not ERROR_FILE_NOT_FOUND: the refusal
    // comes before the lookup.
    EXPECT_EQ(RegDeleteValueA(sw, "valueThree"), ERROR_ACCESS_DENIED);
    RegCloseKey(sw);

    // Each round takes back its own switch, so the second one tests the environment alone.
    if (viaEnvironment)
      unsetenv("QUOVANTERO_REGISTRY_READONLY");
    else
      AfxSetRegistryReadOnly(FALSE);
    EXPECT_FALSE(AfxIsRegistryReadOnly());
  }
  EXPECT_EQ(qvtest::ReadFile(HiveFile(Root(), "machine.hive")), before);

  // The per-test reset ends a read-only mode set through the layer.
  AfxSetRegistryReadOnly(TRUE);
  qvtest::ResetPlatformState();
  EXPECT_FALSE(AfxIsRegistryReadOnly());
}

TEST_F(RegistryTest, HandlesKeepTheRightsTheyWereOpenedWith) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\Rights");
  ASSERT_EQ(SetDword(h, "v", 1), ERROR_SUCCESS);
  // Gives the enumeration at index 0 something to find. Without a subkey a handle with sufficient
  // rights would get ERROR_NO_MORE_ITEMS instead of success.
  RegCloseKey(Create(h, "sub"));
  RegCloseKey(h);
  // The four results are those expected from a query, a set, an enumeration and a subkey creation
  // on a handle opened with these rights. KEY_SET_VALUE alone allows writing a value but not
  // reading it back.
  struct Case {
    REGSAM sam;
    LONG query, set, enumKeys, createSub;
  } cases[] = {
      // Creating a subkey does not depend on the parent handle's rights.
      {KEY_READ, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_SUCCESS},
      {KEY_SET_VALUE, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS},
      {KEY_ALL_ACCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sam);
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Rights", 0, c.sam, &k), ERROR_SUCCESS);
    DWORD v = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, (LPBYTE)&v, &size), c.query);
    EXPECT_EQ(SetDword(k, "v", 2), c.set);
    char name[256];
    DWORD cch = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(k, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), c.enumKeys);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExA(k, "new", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), c.createSub);
    if (sub) RegCloseKey(sub);
    // Clears the subkey so that the next case has to create it again. The result is not checked
    // here.
    RegDeleteKeyA(k, "new");
    RegCloseKey(k);
  }
}

TEST_F(RegistryTest, DeletingKeysAndBadHandles) {
  // Creates "Del" and "Child" in one call, and this handle to the child stays open while its key
  // is deleted.
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\Del\\Child");
  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Del", 0, KEY_ALL_ACCESS, &parent), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Del"), ERROR_ACCESS_DENIED);  // has a subkey
  EXPECT_EQ(RegDeleteKeyA(parent, "missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(parent, "CHILD"), ERROR_SUCCESS);
  DWORD v = 0, size = 4;
  // No value "x" was ever set. The deleted key is reported ahead of the missing value, and the set
  // gets the same answer.
  EXPECT_EQ(RegQueryValueExA(h, "x", nullptr, nullptr, (LPBYTE)&v, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(SetDword(h, "x", 1), ERROR_KEY_DELETED);
  // A handle whose key is gone must still be closed, and that works once. After that the handle is
  // unknown.
  EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);
  // A number that no open returned must be turned away with an error, not followed as a pointer.
  EXPECT_EQ(SetDword((HKEY)(ULONG_PTR)0x1234567, "x", 1), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegDeleteKeyA(parent, ""), ERROR_SUCCESS);  // the key of the handle itself
  RegCloseKey(parent);
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Del", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  // An empty path below a predefined root would mean the root itself, which cannot be deleted.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
  // Code may close a predefined key like any other handle; the call reports success.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(RegistryTest, RootsMapOntoTwoHivesOnDisk) {
  // Creates keys through three roots that have no hive of their own. The table below finds the
  // first two again at their places under HKEY_LOCAL_MACHINE.
  RegCloseKey(Create(HKEY_CLASSES_ROOT, "CLSID\\{Test}"));
  RegCloseKey(Create(HKEY_CURRENT_CONFIG, "Display"));
  RegCloseKey(Create(HKEY_USERS, ".DEFAULT\\Memory"));
  HKEY volatileKey = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Volatile", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &volatileKey, nullptr),
            ERROR_SUCCESS);
  HKEY child = nullptr;
  // A lasting key below a volatile one would have no parent after the next load, so it is refused.
  EXPECT_EQ(RegCreateKeyExA(volatileKey, "Stable", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &child,
                            nullptr),
            ERROR_CHILD_MUST_BE_VOLATILE);
  RegCloseKey(volatileKey);
  HKEY kept = Create(HKEY_CURRENT_USER, "Kept");
  RegFlushKey(kept);
  RegCloseKey(kept);
  // Anything still pending has to reach the disk before the reset drops the memory. What is
  // missing afterwards was not meant to be kept.
  AfxFlushRegistry();
  qvtest::ResetPlatformState();

  // "{Test}" was made through HKEY_CLASSES_ROOT and is looked up here through HKEY_LOCAL_MACHINE
  // in another case. The last two roots are not supported, so even an empty path gives
  // ERROR_INVALID_HANDLE.
  struct Case {
    HKEY root;
    const char* path;
    LONG rc;
  } cases[] = {
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\{test}", ERROR_SUCCESS},
      {HKEY_CLASSES_ROOT, "CLSID\\{Test}", ERROR_SUCCESS},
      {HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current\\Display", ERROR_SUCCESS},
      {HKEY_USERS, ".DEFAULT\\Memory", ERROR_FILE_NOT_FOUND},  // kept in memory only
      {HKEY_CURRENT_USER, "Volatile", ERROR_FILE_NOT_FOUND},
      {HKEY_CURRENT_USER, "Kept", ERROR_SUCCESS},
      {HKEY_PERFORMANCE_DATA, "", ERROR_INVALID_HANDLE},
      {HKEY_DYN_DATA, "", ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyExA(c.root, c.path, 0, KEY_READ, &k), c.rc) << c.path;
    if (k) RegCloseKey(k);
  }
  EXPECT_FALSE(qvtest::ReadFile(HiveFile(Root(), "machine.hive")).empty());
  EXPECT_FALSE(qvtest::ReadFile(HiveFile(Root(), "user.hive")).empty());
}

TEST_F(RegistryTest, DamagedLinesOfAHiveFileAreSkipped) {
  // "broken" has three hex digits, which do not make whole bytes. "K zz" is a damaged key line,
  // and the value after it has no key to belong to.
  qvtest::WriteFile(HiveFile(Root(), "user.hive"),
                    "QVREG 1\n"
                    "K 0 0 = =\n"
                    "K 0 0 = =Good\n"
                    "V 4 =a =2A000000\n"
                    "V 4 =broken =2A0\n"
                    "garbage line\n"
                    "V 1 =b =6F6B00\n"
                    "K zz\n"
                    "V 4 =orphan =01000000\n");
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Good", 0, KEY_READ, &k), ERROR_SUCCESS);
  // "b" stands after two bad lines and is still read. "orphan" must not be here either: attaching
  // it to the last good key would invent a value.
  EXPECT_EQ(ValueNames(k), (std::vector<std::string>{"a", "b"}));
  RegCloseKey(k);
}

TEST_F(RegistryTest, WorkersReadAndWriteAtTheSameTime) {
  constexpr int kThreads = 4, kRounds = 200;
  std::vector<std::thread> threads;
  // Each thread counts in its own element and the vector does not grow while they run, so no lock
  // is needed. The counts are read after the joins.
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      std::string name = "worker" + std::to_string(t);
      for (int i = 0; i < kRounds; ++i) {
        HKEY h = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
            ERROR_SUCCESS) {
          ++failures[t];
          continue;
        }
        DWORD v = (DWORD)i, back = 0, size = 4;
        // Only this thread writes the name, so the value read back must be the one just set,
        // whatever the others do to the same key.
        if (SetDword(h, name.c_str(), v) != ERROR_SUCCESS ||
            RegQueryValueExA(h, name.c_str(), nullptr, nullptr, (LPBYTE)&back, &size) != ERROR_SUCCESS || back != v)
          ++failures[t];
        // Flushes in rounds 0, 50, 100 and 150, while other threads may be in the middle of a set.
        if (i % 50 == 0) RegFlushKey(h);
        RegCloseKey(h);
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << t;
  qvtest::ResetPlatformState();
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD nValues = 0;
  RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &nValues, nullptr, nullptr, nullptr,
                   nullptr);
  // Each of the four threads has overwritten one name 200 times, so four values are expected, not
  // 800.
  EXPECT_EQ(nValues, (DWORD)kThreads);
  RegCloseKey(k);
}

TEST_F(RegistryTest, CallsFollowTheDocumentedRules) {
  HKEY h = Create(HKEY_CURRENT_USER, "Software\\Rules");
  // The checks share the open key and run in this order. "hello", set by the one on a shared type
  // and size variable, is read again by later ones, so moving or removing a check can break
  // others.
  struct Case {
    const char* rule;
    std::function<void()> check;
  } cases[] = {
      {"a REG_SZ set without its terminator is stored with one",
       [&] {
         ASSERT_EQ(SetBytes(h, "sz", REG_SZ, "abc"), ERROR_SUCCESS);
         std::string bytes;
         EXPECT_EQ(GetBytes(h, "sz", bytes), ERROR_SUCCESS);
         EXPECT_EQ(bytes, std::string("abc\0", 4));
       }},
      {"a query with room writes the terminator of a string stored without one",
       [&] {
         ASSERT_EQ(SetBytes(h, "empty", REG_SZ, ""), ERROR_SUCCESS);
         // Filled with letters so that a NUL in the first place can only come from the query. The
         // size still reports the 0 bytes stored.
         char buf[4] = {'x', 'x', 'x', 'x'};
         DWORD size = sizeof buf;
         EXPECT_EQ(RegQueryValueExA(h, "empty", nullptr, nullptr, (LPBYTE)buf, &size), ERROR_SUCCESS);
         EXPECT_EQ(size, 0u);
         EXPECT_EQ(buf[0], '\0');
       }},
      {"a missing value queried without a data buffer gives size 0",
       [&] {
         // Starts at a number that cannot be the answer, to show that the call really writes the
         // 0.
         DWORD size = 123;
         EXPECT_EQ(RegQueryValueExA(h, "missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
         EXPECT_EQ(size, 0u);
       }},
      {"the type and the size may be one variable",
       [&] {
         ASSERT_EQ(SetBytes(h, "hello", REG_SZ, std::string("hello\0", 6)), ERROR_SUCCESS);
         char buf[16] = {};
         // Goes in as the room of 16. Both the type, 1 for REG_SZ, and the size are written to it,
         // and 6 is left only if the size is written last.
         DWORD both = sizeof buf;
         EXPECT_EQ(RegQueryValueExA(h, "hello", nullptr, &both, (LPBYTE)buf, &both), ERROR_SUCCESS);
         EXPECT_EQ(both, 6u);
         EXPECT_STREQ(buf, "hello");
         char name[16];
         DWORD cch = sizeof name;
         both = sizeof buf;
         // Values are listed in the order they were set, so the two older ones must go for "hello"
         // to be at index 0.
         ASSERT_EQ(RegDeleteValueA(h, "sz"), ERROR_SUCCESS);
         ASSERT_EQ(RegDeleteValueA(h, "empty"), ERROR_SUCCESS);
         EXPECT_EQ(RegEnumValueA(h, 0, name, &cch, nullptr, &both, (LPBYTE)buf, &both), ERROR_SUCCESS);
         EXPECT_EQ(both, 6u);
       }},
      {"an enumerated value whose name does not fit still gives its data and size",
       [&] {
         // Three characters cannot take "hello". The call returns ERROR_MORE_DATA for the name,
         // but the data buffer is large enough and must be filled all the same.
         char name[3];
         char buf[16] = {};
         DWORD cch = sizeof name, type = 0, cb = sizeof buf;
         EXPECT_EQ(RegEnumValueA(h, 0, name, &cch, nullptr, &type, (LPBYTE)buf, &cb), ERROR_MORE_DATA);
         EXPECT_EQ(type, (DWORD)REG_SZ);
         EXPECT_EQ(cb, 6u);
         EXPECT_STREQ(buf, "hello");
       }},
      {"a subkey path with a leading backslash is a bad path name",
       [&] {
         HKEY k = nullptr;
         EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "\\Software\\Rules", 0, KEY_READ, &k), ERROR_BAD_PATHNAME);
         EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "\\Software\\Made", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                                   nullptr),
                   ERROR_BAD_PATHNAME);
         EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "\\Software\\Rules"), ERROR_BAD_PATHNAME);
       }},
      {"a failed open sets the caller's handle to NULL, unless the parent handle is bad",
       [&] {
         // A marker put into the handle before each open, so that a handle left alone can be told
         // from one set to null. It is compared but not used as a key.
         const HKEY before = (HKEY)(ULONG_PTR)0x5678;
         HKEY deleted = Create(HKEY_CURRENT_USER, "Software\\Rules\\Gone");
         // Leaves a handle that is still open on a key that is gone, for the last row of the
         // table.
         ASSERT_EQ(RegDeleteKeyA(h, "Gone"), ERROR_SUCCESS);
         const struct {
           const char* name;
           HKEY parent;
           const char* path;
           LONG rc;
           HKEY after;
         } opens[] = {
             {"a missing key", HKEY_CURRENT_USER, "Software\\Missing", ERROR_FILE_NOT_FOUND, nullptr},
             {"a missing key below an open one", h, "Missing\\Deeper", ERROR_FILE_NOT_FOUND, nullptr},
             {"a bad path", HKEY_CURRENT_USER, "\\Software", ERROR_BAD_PATHNAME, nullptr},
             {"a parent handle that is no handle", (HKEY)(ULONG_PTR)0x1234567, "Software", ERROR_INVALID_HANDLE, before},
             {"a parent whose key was deleted", deleted, "", ERROR_KEY_DELETED, before},
         };
         for (const auto& o : opens) {
           SCOPED_TRACE(o.name);
           HKEY k = before;
           EXPECT_EQ(RegOpenKeyExA(o.parent, o.path, 0, KEY_READ, &k), o.rc);
           EXPECT_EQ(k, o.after);
         }
         // Without a place for the handle the call is refused as a bad parameter, before the
         // missing key matters.
         EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Missing", 0, KEY_READ, nullptr),
                   ERROR_INVALID_PARAMETER);
         RegCloseKey(deleted);
       }},
      {"a predefined key is known by its low 32 bits",
       [&] {
         // 0x80000001 is HKEY_CURRENT_USER. Going through the signed LONG makes it negative, so a
         // 64-bit pointer holds 0xFFFFFFFF80000001, and the upper half must be ignored.
         HKEY signExtended = (HKEY)(LONG_PTR)(LONG)0x80000001u;
         HKEY k = nullptr;
         ASSERT_EQ(RegOpenKeyExA(signExtended, "Software\\Rules", 0, KEY_READ, &k), ERROR_SUCCESS);
         DWORD size = 0;
         EXPECT_EQ(RegQueryValueExA(k, "hello", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
         // Finding the 6 bytes of "hello" shows that the widened handle led to the same user key.
         EXPECT_EQ(size, 6u);
         RegCloseKey(k);
         EXPECT_EQ(RegCloseKey(signExtended), ERROR_SUCCESS);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    c.check();
  }
  RegCloseKey(h);
}

}  // namespace
