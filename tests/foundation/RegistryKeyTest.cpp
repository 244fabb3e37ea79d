/*
 * Checks CRegistryKey, a wrapper around registry keys, and CStringTripleList, a numbered list that
 * can be saved to a file. Reads are tested by storing raw bytes with the plain registry functions
 * and fetching them through the wrapper, and typed writes the other way round, so that a mistake
 * made alike in both directions of the wrapper cannot cancel itself out. The fixture's data root
 * holds the files behind the registry, which lets one test block a hive on disk. Several tests
 * reuse a key or value that an earlier step left behind, so the order of their steps matters.
 */
#include "foundation/RegistryKey.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "helpers/DataRoot.h"
#include "testing/TestSupport.h"

namespace {

// Adds a raw writer to the shared data-root fixture. Its ASSERT checks return from the helper
// only, so after a failed store the calling test still runs on.
class CRegistryKeyTest : public qvtest::DataRootTest {
 protected:
  // Stores raw bytes under HKCU\Software\Test.
  static void Store(const char* name, DWORD type, const std::string& bytes, const char* path = "Software\\Test") {
    HKEY h = nullptr;
    // Creating a key that exists simply opens it, and missing parents are made on the way. A test
    // can therefore store under the same path again and again, or start with a deep one.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    // The byte count comes from the string's size and not from a terminator, so zero bytes inside
    // the data and strings without a final NUL can be stored on purpose.
    ASSERT_EQ(RegSetValueExA(h, name, 0, type, (const BYTE*)bytes.data(), (DWORD)bytes.size()), ERROR_SUCCESS);
    RegCloseKey(h);
  }
};

TEST_F(CRegistryKeyTest, OpenKeepsTheHeldKeyOnFailureAndCloseIsIdempotent) {
  // The length 4 is given because a string built from the literal alone would stop at the first
  // zero byte. The bytes are little-endian, so they read back as 7.
  Store("n", REG_DWORD, std::string("\x07\0\0\0", 4));
  CRegistryKey key;
  // Closing an object that holds no key counts as success.
  EXPECT_TRUE(key.Close());
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, "Software\\Test"));
  EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, "Software\\Missing"));
  DWORD v = 0;
  EXPECT_TRUE(key.QueryDWORDValue(v, "n"));  // still the key opened first
  EXPECT_EQ(v, 7u);
  EXPECT_TRUE(key.Close());
  EXPECT_TRUE(key.Close());
  // After Close there is no key to ask, so the read reports failure.
  EXPECT_FALSE(key.QueryDWORDValue(v, "n"));
}

