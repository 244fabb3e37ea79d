// The sibling product launcher over the emulated registry and a Program Files folder of the
// test's own: the product keys and Run values, autostart, starting a real program directly, the
// file dialog and the box when it is not found, and bringing one of the program's own windows
// forward.
#include "maintenance/SiblingLauncher.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/RegistryKey.h"
#include "helpers/DataRoot.h"
#include "system/Autostart.h"
#include "testing/ModalAnswers.h"
#include "testing/ProgramPathSeam.h"
#include "ui/FileDialog.h"
#include "ui/Wnd.h"

namespace {

using qvtest::ModalAnswers;

constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRadioKey[] = "SOFTWARE\\Tessmark\\Sonavelle";

// Puts the running program in a folder below programFiles, from which the launcher derives its
// default paths, so they all end up inside the test's data root. The registry helpers work under
// HKEY_LOCAL_MACHINE.
class SiblingLauncherTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    programFiles = Root() + "/pf";
    programPath = std::make_unique<qvtest::ScopedProgramPath>(programFiles + "/Quovantero/quovantero");
    ModalAnswers::Reset();
  }
  // Undoes SetUp in reverse order. The modal answers are static and would otherwise carry over
  // into the next test.
  void TearDown() override {
    ModalAnswers::Reset();
    programPath.reset();
    DataRootTest::TearDown();
  }
  static void CreateKey(const char* key) {
    CRegistryKey k;
    ASSERT_TRUE(k.Create(HKEY_LOCAL_MACHINE, key));
  }
  // Creates the key if it is missing and otherwise writes into the existing one. A failed ASSERT
  // leaves only this helper, not the test that called it.
  static void SetString(const char* key, const char* name, const char* value) {
    CRegistryKey k;
    ASSERT_TRUE(k.Create(HKEY_LOCAL_MACHINE, key));
    ASSERT_TRUE(k.SetStringValue(value, name));
  }
  static bool KeyExists(const char* key) {
    CRegistryKey k;
    return k.Open(HKEY_LOCAL_MACHINE, key, KEY_READ) != FALSE;
  }
  static std::string ReadString(const char* key, const char* name) {
    CRegistryKey k;
    CString value;
    if (!k.Open(HKEY_LOCAL_MACHINE, key, KEY_READ) || !k.QueryStringValue(value, name)) return "<none>";
    return value.str();
  }
  // A program that writes a marker file when it runs.
  std::string MakeProgram(const std::string& path) {
    // WaitForMarker looks for this path, so it means something only after MakeProgram has been
    // called.
    marker = Root() + "/ran.txt";
    qvtest::WriteFile(path, "#!/bin/sh\necho started > '" + marker + "'\n");
    // Without the execute bit the script could not be started directly.
    chmod(path.c_str(), 0755);
    return path;
  }
  bool WaitForMarker() {
    // The script runs in a process of its own and may write the marker after the launch has
    // returned, so the check is repeated while messages are pumped.
    return qvtest::PumpUntil([&] { return access(marker.c_str(), F_OK) == 0; }, 10000);
  }
  // The expected text mixes separators: slashes in the root, backslashes in the product's part.
  // The tests compare it as a string, so this must stay as it is.
  std::string DefaultRadioPath() const { return programFiles + "\\Tessmark\\Sonavelle\\Sonavelle.exe"; }

  std::string programFiles;
  std::string marker;
  std::unique_ptr<qvtest::ScopedProgramPath> programPath;
};

TEST_F(SiblingLauncherTest, AbbreviationsGiveTheirCodesAndAnythingElseTheUnknownOne) {
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"SNV", SIBLING_RADIO}, {"BC", SIBLING_RECORDER}, {"FM", SIBLING_TUNER}, {"OV", SIBLING_PHOTOS},
      {"snv", SIBLING_UNKNOWN}, {"SNV ", SIBLING_UNKNOWN}, {"S", SIBLING_UNKNOWN}, {"", SIBLING_UNKNOWN},
  };
  // The match is exact: small letters, a trailing blank, a mere first letter and an empty text all
  // give the unknown code.
  for (const auto& c : cases) EXPECT_EQ(SiblingCodeFromAbbreviation(c.text), c.code) << "'" << c.text << "'";
}

