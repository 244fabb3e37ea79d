// Language support: the language pop-up's items, the saved choice, the restart text from the
// chosen language's file and the fallbacks, on real satellite files in a program folder of the
// test's own.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "database/ChannelDatabase.h"
#include "foundation/FreeHelpers.h"
#include "foundation/LanguageSupport.h"
#include "gdi/GdiApi.h"
#include "resource.h"
#include "skin/AnimatedGifCtrl.h"
#include "helpers/DataRoot.h"
#include "helpers/ResourceFileWriter.h"
#include "system/AppProfile.h"
#include "system/FormatMessage.h"
#include "system/LocalMemory.h"
#include "system/MessageBox.h"
#include "system/Locale.h"
#include "system/Module.h"
#include "system/Registry.h"
#include "system/Resources.h"
#include "system/Shell.h"
#include "testing/ProgramPathSeam.h"
#include "ui/CmdTarget.h"
#include "ui/DataExchange.h"
#include "ui/Edit.h"
#include "ui/Cursor.h"
#include "ui/Menu.h"
#include "testing/ModalAnswers.h"

namespace {

using qvtest::ResourceFileBytes;
using qvtest::ResourceFileContent;

// The message boxes shown since the test began: their texts and styles.
struct Box {
  std::string text;
  UINT type;
};
// Reads the log afresh on each call, so the result is a snapshot. The log runs until
// ModalAnswers::Reset(), so a test that counts the boxes of a second command must reset first or
// compare with an earlier size, as RefusalSaid does.
std::vector<Box> Boxes() {
  std::vector<Box> boxes;
  for (const qvtest::ModalQuestion& q : qvtest::ModalAnswers::Asked())
    if (q.kind == AfxModalMessageBox) boxes.push_back({q.text, q.type});
  return boxes;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // A null value removes the variable for the object's life instead of setting it to an empty
  // text.
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    // The old value is copied into a string here because getenv returns a pointer into the
    // environment, which the setenv below may overwrite.
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // An empty m_old means the variable was not set before, so it is removed again rather than left
  // empty. Two objects for the same name must end in reverse order of their making, as a nested
  // local one does inside the fixture's.
  ~ScopedEnv() {
    if (m_old) setenv(m_name.c_str(), m_old->c_str(), 1);
    else unsetenv(m_name.c_str());
  }

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

// Contents of a small language file with two strings: 507 is the restart text, in which %1 becomes
// the program's name, and 556 is the text the tests read to tell which file is in use. The label
// goes into both language fields, so the file gives one answer about its language.
ResourceFileContent Satellite(WORD label, const char* restartText, const char* noChannelText) {
  ResourceFileContent c;
  c.language = c.translation = label;
  c.strings = {{507, restartText}, {556, noChannelText}};
  return c;
}

// Asks the program's module directly, so the answer stays the same while a satellite is the
// resource handle. Comparing it with CurrentText shows whether the program's own texts are in use.
// An id without a string gives an empty text.
CString OwnText(UINT id) {
  LPCSTR s = AfxFindStringResource(AfxGetProgramResourceModule(), id);
  return CString(s ? s : "");
}

// Goes through LoadString and so follows the resource handle in use, unlike OwnText.
CString CurrentText(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

constexpr UINT kLanguageItem = 32799;

// What a built pop-up shows: the captions in order of position, and the command id, not the
// position, of the checked item. 0 stands for no check.
struct PopUp {
  std::vector<std::string> captions;
  UINT checked = 0;
};

// Has the language pop-up built for the item "Language" of menu, as the tray's update handler
// does, and reads back what the pop-up shows.
PopUp BuildPopUp(CLanguageSupport& language, CMenu& menu) {
  CCmdUI state;
  state.m_pMenu = &menu;
  state.m_nID = kLanguageItem;
  language.CreateLanguageMenu(&state, LANGUAGE_MENU_FIRST_ID);
  PopUp shown;
  EXPECT_TRUE(menu.GetMenuState(kLanguageItem, MF_BYCOMMAND) & MF_POPUP);
  // The sub-menu is taken from position 0, so the caller's menu must have the language item as its
  // first one.
  HMENU sub = ::GetSubMenu(menu.m_hMenu, 0);
  for (int i = 0; i < ::GetMenuItemCount(sub); ++i) {
    // Command ids run without gaps from the first id in order of position. OnLanguageCommand
    // depends on this: the first id plus 1 means m_languages[1].
    EXPECT_EQ(::GetMenuItemID(sub, i), LANGUAGE_MENU_FIRST_ID + (UINT)i);
    char text[256] = {};
    ::GetMenuStringA(sub, (UINT)i, text, sizeof text, MF_BYPOSITION);
    shown.captions.push_back(text);
    // A second checked item is caught because shown.checked is then no longer 0. The pop-up must
    // behave like a radio group.
    if (::GetMenuState(sub, (UINT)i, MF_BYPOSITION) & MF_CHECKED) {
      EXPECT_EQ(shown.checked, 0u) << "two items checked";
      shown.checked = LANGUAGE_MENU_FIRST_ID + (UINT)i;
    }
  }
  return shown;
}

// Gives each test its own program folder, program path, profile key and locale, so that neither
// satellites nor settings of the machine running the tests can decide the language. Tests put
// satellites beside the pretended program with WriteSatellite and read the stored choice with
// SavedLanguage.
class LanguageSupportTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    // Comes after the base class's SetUp because the folder lies below Root(). The trailing slash
    // matters, as file names are appended to it directly.
    m_folder = Root() + "/prog/";
    std::filesystem::create_directories(m_folder);
    m_program = std::make_unique<qvtest::ScopedProgramPath>(m_folder + "quovantero");
    AfxSetProfileRegistryKey("Tessmark", "Quovantero");
    qvtest::ModalAnswers::Reset();
    // LC_ALL outranks the other locale variables, so "C" alone settles the user's language. The
    // other two are removed so that nothing from the outside is left when a test changes LC_ALL.
    m_env.emplace_back(std::make_unique<ScopedEnv>("LC_ALL", "C"));
    m_env.emplace_back(std::make_unique<ScopedEnv>("LC_MESSAGES", nullptr));
    m_env.emplace_back(std::make_unique<ScopedEnv>("LANG", nullptr));
  }
  void TearDown() override {
    // A test may end with a satellite still in use. The handle goes back to the program's module
    // before anything else, or the next test would start with the wrong texts.
    AfxSetResourceHandle(AfxGetProgramResourceModule());
    qvtest::ModalAnswers::Reset();
    AfxSetProfileRegistryKey("", "");
    // The three entries name three different variables, so the order in which they are restored
    // makes no difference. The base class is torn down last, after the program path that points
    // below its root.
    m_env.clear();
    m_program.reset();
    DataRootTest::TearDown();
  }
  // The abbreviation makes the file's name and the content carries its label, and the two need not
  // agree. The Austrian test uses that: a DEU file labelled 0x0C07.
  void WriteSatellite(const char* abbreviation, const ResourceFileContent& content) {
    qvtest::WriteFile(m_folder + "quovantero" + abbreviation + ".dll", ResourceFileBytes(content));
  }
  // A language id has 16 bits and is never negative, so -1 can be told from each stored choice and
  // means that none was saved.
  int SavedLanguage() { return (int)AfxGetProfileInt("", "LanguageId", -1); }

  std::string m_folder;
  std::unique_ptr<qvtest::ScopedProgramPath> m_program;
  std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

TEST_F(LanguageSupportTest, WithoutSatellitesOnlyTheOwnLanguageIsOfferedAndChoosingItAsksForARestart) {
  CLanguageSupport language;
  ASSERT_EQ(language.m_ownLanguage, 0x0409) << "the program's version block names its language";
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kLanguageItem, "Language");
  PopUp shown = BuildPopUp(language, menu);
  EXPECT_EQ(shown.captions, std::vector<std::string>{"English"});
  // The own language is in use here but was not chosen, so its item carries no check.
  EXPECT_EQ(shown.checked, 0u);

  language.OnLanguageCommand(LANGUAGE_MENU_FIRST_ID, FALSE);
  EXPECT_EQ(SavedLanguage(), 0x0409);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Please restart Quovantero.");
  EXPECT_EQ(Boxes()[0].type, (UINT)MB_ICONINFORMATION);
  // Choosing a language saves it and asks for a restart. The texts in use do not change in the
  // running program.
  EXPECT_EQ(AfxGetResourceHandle(), AfxGetProgramResourceModule());
}

TEST_F(LanguageSupportTest, TheRestartTextComesFromTheChosenFileAndTheTextsInUseComeBack) {
  WriteSatellite("DEU", Satellite(0x0407, "Bitte starten Sie %1 neu.", "Kein Sender!"));
  CLanguageSupport language;
  language.EnumLanguages();
  // Index 0 is the program's own language, index 1 the one satellite. The command ids below count
  // on that order.
  ASSERT_EQ(language.m_languages.GetSize(), 2);
  ASSERT_EQ(language.m_languages[1], 0x0407);

  // Nothing chosen before: the program's own texts are in use before and after.
  language.OnLanguageCommand(LANGUAGE_MENU_FIRST_ID + 1, FALSE);
  EXPECT_EQ(SavedLanguage(), 0x0407);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Bitte starten Sie Quovantero neu.");
  EXPECT_EQ(AfxGetResourceHandle(), AfxGetProgramResourceModule());
  // The German file was needed for one text only. Afterwards no satellite handle and no chosen
  // language may be left, and the module must be out of memory, or the running program would be
  // half switched.
  EXPECT_EQ(language.m_hSatellite, nullptr);
  EXPECT_EQ(language.m_chosenLanguage, 0);
  EXPECT_EQ(CurrentText(556), OwnText(556));
  EXPECT_EQ(AfxFindResourceModule((m_folder + "quovanteroDEU.dll").c_str()), nullptr) << "the file stays loaded";

  // German in use: asking for English shows the own text and leaves German in use.
  language.m_chosenLanguage = 0x0407;
  // TryLanguage loads the file for the language set in m_chosenLanguage, so setting the member
  // first stands for a start with German saved.
  ASSERT_TRUE(language.TryLanguage());
  ASSERT_EQ(CurrentText(556), "Kein Sender!");
  // Empties the log, so that the count of 1 below means the box of the second command alone.
  qvtest::ModalAnswers::Reset();
  language.OnLanguageCommand(LANGUAGE_MENU_FIRST_ID, FALSE);
  EXPECT_EQ(SavedLanguage(), 0x0409);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Please restart Quovantero.");
  // The saved choice is now 0x0409 while the language in use stays 0x0407. The two part until the
  // next start.
  EXPECT_EQ(language.m_chosenLanguage, 0x0407);
  EXPECT_EQ(CurrentText(556), "Kein Sender!");
}

// The program's object is made before its resources are there, and reads its own language as 0.
TEST_F(LanguageSupportTest, AnOwnLanguageReadTooEarlyIsReadAgainSoEnglishComesFirstAndLeadsBack) {
  WriteSatellite("DEU", Satellite(0x0407, "Bitte starten Sie %1 neu.", "Kein Sender!"));
  CLanguageSupport language;
  language.m_ownLanguage = 0;
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kLanguageItem, "Language");
  // Building the pop-up is what reads the own language again. The 0 set above must have become
  // 0x0409 by the time the captions are made, or English would not lead the list.
  PopUp shown = BuildPopUp(language, menu);
  EXPECT_EQ(shown.captions, (std::vector<std::string>{"English", "Deutsch"}));
  EXPECT_EQ(language.m_ownLanguage, 0x0409);