// The wrapper's string buffer takes 256 bytes, and the rows probe its edge. 255 characters and a
// NUL make 256 and fit. 256 characters set as REG_SZ become 257 with the added terminator and are
// refused. 256 bytes of REG_MULTI_SZ fill the buffer with no NUL in it, and the read must stop
// there and return exactly 256 characters.
TEST_F(CRegistryKeyTest, TypedReadsCheckTheTypeAndNeverRunPastTheStringBuffer) {
  // asString and asDword are the expected results of the two kinds of read. The stored type
  // decides them, not the look of the data: a REG_SZ holding "7" is not a number. Where asString
  // is false, text is not used.
  struct Case {
    const char* what;
    DWORD type;
    std::string stored;
    bool asString;
    std::string text;
    bool asDword;
  } cases[] = {
      {"REG_SZ", REG_SZ, std::string("hello\0", 6), true, "hello", false},
      {"REG_EXPAND_SZ stays unexpanded", REG_EXPAND_SZ, std::string("%HOME%\\x\0", 10), true, "%HOME%\\x", false},
      {"REG_MULTI_SZ gives its first string", REG_MULTI_SZ, std::string("one\0two\0\0", 9), true, "one", false},
      {"REG_DWORD is not a string", REG_DWORD, std::string("\x01\0\0\0", 4), false, "", true},
      {"short REG_SZ is not a number", REG_SZ, std::string("7\0", 2), true, "7", false},
      {"255 characters and NUL", REG_SZ, std::string(255, 'a') + '\0', true, std::string(255, 'a'), false},
      // A set adds no terminator to a REG_MULTI_SZ, so this one is stored as it stands.
      {"256 bytes without NUL are cut at the buffer", REG_MULTI_SZ, std::string(256, 'b'), true,
       std::string(256, 'b'), false},
      {"256 characters set as REG_SZ get their terminator and no longer fit", REG_SZ, std::string(256, 'e'), false,
       "", false},
      {"257 bytes do not fit", REG_SZ, std::string(257, 'c'), false, "", false},
      {"300 characters do not fit", REG_SZ, std::string(300, 'd') + '\0', false, "", false},
      {"REG_BINARY is neither", REG_BINARY, std::string("\x01\x02", 2), false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each pass overwrites the value v, its type included. The last row leaves it as a REG_BINARY
    // of two bytes, which the binary read after the loop relies on.
    Store("v", c.type, c.stored);
    CRegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, "Software\\Test", KEY_READ));
    // The start text shows that a failed read leaves the caller's string untouched.
    CString text("unchanged");
    EXPECT_EQ(key.QueryStringValue(text, "v"), c.asString);
    EXPECT_STREQ(text, c.asString ? c.text.c_str() : "unchanged");
    CString viaStatic("unchanged");
    // The static reader opens the key, reads and closes in one call, and must agree with the
    // member in both the result and the text.
    EXPECT_EQ(CRegistryKey::ReadKeyString(HKEY_CURRENT_USER, "Software\\Test", viaStatic, "v", KEY_READ), c.asString);
    EXPECT_EQ(viaStatic, text);
    DWORD number = 0;
    EXPECT_EQ(key.QueryDWORDValue(number, "v"), c.asDword);
  }

  // The one-shot reader takes big-endian DWORDs as their bytes stand; the member does not.
  Store("be", REG_DWORD_BIG_ENDIAN, std::string("\x00\x00\x01\x02", 4));
  DWORD be = 0;
  EXPECT_TRUE(CRegistryKey::ReadKeyDWORD(HKEY_CURRENT_USER, "Software\\Test", be, "be", KEY_READ));
  // The bytes 00 00 01 02 are taken in little-endian order, which gives 0x02010000. Honouring the
  // stored type would give 0x00000102.
  EXPECT_EQ(be, 0x02010000u);
  CRegistryKey key;
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, "Software\\Test", KEY_READ));
  EXPECT_FALSE(key.QueryDWORDValue(be, "be"));

  BYTE data[8] = {};
  // On entry size is the room in the buffer, on return the number of bytes read.
  DWORD size = sizeof data;
  EXPECT_TRUE(key.QueryBinaryValue(data, size, "v"));
  EXPECT_EQ(size, 2u);
  // The call before left 2 in size. Without the reset, the next read could fail because four bytes
  // do not fit; with eight bytes of room, it can only be the type that is refused.
  size = sizeof data;
  EXPECT_FALSE(CRegistryKey::ReadKeyBinary(HKEY_CURRENT_USER, "Software\\Test", data, size, "be", KEY_READ));
}

