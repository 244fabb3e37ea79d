// Link targets from the Banner rows, the help page and the shell, the start with the desktop
// session, the first-run flag and the sibling paths, in a program folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/ClientDBManager.h"
#include "database/DatabaseTestSupport.h"
#include "foundation/AppSettings.h"
#include "foundation/Constants.h"
#include "helpers/DataRoot.h"
#include "helpers/FixtureDatabase.h"
#include "system/Autostart.h"
#include "system/Registry.h"
#include "testing/ProgramPathSeam.h"
#include "testing/ShellSeam.h"

namespace {

// The autostart key. The tests reach it under HKEY_LOCAL_MACHINE, with PRODUCT_NAME as the value
// name and the program path as the text.
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

using Rows = std::vector<std::pair<std::string, std::string>>;

// The help path, the file addresses and the autostart entries are built from the program path, so
// each test works with an overridden path below its own data root. A test that needs another
// folder switches it before it constructs the CAppSettings object it looks at.
class AppSettingsLinksTest : public qvtest::DataRootTest {
 protected:
  // The base set-up goes first because the program folder is placed below its Root(). The folder
  // ends in a slash, as file names are appended to it without a separator.
  void SetUp() override {
    DataRootTest::SetUp();
    UseProgramFolder(Root() + "/prog/");
  }
  // Undone in the reverse order of the set-up. The registry is made writable first because a test
  // may end, or stop at a failed ASSERT, while it is read-only, and that switch is not tied to the
  // lifetime of an object.
  void TearDown() override {
    AfxSetRegistryReadOnly(FALSE);
    m_program.reset();
    DataRootTest::TearDown();
  }
  // May be called again within a test to move the program. The old override is destroyed before
  // the new one is built; an assignment alone would build the new one first and destroy the old
  // one afterwards, so the two would overlap.
  void UseProgramFolder(const std::string& folder) {
    m_folder = folder;
    std::filesystem::create_directories(m_folder);
    m_program.reset();
    m_program = std::make_unique<qvtest::ScopedProgramPath>(m_folder + "quovantero");
  }
  // A Banner source over fixed rows that counts how often it is asked.
  static CAppSettings::BannerSource Source(const Rows& rows, int* calls, bool available = true) {
    // The rows are captured by value, so a temporary table in the call outlives the statement. The
    // counter is captured as a pointer and must live as long as the settings may ask the source.
    return [rows, calls, available](CStringArray& keys, CStringArray& urls) -> BOOL {
      // Counted before the availability check, so a refused request counts as well; the test
      // without Banner rows depends on that for its total of 2.
      ++*calls;
      if (!available) return FALSE;
      for (const auto& [key, url] : rows) {
        keys.Add(key.c_str());
        urls.Add(url.c_str());
      }
      return TRUE;
    };
  }
  CString RunValue() {
    CString value;
    // The marker keeps a missing value apart from a value that holds an empty text.
    return CAppSettings::ReadString(HKEY_LOCAL_MACHINE, kRunKey, PRODUCT_NAME, value) ? value : CString("<none>");
  }