  // German in use; choosing English saves it, and the next start runs on the own texts.
  language.m_chosenLanguage = 0x0407;
  ASSERT_TRUE(language.TryLanguage());
  ASSERT_EQ(CurrentText(556), "Kein Sender!");
  language.OnLanguageCommand(LANGUAGE_MENU_FIRST_ID, FALSE);
  EXPECT_EQ(SavedLanguage(), 0x0409);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Please restart Quovantero.");
  language.UnloadLanguage();  // as the program ends
  // The user's locale now asks for German and the German file is still in the folder, so the saved
  // 0x0409 is the one thing that can lead to English here.
  ScopedEnv german("LC_ALL", "de_DE.UTF-8");
  CLanguageSupport restarted;
  restarted.m_ownLanguage = 0;
  ASSERT_TRUE(restarted.LoadBestLanguage());
  EXPECT_EQ(restarted.m_chosenLanguage, 0x0409) << "the saved English wins over the user's German";
  EXPECT_EQ(restarted.m_hSatellite, nullptr);
  EXPECT_EQ(CurrentText(556), OwnText(556));
}

TEST_F(LanguageSupportTest, AFileLabelledAustrianIsFoundThroughThePrimaryLanguage) {
  // 0x0C07 is primary language 7, German, in its low 10 bits and sublanguage 3, Austria, above
  // them: 3 * 1024 + 7 = 3079 = 0x0C07.
  WriteSatellite("DEU", Satellite(0x0C07, "Bitte %1 neu starten (AT).", "Kein Sender (AT)!"));
  CLanguageSupport language;
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kLanguageItem, "Language");
  PopUp shown = BuildPopUp(language, menu);
  ASSERT_EQ(language.m_languages.GetSize(), 2);
  EXPECT_EQ(language.m_languages[1], 0x0C07);
  ASSERT_EQ(shown.captions.size(), 2u);
  EXPECT_EQ(shown.captions[1], CLanguageSupport::GetLanguageName(0x0C07).GetString());

  // There is no DEA file: the primary language German names the DEU file, which loads.
  language.OnLanguageCommand(LANGUAGE_MENU_FIRST_ID + 1, FALSE);
  // The choice is saved with the file's full label, not cut down to the primary language that
  // found the file.
  EXPECT_EQ(SavedLanguage(), 0x0C07);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Bitte Quovantero neu starten (AT).");

  language.m_chosenLanguage = 0x0C07;
  ASSERT_TRUE(language.TryLanguage());
  EXPECT_EQ(AfxGetResourceModulePath(language.m_hSatellite), CString((m_folder + "quovanteroDEU.dll").c_str()));
  // Checks the primary language alone, because the search may go from the full id to the primary
  // one. A start with an Austrian locale, for example, ends with 0x0007 as the chosen language.
  EXPECT_EQ(PRIMARYLANGID(language.m_chosenLanguage), LANG_GERMAN);
  EXPECT_EQ(CurrentText(556), "Kein Sender (AT)!");
}

