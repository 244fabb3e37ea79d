// Resource files: what loads as a resource module, and the damaged files that must not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "helpers/DataRoot.h"
#include "helpers/ResourceFileWriter.h"
#include "system/Module.h"
#include "system/ResourceFile.h"
#include "system/VersionInfo.h"

namespace {

using qvtest::ResourceFileBytes;
using qvtest::ResourceFileContent;

// Builds the content most tests here start from: two texts with ids 507 and 556, the second
// holding a two-byte UTF-8 character. The damaged-file test swaps, measures and spoils exactly
// these two records, so a change of id or text here changes what it works on.
ResourceFileContent GermanTexts() {
  ResourceFileContent c;
  c.language = c.translation = 0x0407;
  c.strings = {{507, "Bitte starten Sie %1 neu."}, {556, "Kein Sender ausgew\xC3\xA4hlt!"}};
  return c;
}

// Hands the bytes straight to the validator, with no file written and no module loaded, so a cut
// down to zero bytes can be tried as well.
bool Valid(const std::string& bytes) {
  return AfxIsValidResourceFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()) != FALSE;
}

class ResourceFileTest : public qvtest::DataRootTest {};

TEST_F(ResourceFileTest, LoadsAsAModuleWithItsStringsAndVersion) {
  std::string path = Root() + "/prog/quovanteroDEU.dll";
  qvtest::WriteFile(path, ResourceFileBytes(GermanTexts()));

  // The version block is read from the file without loading it as the resource module.
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
  LPVOID value = nullptr;
  UINT length = 0;
  // The value is two 16-bit words, hence 4 bytes, and the first is the language. The query below
  // uses the same language as the first half of its key 040704b0.
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(static_cast<const WORD*>(value)[0], 0x0407);
  EXPECT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040704b0\\ProductName", &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), "Quovantero");
  EXPECT_EQ(AfxFindResourceModule(path.c_str()), nullptr) << "the query left the file loaded";

  HMODULE module = LoadLibraryA(path.c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_STREQ(AfxFindStringResource(module, 507), "Bitte starten Sie %1 neu.");
  EXPECT_STREQ(AfxFindStringResource(module, 556), "Kein Sender ausgew\xC3\xA4hlt!");
  // 289 is not in the file. Because the file holds strings of its own, the lookup ends with null
  // and does not go on to the program's strings.
  EXPECT_EQ(AfxFindStringResource(module, 289), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ResourceFileTest, EveryDamagedFileIsRefusedWhole) {
  // The undamaged bytes have to pass first; otherwise the refusals below could succeed for an
  // unrelated reason.
  const std::string good = ResourceFileBytes(GermanTexts());
  ASSERT_TRUE(Valid(good));

  // Cut anywhere, the file is refused.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(Valid(good.substr(0, n))) << "cut at " << n;

  struct Case {
    const char* what;
    std::string bytes;
  };
  // Overwrites one byte in a copy of the good file. The length stays the same, so a refusal comes
  // from the changed field and not from a cut.
  auto with = [&](size_t at, char c) {
    std::string b = good;
    b[at] = c;
    return b;
  };
  ResourceFileContent descending = GermanTexts();
  std::string swapped = ResourceFileBytes(descending);
  // Swap the two string records so that the ids run backwards (507 then 556 becomes 556, 507).
  {
    // The first record starts at byte 12, and a record takes 6 bytes besides its text. With texts
    // of 25 and 24 bytes the records take 31 and 30, so they fill bytes 12 to 42 and 43 to 72.
    // Exchanging them inside the same 61 bytes leaves the order of the ids as the only damage.
    size_t first = 12, len1 = 6 + descending.strings[507].size(), len2 = 6 + descending.strings[556].size();
    std::string a = swapped.substr(first, len1), b = swapped.substr(first + len1, len2);
    swapped.replace(first, len1 + len2, b + a);
  }
  ResourceFileContent badText = GermanTexts();
  // 0xC3 opens a two-byte character, but a space follows where a continuation byte has to be.
  badText.strings[556] = "Kein \xC3 Sender";
  ResourceFileContent withNul = GermanTexts();
  // The length 11 (4 + 1 + 6) must be given: built from the bare literal, the string would end at
  // the NUL and be the valid text "Kein".
  withNul.strings[556] = std::string("Kein\0Sender", 11);
  ResourceFileContent overlong = GermanTexts();
  // The payload bits of C0 AF give 0x2F, the slash, which UTF-8 allows only as the single byte 2F.
  overlong.strings[556] = "\xC0\xAF";
  const Case cases[] = {
      {"another magic", with(0, 'X')},
      {"another form version", with(4, '\x03')},
      {"form 2 without its menus and dialogs", with(4, '\x02')},
      {"ids not ascending", swapped},
      {"a text that is not UTF-8", ResourceFileBytes(badText)},
      {"a NUL inside a text", ResourceFileBytes(withNul)},
      {"an overlong UTF-8 form", ResourceFileBytes(overlong)},
      {"a byte after the last node", good + '\0'},
      {"a string count far beyond the file", with(11, '\x7F')},
      {"larger than the limit", good + std::string(QV_RESOURCE_FILE_MAX_SIZE, '\0')},
  };
  // The validator, the loader and the version query must agree on each damage. One path serves all
  // rounds, since a refused file does not stay loaded.
  for (const Case& c : cases) {
    EXPECT_FALSE(Valid(c.bytes)) << c.what;
    std::string path = Root() + "/damaged.dll";
    qvtest::WriteFile(path, c.bytes);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(path.c_str()), nullptr) << c.what;
    EXPECT_EQ(GetFileVersionInfoSizeA(path.c_str(), nullptr), 0u) << c.what;
  }
}

// The German tray menu and a dialog: a pop-up with two items and a separator, and a caption
// over two controls.
ResourceFileContent GermanWindows() {
  ResourceFileContent c = GermanTexts();
  // An item is text, id, flags and level. The three entries at level 1 belong to the pop-up at
  // level 0 before them, which the damage cases below rely on.
  c.menus[211] = {{"Tray", 0, 0x10, 0}, {"Anzeigen", 32785, 0, 1}, {"", 0, 0x800, 1}, {"Beenden", 32793, 0, 1}};
  ResourceFileContent::Dialog d;
  d.id = 700;
  d.caption = "Liveaktualisierung";
  d.style = 0x80C80000ul;
  d.cx = 340;
  d.cy = 158;
  d.controls = {{"STATIC", "Fortschritt", 1010, 0x50000000ul, 12, 44, 316, 58},
                {"BUTTON", "Abbrechen", 2, 0x50010000ul, 272, 134, 56, 16}};
  c.dialogs = {d};
  return c;
}

TEST_F(ResourceFileTest, MenusAndDialogsOfTheFileAreItsModulesResources) {
  const std::string path = Root() + "/prog/quovanteroDEU.dll";
  qvtest::WriteFile(path, ResourceFileBytes(GermanWindows()));
  HMODULE module = LoadLibraryA(path.c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_STREQ(AfxFindStringResource(module, 507), "Bitte starten Sie %1 neu.");

  // The find call gives only a handle; the entry behind it holds the parsed template in
  // pStructured. That pointer is cast without a check, so the type asked for must match the
  // template type.
  const AFX_RESOURCE_ENTRY* menuEntry = AfxGetResourceEntry(FindResourceA(module, MAKEINTRESOURCE(211), RT_MENU));
  ASSERT_NE(menuEntry, nullptr);
  const auto* menu = static_cast<const AFX_MENU_TEMPLATE*>(menuEntry->pStructured);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->nItems, 4u);
  EXPECT_STREQ(menu->pItems[1].pszText, "Anzeigen");
  EXPECT_EQ(menu->pItems[1].nID, 32785u);
  EXPECT_EQ(menu->pItems[1].nLevel, 1u);
  EXPECT_EQ(menu->pItems[2].pszText, nullptr) << "a separator has no text";
  EXPECT_EQ(menu->pItems[0].nFlags, 0x10u);

  const AFX_RESOURCE_ENTRY* dialogEntry = AfxGetResourceEntry(FindResourceA(module, MAKEINTRESOURCE(700), RT_DIALOG));
  ASSERT_NE(dialogEntry, nullptr);
  const auto* dialog = static_cast<const AFX_DIALOG_TEMPLATE*>(dialogEntry->pStructured);
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(dialog->pszCaption, "Liveaktualisierung");
  // GermanWindows sets no font, so this name is the one a dialog gets when its content leaves the
  // font alone.
  EXPECT_STREQ(dialog->pszFontFace, "MS Sans Serif");
  EXPECT_EQ(dialog->cx, 340);
  ASSERT_EQ(dialog->nItems, 2u);
  EXPECT_STREQ(dialog->pItems[1].pszClass, "BUTTON");
  EXPECT_STREQ(dialog->pItems[1].pszText, "Abbrechen");
  EXPECT_EQ(dialog->pItems[1].nID, 2u);
  EXPECT_EQ(dialog->pItems[1].x, 272);
  EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCE(148), RT_DIALOG), nullptr) << "only what the file holds";
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ResourceFileTest, ADamagedMenuOrDialogRefusesTheWholeFile) {
  const std::string good = ResourceFileBytes(GermanWindows());
  ASSERT_TRUE(Valid(good));
  for (size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(Valid(good.substr(0, n))) << "cut at " << n;
  struct Case {
    const char* what;
    // Edits the content before it is written, so a case can name a menu item or control instead of
    // a byte offset.
    std::function<void(ResourceFileContent&)> damage;
  };
  // The good levels run 0, 1, 1, 1. Level 2 on item 1 skips a level after 0; level 2 on item 2
  // puts it under "Anzeigen", which has no pop-up flag; level 1 on item 0 has no parent at all.
  // The number 0 is refused for menus and dialogs alike.
  const Case cases[] = {
      {"an item two levels below the one before", [](ResourceFileContent& c) { c.menus[211][1].level = 2; }},
      {"an item below one that is no pop-up", [](ResourceFileContent& c) { c.menus[211][2].level = 2; }},
      {"a first item below nothing", [](ResourceFileContent& c) { c.menus[211][0].level = 1; }},
      {"a menu without a number", [](ResourceFileContent& c) { c.menus[0] = c.menus[211]; }},
      {"a control without a class", [](ResourceFileContent& c) { c.dialogs[0].controls[0].className = ""; }},
      {"a dialog without a number", [](ResourceFileContent& c) { c.dialogs[0].id = 0; }},
      {"a caption that is not UTF-8", [](ResourceFileContent& c) { c.dialogs[0].caption = "Live\xC3"; }},
  };
  for (const Case& c : cases) {
    // Fresh content for each round keeps one damage from carrying over into the next case.
    ResourceFileContent content = GermanWindows();
    c.damage(content);
    EXPECT_FALSE(Valid(ResourceFileBytes(content))) << c.what;
  }
  EXPECT_FALSE(Valid(good + '\0')) << "a byte after the last dialog";
}

TEST_F(ResourceFileTest, AFileThatIsNotThereOrAFolderDoesNotLoad) {
  EXPECT_EQ(AfxLoadResourceFile((Root() + "/missing.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  // The folder exists, so this is a different failure from the missing file; only the null result
  // is required here.
  EXPECT_EQ(AfxLoadResourceFile(Root().c_str()), nullptr);
  EXPECT_EQ(LoadLibraryA("msimg32.dll"), nullptr);
}

}  // namespace