  std::string m_folder;
  std::unique_ptr<qvtest::ScopedProgramPath> m_program;
};

// Keys are matched without regard to case, so bt016 and BT016 are the same link and the later row
// replaces the earlier: the getter gives second.example, not first.example. BT009 is in the table
// too, which shows that a row for a key not looked at here does not disturb the load.
TEST_F(AppSettingsLinksTest, TheLinkTableTakesEachKeyOnceAndTheLastRowWins) {
  int calls = 0;
  CAppSettings settings;
  settings.SetBannerSource(Source({{"BT000", "http://zero.example/"},
                                   {"bt016", "http://first.example/report"},
                                   {"BT016", "http://second.example/report"},
                                   {"BT009", "http://nine.example/"},
                                   {"BT011", "HelpFiles\\update"},
                                   {"BT013", "HTTP://thirteen.example/"},
                                   {"BT018", "HelpFiles\\mainpage.html"}},
                                  &calls));
  EXPECT_TRUE(settings.LoadUrlTable());
  EXPECT_EQ(calls, 1);
  EXPECT_STREQ(settings.GetBT000Url(), "http://zero.example/");
  EXPECT_STREQ(settings.GetBT016Url(), "http://second.example/report");
  // BT011 keeps its backslash and gets no prefix, while the similar relative value of BT018 below
  // is turned into a file address.
  EXPECT_STREQ(settings.GetBT011Url(), "HelpFiles\\update") << "only BT018 and BT013 are pages";
  EXPECT_STREQ(settings.GetBT013Url(), "HTTP://thirteen.example/");
  // The backslash became a slash and the program folder was put in front. The folder begins with a
  // slash of its own, so the address starts with three slashes; the next check rules out a fourth.
  EXPECT_EQ(settings.GetBT018Url(), CString(("file://" + m_folder + "HelpFiles/mainpage.html").c_str()));
  EXPECT_EQ(settings.GetBT018Url().Find("file:////"), -1);
  // None of these keys has a row, and a missing row gives an empty target, not a default address.
  for (const CString& other : {settings.GetBT001Url(), settings.GetBT002Url(), settings.GetBT004Url(),
                               settings.GetBT008Url(), settings.GetBT017Url(), settings.GetBT019Url()})
    EXPECT_TRUE(other.IsEmpty()) << other.GetString();
  // Still one request after nine getters: they answer from the loaded table as long as it is not
  // marked for reload.
  EXPECT_EQ(calls, 1);
}

// Web addresses pass unchanged, in capitals too. Anything else must be a path that starts in
// HelpFiles and has no "." or ".." step, or the target becomes empty. An empty target is thus the
// form in which a refusal shows.
TEST_F(AppSettingsLinksTest, ALocalPageBecomesAFileAddressOnlyInsideHelpFiles) {
  struct Case {
    const char* value;
    std::string expected;  // "@" stands for "file://" + the program folder
  };
  // Some traces: HelpFiles\mainpage.html gets its slash turned and the folder put in front; a
  // query such as ?station=SSN1 stays at the end as written; "htt" is too short to be a web
  // address and names no page in HelpFiles; HelpFiles\..\..\etc\passwd begins with the right
  // folder but climbs out of it; mainpage.html alone is refused because the folder name is
  // required.
  const Case cases[] = {
      {"HelpFiles\\mainpage.html", "@HelpFiles/mainpage.html"},
      {"HelpFiles/transfer-full.html?station=SSN1", "@HelpFiles/transfer-full.html?station=SSN1"},
      {"HTTP://x.example/", "HTTP://x.example/"},
      {"https://x.example/", "https://x.example/"},
      {"htt", ""},
      {"", ""},
      {"HelpFiles\\..\\..\\etc\\passwd", ""},
      {"HelpFiles/./mainpage.html", ""},
      {"/etc/passwd", ""},
      {"C:\\Windows\\win.ini", ""},
      {"javascript:alert(1)", ""},
      {"mainpage.html", ""},
  };
  for (const Case& c : cases) {
    int calls = 0;
    // A new object for each value, so that a target left from the previous row cannot pass for the
    // result of this one.
    CAppSettings settings;
    // Both keys get the same value, as BT018 and BT013 are the two that are treated as pages and
    // must follow the same rule.
    settings.SetBannerSource(Source({{"BT018", c.value}, {"BT013", c.value}}, &calls));
    settings.LoadUrlTable();
    std::string expected = c.expected;
    if (!expected.empty() && expected[0] == '@') expected = "file://" + m_folder + expected.substr(1);
    EXPECT_STREQ(settings.GetBT018Url(), expected.c_str()) << c.value;
    EXPECT_STREQ(settings.GetBT013Url(), expected.c_str()) << c.value;
  }

  // A folder whose path an address cannot hold as it is.
  UseProgramFolder(Root() + "/my prog#1/");
  int calls = 0;
  CAppSettings settings;
  settings.SetBannerSource(Source({{"BT018", "HelpFiles\\mainpage.html"}}, &calls));
  settings.LoadUrlTable();
  EXPECT_EQ(settings.GetBT018Url(), CString(("file://" + Root() + "/my%20prog%231/HelpFiles/mainpage.html").c_str()));
}

// A source that answers FALSE is no error for the load: the targets of the earlier load stay in
// use and the reload flag is cleared.
TEST_F(AppSettingsLinksTest, WithoutBannerRowsTheTargetsStayAndTheLoadStillSucceeds) {
  int calls = 0;
  CAppSettings settings;
  settings.SetBannerSource(Source({{"BT008", "http://site.example/"}}, &calls));
  settings.LoadUrlTable();
  // The new source shares the counter with the first one, so the total of 2 is one request to
  // each.
  settings.SetBannerSource(Source({}, &calls, false));
  settings.MarkUrlTableDirty();
  EXPECT_TRUE(settings.LoadUrlTable());
  // This getter would ask the source again if the flag were still set, which would make the count
  // below 3.
  EXPECT_STREQ(settings.GetBT008Url(), "http://site.example/");
  EXPECT_EQ(calls, 2) << "the load cleared the reload flag";

  // With no source set at all the load succeeds too; there are no earlier targets to keep, so the
  // getters give empty texts.
  CAppSettings noSource;
  EXPECT_TRUE(noSource.LoadUrlTable());
  EXPECT_TRUE(noSource.GetBT008Url().IsEmpty());
}

// Marking the table reads nothing by itself. The next link getter does the reload, clears the
// mark, and the getters after it answer from the table again.
TEST_F(AppSettingsLinksTest, AMarkedTableIsReloadedOnceByTheNextGetter) {
  int calls = 0;
  CAppSettings settings;
  // Kept in a variable of its own with just two keys, so that BT019 below is certain to have no
  // row.
  Rows rows = {{"BT000", "http://zero.example/"}, {"BT017", "http://seventeen.example/"}};
  settings.SetBannerSource(Source(rows, &calls));
  settings.LoadUrlTable();
  ASSERT_EQ(calls, 1);
  settings.GetBT000Url();
  settings.GetBT017Url();
  EXPECT_EQ(calls, 1);

  settings.MarkUrlTableDirty();
  // The help path comes from the program folder and not from the Banner rows, so it leaves the
  // mark in place for the link getter that follows.
  settings.GetHelpFilePath();
  EXPECT_EQ(calls, 1) << "the help page never reloads";
  settings.GetBT019Url();
  EXPECT_EQ(calls, 2) << "a key without a row reloads the whole table too";
  settings.GetBT000Url();
  settings.GetBT017Url();
  EXPECT_EQ(calls, 2);
}

// The shell is replaced by a recorder, so the test sees what would have been opened, and in which
// order, without starting a browser.
TEST_F(AppSettingsLinksTest, TheHelpPageAndTheTargetsOpenThroughTheShell) {
  // The page must exist on disk, because canonical() below throws for a path that does not.
  qvtest::WriteFile(m_folder + "HelpFiles/main.html", "<html></html>");
  int calls = 0;
  CAppSettings settings;
  // The getter gives the path with a backslash before the file name. What reaches the shell
  // further down is the resolved path of the real file.
  EXPECT_EQ(settings.GetHelpFilePath(), CString((m_folder + "HelpFiles\\main.html").c_str()));
  settings.SetBannerSource(Source({{"BT000", "http://zero.example/logo"},
                                   {"BT004", "https://four.example/"},
                                   {"BT008", "file:///etc/passwd"}},
                                  &calls));
  settings.LoadUrlTable();

  qvtest::ShellRecorder shell;
  settings.OpenHelpFile();
  settings.OpenBT000Url();
  settings.OpenBT004Url();
  settings.OpenBT008Url();  // outside the program folder: refused
  const std::string help = std::filesystem::canonical(m_folder + "HelpFiles/main.html").string();
  // Four opens were asked for and three arrive. Comparing the whole list checks the order and also
  // that the refused BT008 left no entry, not even an empty one.
  EXPECT_EQ(shell.Opened(), (std::vector<std::string>{help, "http://zero.example/logo", "https://four.example/"}));
}

// The result and the opening are separate answers: the result is TRUE when the sibling's key is
// missing, whatever the argument, and the argument decides whether a page is opened. So FALSE with
// {help} is a regular outcome, not a failure.
TEST_F(AppSettingsLinksTest, ThePromotionOpensTheHelpPageWhenTheSiblingIsThereElseItsWebPage) {
  qvtest::WriteFile(m_folder + "HelpFiles/main.html", "<html></html>");
  const std::string help = std::filesystem::canonical(m_folder + "HelpFiles/main.html").string();
  struct Case {
    bool sibling;
    bool readOnly;
    BOOL open;
    BOOL result;
    std::vector<std::string> opened;
  };
  // Second row: no sibling and open TRUE gives TRUE and the web page. Fourth row: the sibling is
  // there, so the same call gives FALSE and opens the local help page.
  const Case cases[] = {
      {false, false, FALSE, TRUE, {}},
      {false, false, TRUE, TRUE, {"https://www.tessmark.example/fennmoor/"}},
      {true, false, FALSE, FALSE, {}},
      {true, false, TRUE, FALSE, {help}},
      {true, true, TRUE, FALSE, {help}},  // reading the key is enough
  };
  for (const Case& c : cases) {
    // The round before may have left the registry read-only, and the key could then be neither
    // removed nor created.
    AfxSetRegistryReadOnly(FALSE);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Tessmark\\Fennmoor");
    if (c.sibling) {
      // The key is created without a value: its existence is the whole sign that the sibling is
      // installed.
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Tessmark\\Fennmoor", 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &key, nullptr),
                ERROR_SUCCESS);
      RegCloseKey(key);
    }
    // Set after the key is in place, since creating it needs write access.
    AfxSetRegistryReadOnly(c.readOnly);
    CAppSettings settings;
    qvtest::ShellRecorder shell;
    EXPECT_EQ(settings.OpenPromotion(c.open), c.result) << c.sibling << c.readOnly << c.open;
    EXPECT_EQ(shell.Opened(), c.opened) << c.sibling << c.readOnly << c.open;
  }
}