TEST_F(LanguageSupportTest, OnlyTheChosenLanguageCarriesTheRadioCheckAndTheLastDuplicateWins) {
  // DEU and DES both carry 0x0407. Neither is dropped from the list, which gives four entries: the
  // own language and three files.
  WriteSatellite("DEU", Satellite(0x0407, "a", "b"));
  WriteSatellite("DES", Satellite(0x0407, "c", "d"));
  WriteSatellite("FRA", Satellite(0x040C, "e", "f"));
  CLanguageSupport language;
  language.EnumLanguages();
  ASSERT_EQ(language.m_languages.GetSize(), 4);
  // The order in which the files are listed is not taken for granted, so the last German entry is
  // looked up. If German stood at 1 and 2, the check would be expected at the first id plus 2.
  INT_PTR lastGerman = -1;
  for (INT_PTR i = 0; i < language.m_languages.GetSize(); ++i)
    if (language.m_languages[i] == 0x0407) lastGerman = i;

  struct Case {
    LANGID chosen;
    UINT checked;
  };
  const Case cases[] = {
      {0, 0},  // nothing chosen: no check, also not on the own language
      {0x0407, LANGUAGE_MENU_FIRST_ID + (UINT)lastGerman},
      {0x0409, LANGUAGE_MENU_FIRST_ID},
      {0x0416, 0},
  };
  // One menu for every case: the item keeps its command id once it has a pop-up, and each new
  // pop-up replaces the one before.
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kLanguageItem, "Language");
  for (const Case& c : cases) {
    language.m_chosenLanguage = c.chosen;
    PopUp shown = BuildPopUp(language, menu);
    EXPECT_EQ(shown.captions.size(), 4u);
    EXPECT_EQ(shown.checked, c.checked) << "chosen " << c.chosen;
  }
  EXPECT_EQ(menu.GetMenuItemCount(), 1u);
}