TEST_F(SiblingLauncherTest, TheExecutableIsTheStoredLocationElseTheDefaultUnderProgramFiles) {
  EXPECT_EQ(GetDefaultSiblingExePath(SIBLING_RADIO).str(), DefaultRadioPath());
  // Codes without a program of their own, even one outside the list, give just the common folder
  // with its trailing backslash.
  for (int code : {SIBLING_LAUNCHER, SIBLING_UNKNOWN, 12345}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(GetDefaultSiblingExePath(code).str(), programFiles + "\\Tessmark\\");
  }
  EXPECT_EQ(GetSiblingExePath(SIBLING_RADIO).str(), DefaultRadioPath()) << "no key";
  SetString(kRadioKey, "ProgramLocation", "");
  EXPECT_EQ(GetSiblingExePath(SIBLING_RADIO).str(), DefaultRadioPath()) << "an empty value";
  SetString(kRadioKey, "ProgramLocation", "/opt/sonavelle/run");
  EXPECT_EQ(GetSiblingExePath(SIBLING_RADIO).str(), "/opt/sonavelle/run");
  EXPECT_EQ(GetSiblingExePath(SIBLING_TUNER).str(), programFiles + "\\Tessmark\\Fennmoor\\Fennmoor.exe")
      << "another product's key is its own";
}

TEST_F(SiblingLauncherTest, TheLocationIsStoredOnlyInAKeyThatExists) {
  // This has to come before CreateKey, since it shows that storing fails and leaves no key behind.
  EXPECT_FALSE(SetSiblingLocation(SIBLING_RADIO, "/x/Sonavelle.exe"));
  EXPECT_FALSE(KeyExists(kRadioKey)) << "the key is not created";
  EXPECT_FALSE(SetSiblingLocation(SIBLING_UNKNOWN, "/x"));
  CreateKey(kRadioKey);
  EXPECT_TRUE(SetSiblingLocation(SIBLING_RADIO, "/x/Sonavelle.exe"));
  EXPECT_EQ(ReadString(kRadioKey, "ProgramLocation"), "/x/Sonavelle.exe");
}

TEST_F(SiblingLauncherTest, InstalledWhenTheKeyOpensOrTheFolderNamedAfterTheProductExists) {
  EXPECT_FALSE(IsSiblingInstalled(SIBLING_RADIO));
  // An empty key is enough; no stored location or program file is needed.
  CreateKey(kRadioKey);
  EXPECT_TRUE(IsSiblingInstalled(SIBLING_RADIO));
  EXPECT_FALSE(IsSiblingInstalled(SIBLING_TUNER));
  // Writing the file creates the folder, which is what counts. It lies directly below
  // programFiles, not below Tessmark as in the default executable path.
  qvtest::WriteFile(programFiles + "/Fennmoor/readme.txt", "x");
  EXPECT_TRUE(IsSiblingInstalled(SIBLING_TUNER));
  EXPECT_FALSE(IsSiblingInstalled(SIBLING_LAUNCHER));
  EXPECT_FALSE(IsSiblingInstalled(SIBLING_UNKNOWN));
}

TEST_F(SiblingLauncherTest, ToggledTwiceTheRunKeyAndTheAutostartEntryAreAsTheyWere) {
  // A foreign value in the same key shows that switching off deletes one value and not the whole
  // key.
  SetString(kRunKey, "Other", "/usr/bin/other");
  SetString(kRadioKey, "ProgramLocation", "/opt/sonavelle/run");
  EXPECT_FALSE(HasSiblingRunEntry(SIBLING_RADIO));
  // The first toggle finds no entry and writes the stored program location, both as the Run value
  // and as the autostart entry; the second finds the entry and removes both.
  ToggleSiblingAutostart(SIBLING_RADIO);
  EXPECT_TRUE(HasSiblingRunEntry(SIBLING_RADIO));
  EXPECT_EQ(ReadString(kRunKey, "Sonavelle"), "/opt/sonavelle/run");
  EXPECT_EQ(GetSiblingRunLocation(SIBLING_RADIO).str(), "/opt/sonavelle/run");
  EXPECT_EQ(AfxGetAutostartProgram("Sonavelle").str(), "/opt/sonavelle/run");
  ToggleSiblingAutostart(SIBLING_RADIO);
  EXPECT_FALSE(HasSiblingRunEntry(SIBLING_RADIO));
  EXPECT_EQ(ReadString(kRunKey, "Sonavelle"), "<none>");
  EXPECT_EQ(GetSiblingRunLocation(SIBLING_RADIO).str(), "");
  EXPECT_EQ(AfxGetAutostartProgram("Sonavelle").str(), "");
  EXPECT_EQ(ReadString(kRunKey, "Other"), "/usr/bin/other") << "other values stay";
}