// The stored option rules over what is found: reading it at the start adds a missing entry or
// removes one that should not be there. An option that is not stored counts as off, so an entry
// without an option is removed.
TEST_F(AppSettingsLinksTest, TheRunEntryFollowsTheOptionAtEveryStart) {
  struct Case {
    const char* what;
    int option;  // -1: not stored
    bool entryBefore;
    bool entryAfter;
  };
  const Case cases[] = {
      {"off, no entry", 0, false, false},
      {"off, an entry", 0, true, false},
      {"not stored, an entry", -1, true, false},
      {"on, no entry", 1, false, true},
      {"on, an entry", 1, true, true},
  };
  const std::string program = m_folder + "quovantero";
  for (const Case& c : cases) {
    // The entry lives in two places, the Run value and the desktop session's autostart file. Both
    // are cleared together with the option, so that no round inherits a state from the one before.
    CAppSettings::DeleteRegValue(HKEY_LOCAL_MACHINE, PRODUCT_KEY, SETTING_VALUE_FOUR);
    CAppSettings::DeleteRegValue(HKEY_LOCAL_MACHINE, kRunKey, PRODUCT_NAME);
    AfxDeleteAutostartEntry(PRODUCT_NAME);
    if (c.option >= 0) {
      DWORD v = (DWORD)c.option;
      CAppSettings::WriteDWORD(HKEY_LOCAL_MACHINE, PRODUCT_KEY, SETTING_VALUE_FOUR, &v);
    }
    if (c.entryBefore) {
      // An entry of another program folder, put in both places. The quotes around the path show
      // that removal does not depend on how the value is written.
      CAppSettings::WriteString(HKEY_LOCAL_MACHINE, kRunKey, PRODUCT_NAME, "\"/old/quovantero\"");
      AfxWriteAutostartEntry(PRODUCT_NAME, "/old/quovantero");
    }

    CAppSettings settings;
    settings.ReadStartWithWindows();
    // Both 0 and the missing option (-1) must read as 0.
    EXPECT_EQ(settings.valueFour, c.option > 0 ? 1 : 0) << c.what;
    EXPECT_EQ(settings.HasRunEntry() != FALSE, c.entryAfter) << c.what;
    if (!c.entryAfter) {
      // Off means that both places are empty; an entry left in one of them would still start the
      // program.
      EXPECT_STREQ(RunValue(), "<none>") << c.what;
      EXPECT_TRUE(AfxGetAutostartProgram(PRODUCT_NAME).IsEmpty()) << c.what;
    } else if (!c.entryBefore) {
      // Reached for "on, no entry" alone: both places must name the current program. For "on, an
      // entry" the test asks just whether an entry is there and not what it holds.
      EXPECT_EQ(RunValue(), CString(program.c_str())) << c.what;
      EXPECT_EQ(AfxGetAutostartProgram(PRODUCT_NAME), CString(program.c_str())) << c.what;
    }
  }

  // Without write access nothing is added and nothing breaks.
  CAppSettings::DeleteRegValue(HKEY_LOCAL_MACHINE, kRunKey, PRODUCT_NAME);
  AfxDeleteAutostartEntry(PRODUCT_NAME);
  // The option is stored as on before the registry turns read-only, so the start has a stored wish
  // for an entry and no way to write it.
  DWORD on = 1;
  CAppSettings::WriteDWORD(HKEY_LOCAL_MACHINE, PRODUCT_KEY, SETTING_VALUE_FOUR, &on);
  AfxSetRegistryReadOnly(TRUE);
  CAppSettings settings;
  settings.ReadStartWithWindows();
  EXPECT_FALSE(settings.HasRunEntry());
}