TEST_F(LanguageSupportTest, ACommandOutsideTheListIsIgnored) {
  WriteSatellite("DEU", Satellite(0x0407, "a", "b"));
  CLanguageSupport language;
  language.EnumLanguages();
  const INT_PTR count = language.m_languages.GetSize();
  // The edges of the list and beyond: one below the first id, one past the last entry, the end of
  // the reserved range, and 0. With one satellite the list has two entries, so the first id plus 2
  // is already outside.
  for (UINT id : {LANGUAGE_MENU_FIRST_ID - 1, LANGUAGE_MENU_FIRST_ID + (UINT)count, LANGUAGE_MENU_LAST_ID, 0u}) {
    language.OnLanguageCommand(id, FALSE);
    // Both values of the second argument are tried, as neither may show a box or save a choice for
    // an id outside the list.
    language.OnLanguageCommand(id, TRUE);
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(SavedLanguage(), -1);
  EXPECT_EQ(AfxGetResourceHandle(), AfxGetProgramResourceModule());
}

TEST_F(LanguageSupportTest, TheBestLanguageIsTheSavedChoiceThenTheUsersThenTheOwn) {
  struct Case {
    const char* what;
    int saved;  // -1: none saved
    const char* locale;
    const char* file;  // "good", "damaged" or "" for none
    // Null means that the program's own text is expected.
    const char* noChannelText;
    LANGID chosen;
  };
  // The cases go down the order of choice. A saved or user's language counts only if its file
  // loads: French without a file ends at the own 0x0409. For the Austrian locale, the plain German
  // file is reached through the primary language, and 0x0007 is what is then kept as chosen.
  const Case cases[] = {
      {"saved German", 0x0407, "C", "good", "Kein Sender!", 0x0407},
      {"the user's German", -1, "de_DE.UTF-8", "good", "Kein Sender!", 0x0407},
      {"the user's Austrian German", -1, "de_AT.UTF-8", "good", "Kein Sender!", 0x0007},
      {"saved French without a file", 0x040C, "C", "good", nullptr, 0x0409},
      {"a damaged German file", -1, "de_DE.UTF-8", "damaged", nullptr, 0x0409},
      {"no file", 0x0407, "de_DE.UTF-8", "", nullptr, 0x0409},
  };
  for (const Case& c : cases) {
    // All cases share one folder and one profile key. The file and the saved value of the case
    // before must go first, or a case with no file or with -1 would pass or fail on leftovers.
    std::filesystem::remove(m_folder + "quovanteroDEU.dll");
    if (std::string(c.file) == "good") WriteSatellite("DEU", Satellite(0x0407, "x", "Kein Sender!"));
    if (std::string(c.file) == "damaged") qvtest::WriteFile(m_folder + "quovanteroDEU.dll", "QVRF\x01\x00\x07\x04garbage");
    HKEY app = AfxGetAppRegistryKey();
    ASSERT_NE(app, nullptr);
    RegDeleteValueA(app, "LanguageId");
    RegCloseKey(app);
    if (c.saved >= 0) AfxWriteProfileInt("", "LanguageId", c.saved);
    // Lives for one round and then gives LC_ALL back the fixture's "C". It must stand before the
    // language object is asked, since the user's language is read from it.
    ScopedEnv locale("LC_ALL", c.locale);

    CLanguageSupport language;
    // Falling back to the own language counts as success too, so the result is true even for a
    // damaged file.
    EXPECT_TRUE(language.LoadBestLanguage()) << c.what;
    EXPECT_EQ(language.m_chosenLanguage, c.chosen) << c.what;
    EXPECT_EQ(CurrentText(556), c.noChannelText ? CString(c.noChannelText) : OwnText(556)) << c.what;
  }
}

TEST_F(LanguageSupportTest, LanguageNamesAreNativeThenEnglishThenTheNumber) {
  struct Case {
    LANGID language;
    const char* name;
  };
  // Names leave out the region, so 0x0407 and 0x0C07 read the same. The French name is UTF-8, and
  // its literal is split because the "a" of "ais" is a hex digit and would otherwise join the
  // escape before it. An unknown id is written in decimal: 0x7777 is 30583.
  const Case cases[] = {
      {0x0407, "Deutsch"},
      {0x0C07, "Deutsch"},
      {0x040C, "fran\xC3\xA7" "ais"},
      {0x0409, "English"},
      {0x7777, "30583 - ???"},
  };
  for (const Case& c : cases) EXPECT_STREQ(CLanguageSupport::GetLanguageName(c.language), c.name) << c.language;
}

// The inserts come through a va_list, as a variadic caller passes them.
DWORD FormatWithList(LPSTR buffer, DWORD size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Without FORMAT_MESSAGE_ARGUMENT_ARRAY the last argument is read as a real va_list, which is
  // why the address of args is passed.
  DWORD n = CLanguageSupport::FormatSystemMessage(FORMAT_MESSAGE_FROM_STRING, format, 0, 0, buffer, size, &args);
  va_end(args);
  return n;
}

TEST(FormatSystemMessageTest, MessagesFromAStringOrTheSystemWithTheirFailures) {
  // An insert array holds one pointer-sized value per insert: %1 takes the first as a string
  // pointer, and %2!d! takes the second as the number 12.
  const DWORD_PTR inserts[] = {reinterpret_cast<DWORD_PTR>("Quovantero"), 12};
  struct Case {
    const char* what;
    DWORD flags;
    const char* source;
    DWORD id;
    DWORD size;
    const char* text;  // nullptr: the call fails
    DWORD error;
  };
  // "%n" becomes a line break of \r\n, and with inserts ignored "%1 100%%" comes back unchanged.
  // The size of 8 is too small because "Access is denied." with its line break has 19 characters,
  // and the terminating zero comes on top.
  const Case cases[] = {
      {"inserts from an array", FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, "%1 has %2!d! stations%n",
       0, 64, "Quovantero has 12 stations\r\n", 0},
      {"inserts left as they stand", FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS, "%1 100%%", 0, 64,
       "%1 100%%", 0},
      {"a system error", FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 64,
       "The system cannot find the file specified.\r\n", 0},
      {"an unknown error code", FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xDEAD, 64, nullptr, ERROR_MR_MID_NOT_FOUND},
      {"a buffer too small", FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 8, nullptr,
       ERROR_INSUFFICIENT_BUFFER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char buffer[64] = {};
    // Clears the last error, so that a code left by an earlier call cannot pass for the expected
    // one.
    SetLastError(0);
    // The array travels in the va_list parameter, hence the casts. The array flag makes the callee
    // read it as values. The cases without that flag have no inserts to fill and so do not use it.
    DWORD n = CLanguageSupport::FormatSystemMessage(c.flags, c.source, c.id, 0, buffer, c.size,
                                                    reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(inserts)));
    if (c.text) {
      EXPECT_STREQ(buffer, c.text);
      // The returned length leaves out the terminating zero.
      EXPECT_EQ(n, std::strlen(c.text));
    } else {
      EXPECT_EQ(n, 0u);
      EXPECT_EQ(GetLastError(), c.error);
    }
  }

  char buffer[64] = {};
  // "Beep" has 4 characters, the comma and space 2, and "Minimise" 8, which makes 14.
  EXPECT_EQ(FormatWithList(buffer, sizeof buffer, "%1, %2", "Beep", "Minimise"), 14u);
  EXPECT_STREQ(buffer, "Beep, Minimise");

  LPSTR allocated = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a pointer,
  // which the call fills. The memory then belongs to the caller and must be released with
  // LocalFree.
  DWORD n = CLanguageSupport::FormatSystemMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                                                  ERROR_ACCESS_DENIED, 0, reinterpret_cast<LPSTR>(&allocated), 0,
                                                  nullptr);
  ASSERT_NE(allocated, nullptr);
  EXPECT_EQ(std::string(allocated, n), "Access is denied.\r\n");
  LocalFree(allocated);
}