TEST_F(CRegistryKeyTest, WritersStoreTheirTypesAndSurviveTheNextStart) {
  {
    CRegistryKey key;
    // The trailing backslash is ignored: the checks further down find the same key without it.
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessmark\\Common\\"));
    EXPECT_TRUE(key.SetStringValue("/opt/radio/player", "Sonavelle Executable Path"));
    EXPECT_TRUE(key.SetDWORDValue(5, "count"));
    // The blob starts with a zero byte, so a writer that treated it as text would store nothing of
    // it.
    const BYTE blob[3] = {0, 0xFF, 7};
    EXPECT_TRUE(key.SetBinaryValue(blob, 3, "blob"));
    // The path is relative to the held key, and both missing levels are created.
    EXPECT_TRUE(key.SetSubkeyDWORD("Sub\\Deeper", 9, "d"));
    EXPECT_TRUE(key.SetSubkeyString("Sub", "text", "s"));
    EXPECT_TRUE(key.SetSubkeyBinary("Sub", blob, 2, "b"));
  }
  // The static writer also creates the key it is given, since SOFTWARE\Made does not exist yet.
  EXPECT_TRUE(CRegistryKey::SetKeyDWORD(HKEY_LOCAL_MACHINE, "SOFTWARE\\Made", 11, "n", KEY_ALL_ACCESS));
  const BYTE two[2] = {1, 2};
  EXPECT_TRUE(CRegistryKey::SetKeyBinary(HKEY_LOCAL_MACHINE, "SOFTWARE\\Made", two, 2, "b", KEY_ALL_ACCESS));
  // Plays the part of a new program start, so the checks below depend on what was really saved and
  // not on state left in memory.
  qvtest::ResetPlatformState();

  struct Case {
    const char* path;
    const char* name;
    DWORD type;
    std::string bytes;
  } cases[] = {
      {"SOFTWARE\\Tessmark\\Common", "Sonavelle Executable Path", REG_SZ, std::string("/opt/radio/player\0", 18)},
      {"SOFTWARE\\Tessmark\\Common", "count", REG_DWORD, std::string("\x05\0\0\0", 4)},
      {"SOFTWARE\\Tessmark\\Common", "blob", REG_BINARY, std::string("\x00\xFF\x07", 3)},
      {"SOFTWARE\\Tessmark\\Common\\Sub\\Deeper", "d", REG_DWORD, std::string("\x09\0\0\0", 4)},
      {"SOFTWARE\\Tessmark\\Common\\Sub", "s", REG_SZ, std::string("text\0", 5)},
      {"SOFTWARE\\Tessmark\\Common\\Sub", "b", REG_BINARY, std::string("\x00\xFF", 2)},
      {"SOFTWARE\\Made", "n", REG_DWORD, std::string("\x0B\0\0\0", 4)},
      {"SOFTWARE\\Made", "b", REG_BINARY, std::string("\x01\x02", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.name);
    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, c.path, 0, KEY_READ, &h), ERROR_SUCCESS);
    BYTE buf[64];
    // The size is set afresh in each pass, because the query replaces it with the length of the
    // value. Strings come back with their terminator: the 17 characters of the player path count
    // as 18 bytes.
    DWORD type = 0, size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(h, c.name, nullptr, &type, buf, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(std::string((const char*)buf, size), c.bytes);
    RegCloseKey(h);
  }
  // Value names ignore case, so "N" deletes the value stored as "n". The next call fails because
  // that value is gone, the one after it because the key never existed.
  EXPECT_TRUE(CRegistryKey::DeleteKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Made", "N", KEY_ALL_ACCESS));
  EXPECT_FALSE(CRegistryKey::DeleteKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Made", "n", KEY_ALL_ACCESS));
  EXPECT_FALSE(CRegistryKey::DeleteKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Gone", "n", KEY_ALL_ACCESS));
}

// A value that is set in memory but not on disk would be lost at the next start, so these writers
// have to report the result of the flush as well.
TEST_F(CRegistryKeyTest, OneShotWritersReportAHiveThatCannotBeWritten) {
  // A folder where the hive file belongs: the set succeeds in memory, the flush cannot.
  ASSERT_TRUE(std::filesystem::create_directories(Root() + "/registry/machine.hive/blocked"));
  const BYTE two[2] = {1, 2};
  EXPECT_FALSE(CRegistryKey::SetKeyDWORD(HKEY_LOCAL_MACHINE, "SOFTWARE\\Made", 11, "n", KEY_ALL_ACCESS));
  EXPECT_FALSE(CRegistryKey::SetKeyBinary(HKEY_LOCAL_MACHINE, "SOFTWARE\\Made", two, 2, "b", KEY_ALL_ACCESS));
}

TEST_F(CRegistryKeyTest, DeleteTreeEmptiesOrRemovesAWholeSubtree) {
  // The first pass empties the key and keeps it, the second removes it as well. The stores at the
  // top rebuild the same tree for each pass.
  for (BOOL removeKey : {FALSE, TRUE}) {
    SCOPED_TRACE(removeKey ? "remove" : "empty");
    Store("top", REG_DWORD, std::string(4, '\0'), "Software\\Tree");
    // Three nested levels make the deletion work from the bottom up, because a key that still has
    // subkeys cannot be removed by itself.
    Store("a", REG_SZ, std::string("x\0", 2), "Software\\Tree\\A\\A1\\A2");
    Store("b", REG_SZ, std::string("x\0", 2), "Software\\Tree\\B");
    Store(std::string(300, 'n').c_str(), REG_SZ, std::string("long name\0", 10), "Software\\Tree");
    CRegistryKey sw;
    ASSERT_TRUE(sw.Open(HKEY_CURRENT_USER, "Software"));
    EXPECT_TRUE(sw.DeleteTree("Tree", removeKey));
    CRegistryKey tree;
    EXPECT_EQ(tree.Open(HKEY_CURRENT_USER, "Software\\Tree"), !removeKey);
    if (!removeKey) {
      // Both counters start at 9, so a zero can only come from the calls.
      DWORD nValues = 9, nKeys = 9;
      EXPECT_TRUE(tree.CountValues(REG_SZ, nValues));
      EXPECT_EQ(nValues, 0u);
      tree.CountValues(REG_DWORD, nValues);
      EXPECT_EQ(nValues, 0u);
      FILETIME ft{};
      EXPECT_TRUE(tree.GetLastWriteTime(ft));
      HKEY h = nullptr;
      // The subkeys are counted with the plain registry function, independently of the wrapper
      // under test.
      RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tree", 0, KEY_READ, &h);
      RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, &nKeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr);
      RegCloseKey(h);
      EXPECT_EQ(nKeys, 0u);
    }
    EXPECT_FALSE(sw.DeleteTree("Missing", removeKey));
  }
  CRegistryKey sw;
  ASSERT_TRUE(sw.Open(HKEY_CURRENT_USER, "Software"));
  Store("a", REG_SZ, std::string("x\0", 2), "Software\\Parent\\Child");
  EXPECT_FALSE(sw.DeleteSubKey("Parent"));  // it still has a subkey
  // A path is accepted, not just a direct child. Once Child is gone, Parent has no subkeys left
  // and can be deleted too.
  EXPECT_TRUE(sw.DeleteSubKey("Parent\\Child"));
  EXPECT_TRUE(sw.DeleteSubKey("Parent"));
}

TEST_F(CRegistryKeyTest, CollectsTheValuesOfOneTypeInOrder) {
  Store("d1", REG_DWORD, std::string("\x01\0\0\0", 4), "Software\\Values");
  Store("long first", REG_SZ, std::string(400, 'L') + '\0', "Software\\Values");  // needs the large buffers
  Store("s1", REG_SZ, std::string("one\0", 4), "Software\\Values");
  Store("bin", REG_BINARY, std::string("\x01\x02\x03", 3), "Software\\Values");
  Store("d2", REG_DWORD, std::string("\x02\0\0\0", 4), "Software\\Values");
  Store("huge", REG_SZ, std::string(3000, 'H') + '\0', "Software\\Values");  // too long even for those
  Store("s2", REG_SZ, std::string("two\0", 4), "Software\\Values");
  Store("d8", REG_DWORD, std::string(8, '\x01'), "Software\\Values");  // a DWORD of odd size does not read
  Store("big bin", REG_BINARY, std::string(1000, '\x05'), "Software\\Values");

  CRegistryKey key;
  ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, "Software\\Values"));
  // The counts go by type alone and include values that the getters below leave out: of three
  // DWORDs one has eight bytes, and of four strings one is too long. A type with no values counts
  // 0 and is still a success.
  struct Count {
    DWORD type, count;
  } counts[] = {{REG_DWORD, 3}, {REG_SZ, 4}, {REG_BINARY, 2}, {REG_MULTI_SZ, 0}};
  for (const Count& c : counts) {
    DWORD n = 99;
    EXPECT_TRUE(key.CountValues(c.type, n));
    EXPECT_EQ(n, c.count) << c.type;
  }

  DWORD* dwords = nullptr;
  DWORD nDwords = 0;
  // The getter allocates the array with new[], and the caller has to release it with delete[]. The
  // same holds for the strings and the blobs.
  ASSERT_TRUE(key.GetDWORDValues(dwords, nDwords));
  ASSERT_EQ(nDwords, 2u);
  EXPECT_EQ(dwords[0], 1u);
  EXPECT_EQ(dwords[1], 2u);
  delete[] dwords;

  CString* strings = nullptr;
  DWORD nStrings = 0;
  ASSERT_TRUE(key.GetStringValues(strings, nStrings));
  // The value of 3000 characters is skipped without making the call fail, and the remaining
  // strings keep the order in which they were stored.
  ASSERT_EQ(nStrings, 3u);
  EXPECT_STREQ(strings[0], CString('L', 400));
  EXPECT_STREQ(strings[1], "one");
  EXPECT_STREQ(strings[2], "two");
  delete[] strings;

  CByteArray* blobs = nullptr;
  DWORD nBlobs = 0;
  ASSERT_TRUE(key.GetBinaryValues(blobs, nBlobs));
  ASSERT_EQ(nBlobs, 2u);
  EXPECT_EQ(blobs[0].GetSize(), 3);
  EXPECT_EQ(blobs[0][2], 3);
  EXPECT_EQ(blobs[1].GetSize(), 1000);
  delete[] blobs;
}