// The Run value and the desktop entry are written separately, and a failed desktop entry does not
// turn the result to FALSE.
TEST_F(AppSettingsLinksTest, TheRunValueIsThePathAndItsWriteAloneDecidesTheResult) {
  const std::string program = m_folder + "quovantero";
  // A file where the autostart folder belongs: the desktop entry cannot be written.
  qvtest::WriteFile(AfxGetAutostartFolder().str().substr(0, AfxGetAutostartFolder().GetLength() - 1), "in the way");
  CAppSettings settings;
  // TRUE although the desktop entry failed, because the Run value was written; the two checks
  // below confirm both halves.
  EXPECT_TRUE(settings.AddRunEntry());
  EXPECT_EQ(RunValue(), CString(program.c_str()));
  EXPECT_TRUE(AfxGetAutostartProgram(PRODUCT_NAME).IsEmpty());
  EXPECT_TRUE(settings.RemoveRunEntry());
  EXPECT_STREQ(RunValue(), "<none>");
  // The second removal finds no Run value any more and reports FALSE, so the result tells whether
  // there was something to remove.
  EXPECT_FALSE(settings.RemoveRunEntry());
}

// The path has a blank, double quotes, a dollar sign and backquotes, which have a meaning of their
// own in the Exec line of a desktop entry. Writing and reading back must give the same path.
TEST_F(AppSettingsLinksTest, TheAutostartEntryQuotesAnyProgramPath) {
  UseProgramFolder(Root() + "/a \"quoted\" $HOME `dir`/");
  CAppSettings settings;
  ASSERT_TRUE(settings.SetStartWithWindows(1));
  const std::string program = m_folder + "quovantero";
  EXPECT_EQ(AfxGetAutostartProgram(PRODUCT_NAME), CString(program.c_str()));
  std::string desktop = qvtest::ReadFile(AfxGetAutostartFolder().str() + PRODUCT_NAME + ".desktop");
  // In the file two backslashes stand before each quote, $ and backquote of the path: the quoting
  // of Exec puts one there, and the general escaping of desktop entry strings doubles it. With one
  // missing, the line would be read as another path.
  EXPECT_NE(desktop.find("Exec=\"" + Root() + "/a \\\\\"quoted\\\\\" \\\\$HOME \\\\`dir\\\\`/quovantero\"\n"),
            std::string::npos)
      << desktop;
  EXPECT_EQ(AfxGetAutostartFolder().Find(Root().c_str()), 0) << "a test's entries stay in its data root";
  ASSERT_TRUE(settings.SetStartWithWindows(0));
  EXPECT_TRUE(AfxGetAutostartProgram(PRODUCT_NAME).IsEmpty());
  // Three refusals: a program path that is not absolute, a name that would leave the autostart
  // folder, and a line break in the path, which would add a second Exec line to the entry.
  EXPECT_FALSE(AfxWriteAutostartEntry(PRODUCT_NAME, "relative/quovantero"));
  EXPECT_FALSE(AfxWriteAutostartEntry("../evil", "/bin/true"));
  EXPECT_FALSE(AfxWriteAutostartEntry(PRODUCT_NAME, "/bin/true\nExec=/bin/false"));
}