#ifdef QV_BINARY_DIR
// The German file the build puts beside the program translates every text of the program.
TEST(ShippedSatelliteTest, TheGermanFileTranslatesEveryTextOfTheProgram) {
  const std::string path = std::string(QV_BINARY_DIR) + "/quovanteroDEU.dll";
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  EXPECT_EQ(CLanguageSupport::GetModuleLanguage(path.c_str()), 0x0407);
  HMODULE module = LoadLibraryA(path.c_str());
  ASSERT_NE(module, nullptr);
  int own = 0;
  // String ids have 16 bits, so the loop tries each possible one and needs no list of ids to be
  // kept up to date. A new string without a German text fails here at once.
  for (UINT id = 0; id <= 0xFFFF; ++id) {
    if (!AfxFindStringResource(AfxGetProgramResourceModule(), id)) continue;
    ++own;
    LPCSTR german = AfxFindStringResource(module, id);
    EXPECT_TRUE(german && *german) << "string " << id << " has no German text";
  }
  // Guards against an empty run: if the program's strings were not found, the loop would check
  // nothing and still pass.
  EXPECT_GT(own, 80);
  FreeLibrary(module);
}

// Texts of the program's templates that are the same in German: the product's name, the page
// pop-up's caption, the about box's word before the build number, and the maker's address lines.
const std::set<std::string> kSameInGerman = {"Quovantero", "Dialog", "OK", "Build", "1 Example Street, Example City",
                                             "Tel: +00 000 000 000", "support@quovantero.example"};

// The names resource.h gives numbers.
std::map<std::string, UINT> ResourceHeaderIds() {
  std::map<std::string, UINT> ids;
  std::ifstream header(QV_SOURCE_DIR "/res/resource.h");
  std::string line;
  while (std::getline(header, line)) {
    char name[128];
    unsigned id;
    // Takes a line only if both the name and a decimal number are read, which skips include guards
    // and comments. The width of 127 leaves room for the terminating zero.
    if (std::sscanf(line.c_str(), "#define %127s %u", name, &id) == 2) ids[name] = id;
  }
  return ids;
}

// The ids the program's script gives its dialogs and menus (tests add tables of their own).
std::set<UINT> ProgramWindowIds() {
  std::set<UINT> ids;
  for (const auto& [name, id] : ResourceHeaderIds())
    if (name.compare(0, 4, "IDD_") == 0 || name.compare(0, 4, "IDR_") == 0) ids.insert(id);
  return ids;
}

// The result doubles as the test for whether a module has the resource: callers compare it with
// null before using its template.
const AFX_RESOURCE_ENTRY* Entry(HMODULE module, UINT id, LPCSTR type) {
  return AfxGetResourceEntry(FindResourceA(module, MAKEINTRESOURCE(id), type));
}

