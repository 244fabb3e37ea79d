/*
 * Checks lookups in resource modules that are built from the constant tables below instead of from
 * files. A table goes through AfxCreateResourceModule, and the resulting handle is then asked for
 * resources, strings or menus until it is freed. The current resource module and the program's
 * registered tables are shared by the whole process, so tests that create a module also free it,
 * and the switching test expects to start with the program's module as the current one. The last
 * two tests look at the program's own module: its path and its version block.
 */
#include "system/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "system/Module.h"
#include "system/VersionInfo.h"

namespace {

// Entries reuse these bytes with sizes 8, 6 and 4, so it is the size, not the content, that tells
// which entry was found.
const BYTE kGif[] = {'G', 'I', 'F', '8', '9', 'a', 0, 1};
const AFX_MENU_ITEM kMenuItems[] = {{"&File", 0, 0x10, 0}, {"E&xit", 57665, 0, 1}, {nullptr, 0, 0x800, 1}};
const AFX_MENU_TEMPLATE kMenu = {kMenuItems, 3};
// A type is given either as a number with a null name or as a name with the number 0, and a
// resource's own id and name work the same way. The two menus numbered 128 differ only in
// language.
const AFX_RESOURCE_ENTRY kEntries[] = {
    {0, "GIF", 131, nullptr, 0x0409, kGif, sizeof kGif, nullptr},
    {0, "GIF", 0, "SPINNER", 0x0409, kGif, 6, nullptr},
    {4, nullptr, 128, nullptr, 0x0407, nullptr, 0, &kMenu},
    {4, nullptr, 128, nullptr, 0x0409, nullptr, 0, &kMenu},
};
// Ids ascend up to 65535, the largest 16-bit value. The literal is split because "b" and "e" are
// hexadecimal digits and would otherwise be read as part of the \xBC escape.
const AFX_STRING_ENTRY kStrings[] = {{1, "eins"}, {7, "sieben \xC3\xBC" "ber"}, {65535, "last"}};
// The counts 3 and 4 are written by hand and must change along with the arrays.
const AFX_RESOURCE_TABLE kTable = {0x0407, kStrings, 3, kEntries, 4};

TEST(ResourcesTest, FindsResourcesByNumberNameAndType) {
  HINSTANCE m = AfxCreateResourceModule("/opt/q/fixture.dll", &kTable);
  // Type and resource names match in either case, and "#131" means the number 131. A number held
  // as a GIF is not found under another type.
  struct Case {
    LPCSTR name;
    LPCSTR type;
    DWORD size;  // 0: not found
  } cases[] = {
      {MAKEINTRESOURCE(131), "GIF", 8},  {MAKEINTRESOURCE(131), "gif", 8}, {"#131", "GIF", 8},
      {"spinner", "GIF", 6},             {"SPINNER", "#0", 0},             {MAKEINTRESOURCE(132), "GIF", 0},
      {MAKEINTRESOURCE(131), RT_BITMAP, 0}, {MAKEINTRESOURCE(131), RT_MENU, 0},
  };
  for (const Case& c : cases) {
    HRSRC r = FindResourceA(m, c.name, c.type);
    // A numeric name is a small integer in a pointer, so it is turned into digits for the message;
    // streaming it as text would read from address 131. For the misses the size is asked with a
    // null handle and must be 0.
    EXPECT_EQ(SizeofResource(m, r), c.size) << (IS_INTRESOURCE(c.name) ? std::to_string((ULONG_PTR)c.name) : c.name);
    if (c.size) {
      EXPECT_EQ(std::memcmp(LockResource(LoadResource(m, r)), kGif, c.size), 0);
    } else {
      EXPECT_EQ(r, nullptr);
    }
  }
  HRSRC menu = FindResourceA(m, MAKEINTRESOURCE(128), RT_MENU);
  ASSERT_NE(menu, nullptr);
  // For a menu the lock gives the address of the table's own template, not a copy or raw bytes.
  EXPECT_EQ(LockResource(LoadResource(m, menu)), &kMenu);
  EXPECT_EQ(AfxGetResourceEntry(FindResourceExA(m, RT_MENU, MAKEINTRESOURCE(128), 0x0409))->wLanguage, 0x0409);
  // No menu 128 exists in language 0x0411, so the search settles for the 0x0407 one instead of
  // failing.
  EXPECT_EQ(AfxGetResourceEntry(FindResourceExA(m, RT_MENU, MAKEINTRESOURCE(128), 0x0411))->wLanguage, 0x0407);
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_EQ(FindResourceA(m, MAKEINTRESOURCE(131), "GIF"), nullptr);
}

TEST(ResourcesTest, CurrentResourceModuleIsARealSwitch) {
  HINSTANCE program = AfxGetInstanceHandle();
  EXPECT_EQ(AfxGetResourceHandle(), program);
  HINSTANCE m = AfxCreateResourceModule("/opt/q/quovanteroDEU.dll", &kTable);
  // The bare file name is enough here and its case is ignored; the next line finds the same module
  // by its full path.
  EXPECT_EQ(GetModuleHandleA("QUOVANTERODEU.DLL"), m);
  EXPECT_EQ(AfxFindResourceModule("/opt/q/quovanteroDEU.dll"), m);
  CString s;
  // Fails because the program has no string 7, which shows that creating a module does not yet
  // make it the current one.
  EXPECT_FALSE(s.LoadString(7));
  AfxSetResourceHandle(m);
  EXPECT_TRUE(s.LoadString(7));
  EXPECT_STREQ(s, "sieben \xC3\xBC" "ber");
  EXPECT_TRUE(s.LoadString(65535));
  EXPECT_FALSE(s.LoadString(556));  // the program's entry is not consulted
  // The failed load also emptied s, which still held "last" from the call before.
  EXPECT_STREQ(s, "");
  // Freeing the current module hands back to the program's own.
  EXPECT_TRUE(AfxFreeResourceModule(m));
  EXPECT_EQ(AfxGetResourceHandle(), program);
  EXPECT_TRUE(s.LoadString(556));
  EXPECT_FALSE(AfxFreeResourceModule(program));
}

// A further module (a language file) answers only for the types it holds: any other type, strings
// included, comes from the program's own module; its version block never does, and a type it holds
// is not looked up anywhere else.
TEST(ResourcesTest, AFurtherModuleLeavesTheTypesItDoesNotHoldToTheProgram) {
  // Static because the registration is not undone: the table has to outlive this test.
  static const AFX_RESOURCE_ENTRY ownEntries[] = {{0, "GIF", 7601, nullptr, 0x0409, kGif, sizeof kGif, nullptr},
                                                  {3, nullptr, 7602, nullptr, 0x0409, kGif, 4, nullptr}};
  static const AFX_RESOURCE_TABLE own = {0x0409, nullptr, 0, ownEntries, 2};
  // A static initializer runs once, so repeating the test in the same process does not register
  // the table again.
  static const bool registered = AfxRegisterResourceTable(&own);
  ASSERT_TRUE(registered);
  const AFX_RESOURCE_ENTRY menuOnly[] = {{4, nullptr, 128, nullptr, 0x0407, nullptr, 0, &kMenu}};
  const AFX_RESOURCE_TABLE menuTable = {0x0407, nullptr, 0, menuOnly, 1};
  HINSTANCE m = AfxCreateResourceModule("/opt/q/menus.dll", &menuTable);
  EXPECT_EQ(SizeofResource(m, FindResourceA(m, MAKEINTRESOURCE(7601), "GIF")), sizeof kGif);
  // The icon comes from the program and exists only in 0x0409, so both fallbacks work together: to
  // the other module, then to another language.
  EXPECT_EQ(SizeofResource(m, FindResourceExA(m, RT_ICON, MAKEINTRESOURCE(7602), 0x0407)), 4u);
  // String 556 is the program's (as above).
  ASSERT_NE(AfxFindStringResource(AfxGetProgramResourceModule(), 556), nullptr);
  // Compares pointers, not characters: the module must hand out the program's own text.
  EXPECT_EQ(AfxFindStringResource(m, 556), AfxFindStringResource(AfxGetProgramResourceModule(), 556));
  EXPECT_EQ(FindResourceA(m, MAKEINTRESOURCE(1), RT_VERSION), nullptr) << "the program's version block";
  EXPECT_NE(FindResourceA(m, MAKEINTRESOURCE(128), RT_MENU), nullptr);
  EXPECT_TRUE(AfxFreeResourceModule(m));
  // kTable holds GIFs and strings of its own: neither is taken from the program.
  HINSTANCE withGifs = AfxCreateResourceModule("/opt/q/gifs.dll", &kTable);
  EXPECT_EQ(FindResourceA(withGifs, MAKEINTRESOURCE(7601), "GIF"), nullptr);
  EXPECT_EQ(AfxFindStringResource(withGifs, 556), nullptr);
  EXPECT_TRUE(AfxFreeResourceModule(withGifs));
}

TEST(ResourcesTest, LoadStringCopiesWithoutSplittingACharacter) {
  HINSTANCE m = AfxCreateResourceModule("/opt/q/strings.dll", &kTable);
  struct Case {
    int size;
    int length;
    // The text is 12 bytes: 7 up to the space, 2 for the umlaut, 3 for the rest. Size 10 leaves
    // room for 9 bytes and ends after the umlaut; size 9 leaves 8, which would split it, so the
    // copy stops at 7.
    const char* text;
  } cases[] = {{32, 12, "sieben \xC3\xBC" "ber"}, {10, 9, "sieben \xC3\xBC"}, {9, 7, "sieben "}, {1, 0, ""}};
  for (const Case& c : cases) {
    char buf[32];
    // Filling the buffer first makes a missing terminator show up in the comparison below.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(LoadStringA(m, 7, buf, c.size), c.length) << c.size;
    EXPECT_STREQ(buf, c.text) << c.size;
  }
  // The buffer starts non-empty to prove that an unknown id still writes an empty string.
  char buf[8] = "x";
  EXPECT_EQ(LoadStringA(m, 2, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  AfxFreeResourceModule(m);
}

TEST(ResourcesTest, ModuleFileNameIsCutLikeTheSystemCall) {
  CString path = AfxGetResourceModulePath(AfxGetInstanceHandle());
  char buf[8];
  // When the path does not fit, the result is the buffer size, 8, while the buffer holds 7
  // characters and a NUL. When it fits, as below, the result is the length without the NUL.
  EXPECT_EQ(GetModuleFileNameA(nullptr, buf, sizeof buf), 8u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(buf), path.Left(7).str());
  char full[4096];
  EXPECT_EQ(GetModuleFileNameA(nullptr, full, sizeof full), (DWORD)path.GetLength());
  EXPECT_STREQ(full, path);
  EXPECT_EQ(LoadLibraryA("msimg32.dll"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
}

TEST(ResourcesTest, ProgramVersionBlockCarriesTheBuildsValues) {
  CString path = AfxGetResourceModulePath(AfxGetInstanceHandle());
  // Starts at 1 so that the 0 expected below must have been written by the call.
  DWORD handle = 1;
  DWORD size = GetFileVersionInfoSizeA(path, &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  std::string block(size, '\0');
  // One byte too few is refused outright instead of giving a shortened block.
  EXPECT_FALSE(GetFileVersionInfoA(path, 0, size - 1, block.data()));
  ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));

  LPVOID value = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &len));
  ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
  auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), QV_VERSION_MAJOR);
  EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), QV_VERSION_MINOR);
  EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), QV_VERSION_PATCH);

  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &len));
  ASSERT_EQ(len, 4u);
  EXPECT_EQ(static_cast<const WORD*>(value)[0], 0x0409);
  // 1200 is 04b0 in hexadecimal; together with 0409 it forms the key 040904b0 used in the queries
  // below.
  EXPECT_EQ(static_cast<const WORD*>(value)[1], 1200);

  struct Case {
    const char* query;
    const char* text;  // NULL: not found
  } cases[] = {
      {"\\StringFileInfo\\040904b0\\PrivateBuild", QV_BUILD_NUMBER},
      {"\\StringFileInfo\\040904B0\\CompanyName", QV_COMPANY_NAME},
      {"\\StringFileInfo\\040904b0\\FileVersion", QV_VERSION_STRING},
      {"\\StringFileInfo\\040904b0\\ProductVersion", QV_VERSION_STRING},
      {"\\StringFileInfo\\040904b0\\ProductName", "Quovantero"},
      {"\\StringFileInfo\\040904b0\\Productname", "Quovantero"},
      {"\\StringFileInfo\\040904b0\\SpecialBuild", nullptr},
      {"\\StringFileInfo\\040704b0\\CompanyName", nullptr},
      {"\\StringFileInfo\\040904b0\\CompanyName\\More", nullptr},
  };
  for (const Case& c : cases) {
    BOOL found = VerQueryValueA(block.data(), c.query, &value, &len);
    // Compared with a bool, so a found value must return exactly 1, not just something other than
    // zero.
    EXPECT_EQ(found, c.text != nullptr) << c.query;
    if (found && c.text) {
      EXPECT_STREQ(static_cast<const char*>(value), c.text) << c.query;
      // The reported length includes the terminating NUL.
      EXPECT_EQ(len, std::strlen(c.text) + 1) << c.query;
    }
  }
  EXPECT_EQ(GetFileVersionInfoSizeA("/bin/sh", &handle), 0u);
}

}  // namespace