// The answer is fixed at the first question and kept by the object, while SetFirstRun changes the
// stored value. Later code of the same run can therefore go on asking after the flag has been
// cleared.
TEST_F(AppSettingsLinksTest, TheFirstRunIsAnsweredOncePerObject) {
  struct Case {
    const char* what;
    int stored;  // -1 missing, -2 as text, -3 no product key, -4 read-only registry
    BOOL first;
  };
  // A missing value means a first run, but a missing product key does not. The text "0" gives
  // TRUE, so a text is not read as the number it spells. In the read-only row the stored value is
  // 1 and the answer is still FALSE.
  const Case cases[] = {
      {"missing", -1, TRUE}, {"stored as text", -2, TRUE}, {"0", 0, FALSE},
      {"1", 1, TRUE},        {"no product key", -3, FALSE}, {"read-only registry", -4, FALSE},
  };
  for (const Case& c : cases) {
    AfxSetRegistryReadOnly(FALSE);
    // Every round starts without the product key; the block below creates it again, empty, except
    // for the row that tests its absence.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, PRODUCT_KEY);
    if (c.stored != -3) {
      HKEY key = nullptr;
      RegCreateKeyExA(HKEY_LOCAL_MACHINE, PRODUCT_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
      RegCloseKey(key);
    }
    if (c.stored >= 0) {
      DWORD v = (DWORD)c.stored;
      CAppSettings::WriteDWORD(HKEY_LOCAL_MACHINE, PRODUCT_KEY, "IsFirstRun", &v);
    }
    if (c.stored == -2) CAppSettings::WriteString(HKEY_LOCAL_MACHINE, PRODUCT_KEY, "IsFirstRun", "0");
    if (c.stored == -4) {
      DWORD v = 1;
      // Written before the switch to read-only, so that the FALSE of this row cannot come from a
      // stored 0.
      CAppSettings::WriteDWORD(HKEY_LOCAL_MACHINE, PRODUCT_KEY, "IsFirstRun", &v);
      AfxSetRegistryReadOnly(TRUE);
    }
    CAppSettings settings;
    EXPECT_EQ(settings.IsFirstRun(), c.first) << c.what;
  }
  // The last row leaves the registry read-only, and the steps below have to delete and write the
  // flag.
  AfxSetRegistryReadOnly(FALSE);

  // The start-up clears the flag during a first run; the run goes on as a first run.
  CAppSettings::DeleteRegValue(HKEY_LOCAL_MACHINE, PRODUCT_KEY, "IsFirstRun");
  CAppSettings first;
  // Asking before SetFirstRun matters: this call fixes the answer that the object still gives
  // after the stored flag is 0.
  ASSERT_TRUE(first.IsFirstRun());
  first.SetFirstRun(FALSE);
  EXPECT_TRUE(first.IsFirstRun());
  // A new object has no kept answer and reads the stored flag, as the next start of the program
  // would.
  EXPECT_FALSE(CAppSettings().IsFirstRun());
  first.SetFirstRun(TRUE);
  EXPECT_TRUE(CAppSettings().IsFirstRun());
}

// The getter answers from memory and reads nothing itself; ReadRadioPlayerPath fills the member,
// and the setter changes the member and the registry together.
TEST_F(AppSettingsLinksTest, TheRadioPlayerPathIsReadAtLoadAndWrittenThrough) {
  constexpr char kCommon[] = "SOFTWARE\\Tessmark\\Common\\";
  CAppSettings settings;
  settings.ReadRadioPlayerPath();
  EXPECT_TRUE(settings.GetRadioPlayerPath().IsEmpty());
  settings.SetRadioPlayerPath("/opt/radio/radio");
  EXPECT_STREQ(settings.GetRadioPlayerPath(), "/opt/radio/radio");
  // A second object has nothing in memory, so the path it gives must have come from the registry.
  CAppSettings next;
  next.ReadRadioPlayerPath();
  EXPECT_STREQ(next.GetRadioPlayerPath(), "/opt/radio/radio");

  // The object still holds /opt/radio/radio from the read before. A text of 300 characters does
  // not fit, and the failed read must empty the member instead of leaving the old path in use.
  CAppSettings::WriteString(HKEY_LOCAL_MACHINE, kCommon, "Sonavelle Executable Path", std::string(300, 'r').c_str());
  next.ReadRadioPlayerPath();
  EXPECT_TRUE(next.GetRadioPlayerPath().IsEmpty()) << "longer than 255 characters";
}

}  // namespace