// Every menu and dialog of the program that shows a text of its own has a German copy: the same
// items and controls in the same places, each text translated.
TEST(ShippedSatelliteTest, TheGermanFileTranslatesEveryMenuAndDialogThatShowsAText) {
  const std::string path = std::string(QV_BINARY_DIR) + "/quovanteroDEU.dll";
  HMODULE module = LoadLibraryA(path.c_str());
  ASSERT_NE(module, nullptr);
  const HMODULE own = AfxGetProgramResourceModule();
  // A number (the volume label's "50") reads the same in every language.
  auto needs = [](LPCSTR text) {
    // Tells whether a text has to differ in German. The null and empty tests must stay in front,
    // as the set lookup and strspn need a real string. A text is a plain number when its leading
    // digits span its whole length.
    return text && *text && !kSameInGerman.count(text) && std::strspn(text, "0123456789") != std::strlen(text);
  };
  int menus = 0, dialogs = 0;
  const std::set<UINT> ids = ProgramWindowIds();
  ASSERT_GT(ids.size(), 10u);
  for (UINT id : ids) {
    if (const AFX_RESOURCE_ENTRY* e = Entry(own, id, RT_MENU)) {
      const auto* en = static_cast<const AFX_MENU_TEMPLATE*>(e->pStructured);
      bool shows = false;
      // Level 0 is the top pop-up, whose name does not count. A menu with nothing else to
      // translate needs no German copy and is skipped.
      for (UINT i = 0; i < en->nItems; ++i) shows |= needs(en->pItems[i].pszText) && en->pItems[i].nLevel > 0;
      if (!shows) continue;
      SCOPED_TRACE("menu " + std::to_string(id));
      ++menus;
      const AFX_RESOURCE_ENTRY* g = Entry(module, id, RT_MENU);
      ASSERT_NE(g, nullptr) << "no German copy";
      const auto* de = static_cast<const AFX_MENU_TEMPLATE*>(g->pStructured);
      // Stops the test on a different count, because the loop below uses one index for both
      // templates and would read past the shorter one.
      ASSERT_EQ(de->nItems, en->nItems);
      for (UINT i = 0; i < en->nItems; ++i) {
        EXPECT_EQ(de->pItems[i].nID, en->pItems[i].nID);
        EXPECT_EQ(de->pItems[i].nFlags, en->pItems[i].nFlags);
        EXPECT_EQ(de->pItems[i].nLevel, en->pItems[i].nLevel);
        // The top pop-up's own name is never shown.
        if (needs(en->pItems[i].pszText) && en->pItems[i].nLevel > 0) {
          EXPECT_STRNE(de->pItems[i].pszText, en->pItems[i].pszText) << "not translated";
        }
      }
    }
    if (const AFX_RESOURCE_ENTRY* e = Entry(own, id, RT_DIALOG)) {
      const auto* en = static_cast<const AFX_DIALOG_TEMPLATE*>(e->pStructured);
      bool shows = needs(en->pszCaption);
      for (UINT i = 0; i < en->nItems; ++i) shows |= needs(en->pItems[i].pszText);
      if (!shows) continue;
      SCOPED_TRACE("dialog " + std::to_string(id));
      ++dialogs;
      const AFX_RESOURCE_ENTRY* g = Entry(module, id, RT_DIALOG);
      ASSERT_NE(g, nullptr) << "no German copy";
      const auto* de = static_cast<const AFX_DIALOG_TEMPLATE*>(g->pStructured);
      EXPECT_EQ(de->dwStyle, en->dwStyle);
      EXPECT_EQ(de->cx, en->cx);
      EXPECT_EQ(de->cy, en->cy);
      if (needs(en->pszCaption)) { EXPECT_STRNE(de->pszCaption, en->pszCaption); }
      ASSERT_EQ(de->nItems, en->nItems);
      for (UINT i = 0; i < en->nItems; ++i) {
        // Here a is the program's control and b the German one. Id, class, style and place must
        // match, since the same dialog code works with either template.
        const AFX_DIALOG_ITEM &a = en->pItems[i], &b = de->pItems[i];
        EXPECT_EQ(b.nID, a.nID);
        EXPECT_STREQ(b.pszClass, a.pszClass);
        EXPECT_EQ(b.dwStyle, a.dwStyle);
        EXPECT_EQ(b.nTextResID, a.nTextResID);
        EXPECT_EQ(std::vector<int>({b.x, b.y, b.cx, b.cy}), std::vector<int>({a.x, a.y, a.cx, a.cy}));
        if (needs(a.pszText)) { EXPECT_STRNE(b.pszText, a.pszText) << "control " << a.nID << " not translated"; }
      }
    }
  }
  // At least one menu and one dialog must have been compared, or skipping all of them would look
  // like success.
  EXPECT_GE(menus, 1) << "the tray menu";
  EXPECT_GE(dialogs, 1) << "the live update dialog";
  FreeLibrary(module);
}