TEST_F(CRegistryKeyTest, SearchesMatchNamesAsTheyPromise) {
  Store("Target Value", REG_DWORD, std::string(4, '\0'), "Software\\Tessmark\\Deep\\Er\\TargetKey");
  // Key paths ignore case, so this lands beside Tessmark under the current user's Software key and
  // not in the machine hive.
  Store("x", REG_DWORD, std::string(4, '\0'), "SOFTWARE\\Other");

  CRegistryKey none;
  // The path returned is that of the parent, not of the key found. With a root given, it is
  // appended to what the string already holds; without one, it replaces the content. A search that
  // finds nothing leaves the string alone in both forms.
  struct Case {
    HKEY root;
    const char* start;
    const char* name;
    bool found;
    const char* path;
  } searches[] = {
      {nullptr, "Software", "targetkey", true, "Software\\Tessmark\\Deep\\Er"},  // any case, from every root
      {nullptr, nullptr, "TARGETKEY", true, "Software\\Tessmark\\Deep\\Er"},
      {nullptr, "Software", "tessmark", true, "Software"},
      {nullptr, nullptr, "Software", true, ""},  // directly under the first root that has it
      {nullptr, "Software", "NoSuchKey", false, "unchanged"},
      {HKEY_CURRENT_USER, "Software\\Tessmark", "ER", true, "prefix:Software\\Tessmark\\Deep"},
      {HKEY_LOCAL_MACHINE, "SOFTWARE", "targetkey", false, "prefix:"},
      {HKEY_LOCAL_MACHINE, "Missing", "x", false, "prefix:"},
  };
  for (const Case& c : searches) {
    SCOPED_TRACE(c.name);
    CString path(c.root ? "prefix:" : "unchanged");
    EXPECT_EQ(none.SearchKeyPath(c.root, c.start, c.name, path), c.found);
    EXPECT_STREQ(path, c.path);
  }

  // Keys and values are told apart: the name of one is not found as the other. With held set, the
  // path is relative to the key the object has open, otherwise it is tried from the predefined
  // roots. The search goes down through all levels, so Er is found from Tessmark although it lies
  // below Deep.
  struct Exists {
    bool held;
    const char* path;
    const char* name;
    bool key, value;
  } exists[] = {
      {false, "Software", "TargetKey", true, false},
      {false, "Software", "targetkey", false, false},  // exact case only
      {false, "Software", "Target Value", false, true},
      {false, "Software", "target value", false, false},
      {false, nullptr, "Other", true, false},
      {true, "Tessmark", "Er", true, false},
      {true, "Tessmark\\Deep\\Er\\TargetKey", "Target Value", false, true},
      {true, "Missing", "Er", false, false},
  };
  CRegistryKey software;
  ASSERT_TRUE(software.Open(HKEY_CURRENT_USER, "Software"));
  for (const Exists& e : exists) {
    SCOPED_TRACE(std::string(e.held ? "held " : "roots ") + e.name);
    CRegistryKey& k = e.held ? software : none;
    EXPECT_EQ(k.KeyExists(e.path, e.name), e.key);
    EXPECT_EQ(k.ValueExists(e.path, e.name), e.value);
  }
}