namespace {

// The link targets read from a real channel database through its manager.
class AppSettingsBannerTableTest : public qvtest::DatabasePartsTest {
 protected:
  // The override needs Root(), so the base set-up runs first; the tear-down goes the other way
  // round.
  void SetUp() override {
    DatabasePartsTest::SetUp();
    m_folder = Root() + "/prog/";
    m_program = std::make_unique<qvtest::ScopedProgramPath>(m_folder + "quovantero");
  }
  void TearDown() override {
    m_program.reset();
    DatabasePartsTest::TearDown();
  }
  std::string m_folder;
  std::unique_ptr<qvtest::ScopedProgramPath> m_program;
};

// Follows a link the whole way: a Banner row, the manager's list, the source made by BannersOf,
// the settings' table and the getter. The key bt016 is stored in small letters and must still be
// found by GetBT016Url.
TEST_F(AppSettingsBannerTableTest, TheTargetsComeFromTheBannerTableAndFollowItsUpdates) {
  const std::string path = CommonDatabasePath();
  qvtest::MakeFixtureDatabase(path, {"INSERT INTO Banner VALUES ('BT018', 2, 'HelpFiles\\mainpage.html', 'Main', -1, -1)",
                                     "INSERT INTO Banner VALUES ('bt016', 0, 'http://127.0.0.1/report', 'Report', 0, 0)",
                                     "INSERT INTO Banner VALUES ('BT009', 0, 'http://127.0.0.1/nine', 'Nine', 0, 0)"});
  SetDbPath("");
  CClientDBManager manager(nullptr);
  ASSERT_TRUE(manager.LoadBanners());
  CAppSettings settings;
  // The source works through the manager's address. The manager is declared before the settings
  // and so outlives them at the end of the test.
  settings.SetBannerSource(CAppSettings::BannersOf(&manager));
  EXPECT_TRUE(settings.LoadUrlTable());
  EXPECT_EQ(settings.GetBT018Url(), CString(("file://" + m_folder + "HelpFiles/mainpage.html").c_str()));
  EXPECT_STREQ(settings.GetBT016Url(), "http://127.0.0.1/report");

  // A merge changes a row; the manager and the settings are told to read again.
  manager.CloseDatabase();
  qvtest::RunOnDatabase(path, {"UPDATE Banner SET BannerURL='http://127.0.0.1/report2' WHERE BannerTargetSN='bt016'"});
  // Two stages hold rows, and both have to be told: the manager's flag makes it read the database
  // again, and the mark on the settings makes the next getter ask the manager.
  manager.m_bReloadBanners = TRUE;
  settings.MarkUrlTableDirty();
  EXPECT_STREQ(settings.GetBT016Url(), "http://127.0.0.1/report2");
  EXPECT_TRUE(Boxes().empty());

  CAppSettings withoutManager;
  // A null manager is accepted and behaves like a missing source: the load succeeds and the
  // targets are empty.
  withoutManager.SetBannerSource(CAppSettings::BannersOf(nullptr));
  EXPECT_TRUE(withoutManager.LoadUrlTable());
  EXPECT_TRUE(withoutManager.GetBT016Url().IsEmpty());
}

}  // namespace