// The live update has one German name in every string, menu and dialog; the about box's build
// line begins with the same word in both languages.
TEST(ShippedSatelliteTest, TheGermanFileNamesTheLiveUpdateOneWay) {
  const std::string path = std::string(QV_BINARY_DIR) + "/quovanteroDEU.dll";
  HMODULE module = LoadLibraryA(path.c_str());
  ASSERT_NE(module, nullptr);
  std::vector<std::string> texts;
  // Gathers the German texts from strings, menus and dialogs into one list, so that the spelling
  // is judged across all three kinds.
  for (UINT id = 0; id <= 0xFFFF; ++id)
    if (LPCSTR text = AfxFindStringResource(module, id)) texts.push_back(text);
  for (UINT id : ProgramWindowIds()) {
    if (const AFX_RESOURCE_ENTRY* e = Entry(module, id, RT_MENU)) {
      const auto* menu = static_cast<const AFX_MENU_TEMPLATE*>(e->pStructured);
      for (UINT i = 0; i < menu->nItems; ++i)
        if (menu->pItems[i].pszText) texts.push_back(menu->pItems[i].pszText);
    }
    if (const AFX_RESOURCE_ENTRY* e = Entry(module, id, RT_DIALOG)) {
      const auto* dialog = static_cast<const AFX_DIALOG_TEMPLATE*>(e->pStructured);
      for (UINT i = 0; i < dialog->nItems; ++i)
        if (dialog->pItems[i].pszText) texts.push_back(dialog->pItems[i].pszText);
    }
  }
  int named = 0;
  for (const std::string& text : texts) {
    for (const char* other : {"Live Update", "Live-Update", "Live-Aktualisierung", "Liveupdate"})
      EXPECT_EQ(text.find(other), std::string::npos) << text;
    // Adds 1 for each text that has the name, however often the name occurs in it.
    named += text.find("Liveaktualisierung") != std::string::npos;
  }
  EXPECT_GE(named, 8) << "the tray, the frame's menu, the option and the dialog's texts";

  auto buildWord = [](HMODULE m) {
    const AFX_RESOURCE_ENTRY* e = Entry(m, IDD_QUOVANTA_ABOUT, RT_DIALOG);
    if (!e) return std::string("(no about box)");
    const auto* dialog = static_cast<const AFX_DIALOG_TEMPLATE*>(e->pStructured);
    for (UINT i = 0; i < dialog->nItems; ++i)
      if (dialog->pItems[i].nID == IDC_ABOUT_BUILD) return std::string(dialog->pItems[i].pszText);
    return std::string("(no build line)");
  };
  EXPECT_EQ(buildWord(module), buildWord(AfxGetProgramResourceModule()));
  FreeLibrary(module);
}

// The box a dialog's data exchange shows when it refuses a value, and the text it says.
std::string RefusalSaid(const std::function<void(CDataExchange*)>& exchange) {
  CWnd host;
  // The exchange functions look the control up by its id in a window, so a real host window and a
  // child must exist. 100 is the id the test's DDX_Text case asks for.
  if (!host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr)) return "(no window)";
  CEdit edit;
  edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &host, 100);
  edit.SetWindowText("12x");
  const size_t before = Boxes().size();
  // TRUE is the direction from the controls to the variables, the one in which values are checked
  // and refused.
  CDataExchange dx(&host, TRUE);
  // A refusal shows its box and then leaves the exchange by throwing. The exception comes as a
  // pointer, which the handler must free with Delete().
  try {
    exchange(&dx);
  } catch (CException* e) {
    e->Delete();
  }
  host.DestroyWindow();
  const std::vector<Box> boxes = Boxes();
  // Exactly one new box counts as a refusal. None, or more than one, gives a text that matches no
  // expected message.
  return boxes.size() == before + 1 ? boxes.back().text : "(no box)";
}