TEST_F(SiblingLauncherTest, TheLauncherProductHasOnlyARunValueToWrite) {
  SetSiblingRunEntry("/opt/launcher", SIBLING_LAUNCHER);
  EXPECT_EQ(ReadString(kRunKey, "TessmarkLauncher"), "/opt/launcher");
  // FALSE although the value was just written: the query does not report the launcher, so its
  // result does not mean the Run key is empty.
  EXPECT_FALSE(HasSiblingRunEntry(SIBLING_LAUNCHER));
  RemoveSiblingRunEntry(SIBLING_LAUNCHER);
  EXPECT_EQ(ReadString(kRunKey, "TessmarkLauncher"), "/opt/launcher") << "only four products' values are removed";
  SetSiblingRunEntry("/opt/x", SIBLING_UNKNOWN);
  ToggleSiblingAutostart(SIBLING_UNKNOWN);
  EXPECT_FALSE(HasSiblingRunEntry(SIBLING_UNKNOWN));
}

TEST_F(SiblingLauncherTest, AProgramWhereItShouldBeIsStartedWithoutAQuestion) {
  std::string program = MakeProgram(Root() + "/bin/sonavelle");
  SetString(kRadioKey, "ProgramLocation", program.c_str());
  EXPECT_TRUE(LaunchSibling(SIBLING_RADIO));
  EXPECT_TRUE(WaitForMarker());
  // With the program in place neither the file dialog nor the message box may appear.
  EXPECT_TRUE(ModalAnswers::Asked().empty());
}