TEST_F(CRegistryKeyTest, LastWriteTimeFollowsChanges) {
  CRegistryKey key;
  ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, "Software\\Time"));
  FILETIME before{}, after{};
  ASSERT_TRUE(key.GetLastWriteTime(before));
  int low = 0;
  ASSERT_TRUE(key.GetLastWriteTimeLow(low));
  // The low half is handed out as a signed int and may be negative, hence the cast before
  // comparing.
  EXPECT_EQ((DWORD)low, before.dwLowDateTime);
  // Gives the clock time to move on, so that the write gets a later stamp.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  key.SetDWORDValue(1, "v");
  ASSERT_TRUE(key.GetLastWriteTime(after));
  // The halves are joined into 64 bits because the low one alone wraps around about every seven
  // minutes and could then appear to go backwards.
  EXPECT_GT(((ULONGLONG)after.dwHighDateTime << 32) | after.dwLowDateTime,
            ((ULONGLONG)before.dwHighDateTime << 32) | before.dwLowDateTime);
  CRegistryKey none;
  EXPECT_FALSE(none.GetLastWriteTime(after));
}

TEST_F(CRegistryKeyTest, TripleListKeepsNumbersAndSavesItsEntries) {
  CStringTripleList list;
  EXPECT_TRUE(list.Append("a", "b", "c"));    // 0
  EXPECT_TRUE(list.Append("d", "e", "f"));    // 1
  // A number above the count is refused, and here 3 is above 2. After the next insert the count is
  // 3, so the same number is accepted and the entry goes to the end.
  EXPECT_FALSE(list.Insert("x", "y", "z", 3));
  EXPECT_TRUE(list.Insert("g", "h", "i", 1));  // before the node numbered 1
  EXPECT_TRUE(list.Insert("j", "k", "l", 3));  // no node numbered 3 or more: at the end
  EXPECT_EQ(list.GetCount(), 4);
  // All three strings have to match, and case counts.
  EXPECT_FALSE(list.Remove("A", "b", "c"));
  EXPECT_TRUE(list.Remove("a", "b", "c"));
  EXPECT_FALSE(list.RemoveByNumber(3));  // not below the count
  // Removing an entry does not renumber the others, so number 0 left together with a b c.
  EXPECT_FALSE(list.RemoveByNumber(0));  // below the count, but no node carries it
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_TRUE(list.RemoveByNumber(1));   // the first node numbered 1: g h i
  EXPECT_EQ(list.GetCount(), 2);

  std::string file = Root() + "/list.txt";
  ASSERT_TRUE(list.SaveToFile(file.c_str()));
  // Each piece is written with its terminating NUL, which makes 23 bytes per entry, and the
  // explicit length keeps those NULs in the expected string. The literals are split because \0
  // followed directly by a digit would be read as one octal escape.
  const std::string expected = std::string("(*\0" "1\0" "*)\0" "\t\0" "d\0" "\t\0" "e\0" "\t\0" "f\0" "\r\n\0", 23) +
                               std::string("(*\0" "2\0" "*)\0" "\t\0" "j\0" "\t\0" "k\0" "\t\0" "l\0" "\r\n\0", 23);
  EXPECT_EQ(qvtest::ReadFile(file), expected);
  // Saving does not create missing folders.
  EXPECT_FALSE(list.SaveToFile((Root() + "/no/such/folder/list.txt").c_str()));

  CStringTripleList empty;
  EXPECT_FALSE(empty.Remove("a", "b", "c"));
  EXPECT_FALSE(empty.RemoveByNumber(0));
}

}  // namespace