// With German in use, the texts the program and its layer add of their own are German too: the
// desktop could not open a page, a dialog refuses what was typed, the first open sorts the file,
// the station browser searches.
TEST_F(LanguageSupportTest, WithTheGermanFileInUseTheProgramsOwnTextsAreGerman) {
  // Satellites are looked for beside the program, so the built German file has to be copied into
  // the test's own folder.
  std::filesystem::copy_file(std::string(QV_BINARY_DIR) + "/quovanteroDEU.dll", m_folder + "quovanteroDEU.dll");
  // Each case holds a function rather than a finished text, because it is called three times:
  // before German is in use, during, and after. The "%2" in the first case comes from the opener's
  // message and must appear as it stands, not be taken for an insert.
  const struct {
    std::function<std::string()> said;
    std::string english, german;
  } cases[] = {
      {[] { return AfxShellFailureText("/q/HelpFiles/main.html", "no opener %2").str(); },
       "Nothing on this desktop could open /q/HelpFiles/main.html: no web browser or viewer for it is installed "
       "(no opener %2).",
       "/q/HelpFiles/main.html lässt sich auf diesem Desktop nicht öffnen: Dafür ist kein Webbrowser und kein "
       "Betrachter installiert (no opener %2)."},
      {[] { return LoadText(IDS_SEARCHING).str(); }, "Searching...", "Suche läuft..."},
      {[] {
         return RefusalSaid([](CDataExchange* dx) {
           int value = 0;
           DDX_Text(dx, 100, value);
         });
       },
       "Please enter an integer.", "Bitte geben Sie eine ganze Zahl ein."},
      {[] { return RefusalSaid([](CDataExchange* dx) { DDV_MaxChars(dx, CString("12x"), 2); }); },
       "Enter no more than 2 characters.", "Bitte geben Sie höchstens 2 Zeichen ein."},
      {[] { return RefusalSaid([](CDataExchange* dx) { DDV_MinMaxInt(dx, 12, 1, 10); }); },
       "Enter an integer between 1 and 10.", "Bitte geben Sie eine ganze Zahl zwischen 1 und 10 ein."},
      {[] { return CChannelDatabase::SortProgressText().str(); },
       "Preparing the channel database for this version of the program (once only)...",
       "Die Kanaldatenbank wird für diese Version des Programms vorbereitet (nur einmal)..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(c.said(), c.english);
    CLanguageSupport language;
    language.m_chosenLanguage = 0x0407;
    ASSERT_TRUE(language.TryLanguage());
    EXPECT_EQ(c.said(), c.german);
    // Unloading must bring the English text back, which the next line checks. It also gives the
    // next case its English start.
    language.UnloadLanguage();
    EXPECT_EQ(c.said(), c.english);
  }
}

// With German in use the tray menu and the country list's first entry come from the German file.
TEST_F(LanguageSupportTest, WithTheGermanFileInUseTheTrayMenuIsGerman) {
  std::filesystem::copy_file(std::string(QV_BINARY_DIR) + "/quovanteroDEU.dll", m_folder + "quovanteroDEU.dll");
  CLanguageSupport language;
  language.m_chosenLanguage = 0x0407;
  ASSERT_TRUE(language.TryLanguage());
  // Loads the menu anew on each call, so the result follows the resource handle in use at that
  // moment. A separator has no text and shows up as the empty place between two bars.
  auto items = [] {
    CMenu menu;
    std::string all;
    if (!menu.LoadMenu(IDR_TRAY_MENU)) return all;
    CMenu* tray = menu.GetSubMenu(0);
    for (int i = 0; tray && i < (int)tray->GetMenuItemCount(); ++i) {
      CString text;
      tray->GetMenuString(i, text, MF_BYPOSITION);
      all += std::string(text.str()) + "|";
    }
    return all;
  };
  EXPECT_EQ(items(), "Hauptprogramm anzeigen|Hauptprogramm ausblenden|Liveaktualisierung|Programm-Website besuchen|"
                     "Online-Hilfe|Über Quovantero|Sprache||Quovantero beenden|");
  EXPECT_EQ(CurrentText(IDS_ALL_COUNTRIES), "Alle Länder");
  language.UnloadLanguage();
  EXPECT_EQ(items(), "Show Main Program|Hide Main Program|Live Update|Visit Program Website|Online Help|"
                     "About Quovantero|Language||Exit Quovantero|");
  EXPECT_EQ(CurrentText(IDS_ALL_COUNTRIES), "All Countries");
}

// The pictures the program's script names ("ID TYPE file" lines of icons, bitmaps and GIFs),
// each with its id worked out from resource.h.
struct ScriptPicture {
  std::string name;
  std::string type;
  UINT id;
};
std::vector<ScriptPicture> ProgramPictures() {
  std::map<std::string, UINT> ids = ResourceHeaderIds();
  std::vector<ScriptPicture> pictures;
  std::string line;
  std::ifstream script(QV_SOURCE_DIR "/res/Quovantero.rc");
  while (std::getline(script, line)) {
    char name[128], type[16], file[2];
    // The last conversion accepts nothing but a double quote, so a line counts as a picture only
    // if its third word opens a quoted file name.
    if (std::sscanf(line.c_str(), " %127s %15s %1[\"]", name, type, file) != 3) continue;
    const std::string t = type;
    if (t != "ICON" && t != "BITMAP" && t != "GIF") continue;
    const bool number = std::strspn(name, "0123456789") == std::strlen(name);
    // A numeric name is its own id, and other names are looked up. count() is asked first because
    // operator[] would add the name to the map. 0 marks a name without an id, which the test below
    // reports.
    pictures.push_back({name, t, number ? (UINT)std::stoul(name) : ids.count(name) ? ids[name] : 0u});
  }
  return pictures;
}

// With German in use, the icons (tray, frame, live update dialog), the info page's animation and
// every bitmap still come from the program, as the German file holds no pictures.
TEST_F(LanguageSupportTest, WithTheGermanFileInUseEveryPictureOfTheProgramLoads) {
  std::filesystem::copy_file(std::string(QV_BINARY_DIR) + "/quovanteroDEU.dll", m_folder + "quovanteroDEU.dll");
  CLanguageSupport language;
  language.m_chosenLanguage = 0x0407;
  ASSERT_TRUE(language.TryLanguage());
  // Without the German file as the resource handle, the loads below would prove nothing about
  // falling back to the program's pictures.
  ASSERT_NE(AfxGetResourceHandle(), AfxGetProgramResourceModule());
  const std::vector<ScriptPicture> pictures = ProgramPictures();
  std::set<std::string> types;
  for (const ScriptPicture& p : pictures) {
    SCOPED_TRACE(p.type + " " + p.name);
    ASSERT_NE(p.id, 0u) << "no id in resource.h";
    types.insert(p.type);
    if (p.type == "ICON") {
      EXPECT_NE(::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(p.id)), nullptr);
    } else if (p.type == "GIF") {
      // As the info page shows it: a control in a window.
      CWnd host;
      ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr));
      CAnimatedGifCtrl gif;
      ASSERT_TRUE(gif.Create("", WS_CHILD, CRect(0, 0, 208, 13), &host, 1214));
      EXPECT_TRUE(gif.LoadFromResource(MAKEINTRESOURCE(p.id), "GIF"));
      // More than one frame means the whole animation was read, not just a first still picture.
      EXPECT_GT(gif.GetFrameCount(), 1);
      host.DestroyWindow();
    } else {
      HBITMAP bitmap = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(p.id));
      EXPECT_NE(bitmap, nullptr);
      // A bitmap from LoadBitmap belongs to the caller and must be deleted. An icon from LoadIcon
      // is shared and must not be destroyed, so the branch above has no clean-up.
      if (bitmap) DeleteObject(bitmap);
    }
  }
  // All three kinds must have turned up, or a script that was not found or not understood would
  // let the loop pass without loading a thing.
  EXPECT_EQ(types, (std::set<std::string>{"BITMAP", "GIF", "ICON"}));
  // The German file's own version block still says German.
  EXPECT_EQ(CLanguageSupport::GetModuleLanguage((m_folder + "quovanteroDEU.dll").c_str()), 0x0407);
}
#endif

}  // namespace