TEST_F(SiblingLauncherTest, AMissingProgramIsAskedForAndWhatTheUserPicksIsStoredAndStarted) {
  SetString(kRadioKey, "ProgramLocation", (Root() + "/gone/Sonavelle.exe").c_str());
  std::string picked = MakeProgram(Root() + "/elsewhere/Sonavelle.exe");
  // The answer is queued before the launch because the dialog is opened and answered inside
  // LaunchSibling.
  ModalAnswers::AnswerFile(picked);
  EXPECT_TRUE(LaunchSibling(SIBLING_RADIO));
  // One question means that the dialog was shown and no error box followed it.
  ASSERT_EQ(ModalAnswers::Asked().size(), 1u);
  const qvtest::ModalQuestion& asked = ModalAnswers::Asked()[0];
  EXPECT_EQ(asked.kind, AfxModalFileDialog);
  EXPECT_TRUE(asked.openFileDialog);
  EXPECT_EQ(asked.text, "Sonavelle.exe");
  EXPECT_EQ(asked.filter, "Sonavelle Executable (Sonavelle.exe)|Sonavelle.exe|All Files (*.*)|*.*||");
  // The mask checks that these two flags are set and leaves the dialog free to use others.
  EXPECT_EQ(asked.type & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT), (UINT)(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
  EXPECT_EQ(ReadString(kRadioKey, "ProgramLocation"), picked);
  EXPECT_TRUE(WaitForMarker());
}

TEST_F(SiblingLauncherTest, NothingPickedOrAPickThatIsNoFileShowsTheBoxAndChangesNothing) {
  const std::string stored = Root() + "/gone/Sonavelle.exe";
  // The empty text stands for Cancel, the second path does not exist, and "/" exists but is a
  // folder. All three must end the same way.
  for (const char* pick : {"", "/no/such/file", "/"}) {
    SCOPED_TRACE(pick);
    SetString(kRadioKey, "ProgramLocation", stored.c_str());
    ModalAnswers::Reset();
    if (*pick) ModalAnswers::AnswerFile(pick);
    else ModalAnswers::Answer(IDCANCEL);
    EXPECT_FALSE(LaunchSibling(SIBLING_RADIO));
    // The dialog comes first and the box second, so the box is at index 1.
    ASSERT_EQ(ModalAnswers::Asked().size(), 2u);
    const qvtest::ModalQuestion& box = ModalAnswers::Asked()[1];
    EXPECT_EQ(box.kind, AfxModalMessageBox);
    EXPECT_EQ(box.text, "Program location was not correctly configured, please try again");
    EXPECT_EQ(box.caption, "Tessmark Launcher");
    // The low four bits select the buttons; an icon in the higher bits is not checked.
    EXPECT_EQ(box.type & 0xF, (UINT)MB_OK);
    EXPECT_EQ(ReadString(kRadioKey, "ProgramLocation"), stored);
  }
  ModalAnswers::Reset();
  EXPECT_FALSE(LaunchSibling(SIBLING_UNKNOWN));
  ASSERT_FALSE(ModalAnswers::Asked().empty());
  // Without a product there is no file name to suggest, so only the general filter remains.
  EXPECT_EQ(ModalAnswers::Asked()[0].filter, "All Files (*.*)|*.*||");
  EXPECT_EQ(ModalAnswers::Asked()[0].text, "");
}

// A top-level window of this program under a product's title, answering the activation message.
class CProductWindow : public CWnd {
 public:
  int activations = 0;

 protected:
  afx_msg LRESULT OnActivateSibling(WPARAM, LPARAM) {
    ++activations;
    // An easily recognised result, so the test can tell that ActivateSiblingWindow hands back the
    // window's own answer.
    return 42;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProductWindow, CWnd)
  ON_MESSAGE(WM_SIBLING_ACTIVATE, OnActivateSibling)
END_MESSAGE_MAP()

TEST_F(SiblingLauncherTest, AWindowOfTheProgramUnderAProductTitleIsBroughtForward) {
  // Filled with other numbers first, so the zeros below must come from the call that found no
  // window.
  RECT none{1, 2, 3, 4};
  GetSiblingWindowRect(none, SIBLING_RADIO);
  EXPECT_TRUE(none.left == 0 && none.top == 0 && none.right == 0 && none.bottom == 0);
  EXPECT_EQ(ActivateSiblingWindow(SIBLING_RADIO), 0) << "no such window";

  CProductWindow radio, tuner;
  // Both windows are created without WS_VISIBLE, so when they are visible later, the activation
  // has shown them.
  ASSERT_TRUE(radio.CreateEx(0, nullptr, "Sonavelle", WS_POPUP, 10, 20, 200, 100, nullptr, nullptr));
  ASSERT_TRUE(tuner.CreateEx(0, nullptr, "Fennmoor", WS_POPUP, 30, 40, 120, 60, nullptr, nullptr));
  EXPECT_EQ(ActivateSiblingWindow(SIBLING_RADIO), 42);
  EXPECT_EQ(radio.activations, 1);
  EXPECT_TRUE(radio.IsWindowVisible());

  EXPECT_FALSE(tuner.IsWindowVisible());
  // The result is 0, just as when no window is found; only the visibility checked below shows that
  // this one was.
  EXPECT_EQ(ActivateSiblingWindow(SIBLING_TUNER), 0);
  EXPECT_EQ(tuner.activations, 0) << "this product is shown, not sent the message";
  EXPECT_TRUE(tuner.IsWindowVisible());

  RECT rect{};
  GetSiblingWindowRect(rect, SIBLING_TUNER);
  CRect expected;
  tuner.GetWindowRect(&expected);
  EXPECT_EQ(rect.left, expected.left);
  // The size is checked against the 120 by 60 given at creation, the left edge against what the
  // window itself reports.
  EXPECT_EQ(rect.right - rect.left, 120);
  EXPECT_EQ(rect.bottom - rect.top, 60);
  radio.DestroyWindow();
  tuner.DestroyWindow();
  EXPECT_EQ(ActivateSiblingWindow(SIBLING_RADIO), 0) << "a destroyed window is not found";
}

}  // namespace
