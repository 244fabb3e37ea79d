// Dialogs from templates: dialog units, modal loops, Enter and Escape, data exchange, and the
// answers the test seam gives to boxes and menus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "testing/ModalAnswers.h"
#include "ui/Ui.h"

namespace {

// Dialogs are built from an in-memory template and run both modeless and modal, to check layout,
// key routing, data exchange, results and the modal loop itself. A probe dialog logs each handler
// it enters, so a test can compare the order of calls as well as the value DoModal returns. Since
// DoModal blocks, a test first queues an answer or a callback with ModalAnswers, and this is used
// up from inside the loop. Questions asked meanwhile are recorded for later checks. Each test must
// use up all its queued answers, which the fixture checks at the end.
constexpr UINT IDD_MESSAGE_LIKE = 9113;
constexpr UINT IDC_TEXT = 1154;
constexpr UINT IDC_LINK = 1163;
constexpr UINT IDC_OTHER_BUTTON = 1001;
constexpr UINT IDC_NAME = 1002;

// A pop-up like the program's message box template: 248 x 127 dialog units, four statics,
// and the buttons the routing needs.
const AFX_DIALOG_ITEM kItems[] = {
    {"STATIC", "", 0, IDC_TEXT, WS_CHILD | WS_VISIBLE | WS_GROUP, 0, 72, 18, 147, 24, 0},
    {"STATIC", "link", 0, IDC_LINK, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOTIFY, 0, 41, 54, 74, 16, 0},
    {"STATIC", "", 0, 1164, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOTIFY, 0, 145, 54, 78, 18, 0},
    {"STATIC", "", 0, 1188, WS_CHILD | WS_VISIBLE | WS_GROUP, 0, 128, 107, 76, 12, 0},
    {"EDIT", "", 0, IDC_NAME, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 10, 80, 100, 12, 0},
    {"BUTTON", "OK", 0, IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 130, 90, 50, 14, 0},
    {"BUTTON", "Cancel", 0, IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 190, 90, 50, 14, 0},
    {"BUTTON", "Other", 0, IDC_OTHER_BUTTON, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 190, 108, 50, 14, 0},
};
// The item count is computed from kItems, so a control added there is picked up without a second
// edit. The size, 248 x 127, is in dialog units and not in pixels.
const AFX_DIALOG_TEMPLATE kTemplate = {TRUE,    0,       0,       248,     127,
                                       WS_POPUP | DS_SETFONT | DS_SYSMODAL, 0, nullptr, "Verdana", 9, 0, 0, 0,
                                       nullptr, 0,       nullptr, kItems,  (UINT)(sizeof kItems / sizeof kItems[0])};
const AFX_RESOURCE_ENTRY kEntries[] = {{5, nullptr, (WORD)IDD_MESSAGE_LIKE, nullptr, 0, nullptr, 0, &kTemplate}};
// The table, its entries and the template point to one another, so they live at namespace scope
// and outlast every dialog made from them.
const AFX_RESOURCE_TABLE kTable = {0, nullptr, 0, kEntries, 1};

void RegisterTemplates() {
  // SetUp calls this before each test, but a function-local static is initialised once, so the
  // table is registered a single time per process.
  static bool done = AfxRegisterResourceTable(&kTable);
  (void)done;
}

// Records the handlers it passes through in log and otherwise leaves the work to CDialog. Tests
// read the log after the dialog has gone, which works because it belongs to the C++ object and not
// to the window.
class CProbeDialog : public CDialog {
 public:
  CProbeDialog() : CDialog(IDD_MESSAGE_LIKE) {}
  std::vector<std::string> log;
  BOOL ignoreOK = FALSE;
  CStatic m_text;
  CString m_name = "start";

  BOOL OnInitDialog() override {
    // The base class runs the first data exchange, so m_text is bound and the edit filled before
    // "init" is logged. Code put above this call would find neither.
    CDialog::OnInitDialog();
    log.push_back("init");
    return TRUE;
  }
  void OnOK() override {
    log.push_back("OnOK");
    // The base OnOK copies the controls back into the members and ends the dialog with IDOK. With
    // ignoreOK set neither happens and the dialog stays open.
    if (!ignoreOK) CDialog::OnOK();
  }
  void OnCancel() override {
    log.push_back("OnCancel");
    CDialog::OnCancel();
  }
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TEXT, m_text);
    // One function serves both directions: pDX decides whether m_name goes to the edit, as at
    // start-up, or the edit's text comes back into m_name, as on OK.
    DDX_Text(pDX, IDC_NAME, m_name);
  }

 protected:
  afx_msg void OnOther() { log.push_back("other"); }
  afx_msg void OnLink() { log.push_back("link"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeDialog, CDialog)
  ON_BN_CLICKED(IDC_OTHER_BUTTON, OnOther)
  ON_STN_CLICKED(IDC_LINK, OnLink)
END_MESSAGE_MAP()

class UiDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTemplates();
    qvtest::ResetUiState();
  }
  void TearDown() override {
    // An answer still waiting means that a question the test expected was never asked. The check
    // comes before the reset that follows.
    EXPECT_EQ(qvtest::ModalAnswers::Pending(), 0);
    qvtest::ResetUiState();
  }
};

// Horizontal units are multiplied by 6/4 and vertical ones by 13/8, then rounded to the nearest
// pixel. 248 gives 372 and 127 gives 206.375, so 206. The halves show the rounding: 147 gives
// 220.5 and becomes 221, and 3 gives 4.5 and becomes 5.
TEST_F(UiDialogTest, DialogUnitsBecomePixelsWithBaseUnitsSixByThirteen) {
  struct Case {
    int x, y, cx, cy;     // dialog units
    int px, py, pcx, pcy;  // pixels
  } cases[] = {
      {0, 0, 248, 127, 0, 0, 372, 206},       // the whole box
      {72, 18, 147, 24, 108, 29, 221, 39},    // its text
      {41, 54, 74, 16, 62, 88, 111, 26},      // the first link
      {128, 107, 76, 12, 192, 174, 114, 20},  // the check caption
      {1, 1, 3, 5, 2, 2, 5, 8},               // rounding halves away from zero
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AfxDialogUnitsToPixelsX(c.x), c.px);
    EXPECT_EQ(AfxDialogUnitsToPixelsY(c.y), c.py);
    // Sizes are converted on their own and not as the difference of two converted edges, so a
    // width does not depend on where the control starts.
    EXPECT_EQ(AfxDialogUnitsToPixelsX(c.cx), c.pcx);
    EXPECT_EQ(AfxDialogUnitsToPixelsY(c.cy), c.pcy);
  }
  // The same sizes on a dialog made from the template.
  CProbeDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_MESSAGE_LIKE));
  CRect client;
  dlg.GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, 372, 206));
  CWnd* text = dlg.GetDlgItem(IDC_TEXT);
  ASSERT_NE(text, nullptr);
  CRect r;
  text->GetWindowRect(&r);
  // GetWindowRect answers in screen coordinates, while the template places controls relative to
  // the dialog's client area.
  dlg.ScreenToClient(&r);
  EXPECT_EQ(r, CRect(108, 29, 108 + 221, 29 + 39));
  // DoDataExchange bound the member to the template's control and filled the edit.
  EXPECT_EQ(text, &dlg.m_text);
  // Both ways from window to object must lead to the member: the lookup by control id above and
  // the handle map here.
  EXPECT_EQ(CWnd::FromHandle(text->m_hWnd), &dlg.m_text);
  CString name;
  dlg.GetDlgItemText(IDC_NAME, name);
  EXPECT_EQ(name, "start");
  dlg.DestroyWindow();
}

TEST_F(UiDialogTest, EnterAndEscapeAreRoutedThroughOnOKAndOnCancel) {
  struct Case {
    const char* name;
    UINT key;
    UINT focus;  // control that has the focus, 0 for the dialog
    BOOL ignoreOK;
    INT_PTR result;
    std::vector<std::string> log;
  } cases[] = {
      {"escape", VK_ESCAPE, 0, FALSE, IDCANCEL, {"init", "OnCancel"}},
      {"enter", VK_RETURN, 0, FALSE, IDOK, {"init", "OnOK"}},
      {"enter in the edit", VK_RETURN, IDC_NAME, FALSE, IDOK, {"init", "OnOK"}},
      {"enter on another button presses it", VK_RETURN, IDC_OTHER_BUTTON, FALSE, 77, {"init", "other"}},
      {"OnOK that ignores Enter", VK_RETURN, 0, TRUE, 77, {"init", "OnOK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CProbeDialog dlg;
    dlg.ignoreOK = c.ignoreOK;
    // The callback is queued before DoModal and runs while the dialog is up. It captures dlg by
    // reference, which holds because DoModal returns before dlg leaves scope.
    qvtest::ModalAnswers::RunWith([&](CWnd* pWnd) {
      ASSERT_EQ(pWnd, &dlg);
      // A focus of 0 sends the key to the dialog itself, otherwise to the named child. Enter on an
      // ordinary button presses that button, so OnOther is logged in place of OnOK.
      CWnd* target = c.focus ? dlg.GetDlgItem(c.focus) : &dlg;
      qvtest::KeyPress(target, c.key);
      // Whatever the key left open is ended here with a result of the test's own.
      if (dlg.m_hWnd && dlg.IsWindowVisible()) dlg.EndDialog(77);
    });
    // A result of 77 proves that the key did not close the dialog, since only the callback's own
    // EndDialog gives that value.
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(dlg.log, c.log);
    // The window is gone once DoModal returns, though the C++ object and its log are still there.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
  }
}

TEST_F(UiDialogTest, ButtonsCloseAndWindowCloseCancels) {
  struct Case {
    const char* name;
    // The action takes the dialog as a parameter because each pass of the loop makes a new one,
    // after this table has been built.
    std::function<void(CProbeDialog&)> act;
    INT_PTR result;
    const char* lastLog;
  } cases[] = {
      {"OK button", [](CProbeDialog& d) { qvtest::MouseClick(d.GetDlgItem(IDOK), 5, 5); }, IDOK, "OnOK"},
      {"Cancel button", [](CProbeDialog& d) { qvtest::MouseClick(d.GetDlgItem(IDCANCEL), 5, 5); }, IDCANCEL, "OnCancel"},
      {"WM_CLOSE", [](CProbeDialog& d) { d.SendMessage(WM_CLOSE); }, IDCANCEL, "OnCancel"},
      {"EndDialog", [](CProbeDialog& d) { d.EndDialog(1234); }, 1234, "init"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CProbeDialog dlg;
    qvtest::ModalAnswers::RunWith([&](CWnd*) { c.act(dlg); });
    EXPECT_EQ(dlg.DoModal(), c.result);
    ASSERT_FALSE(dlg.log.empty());
    // EndDialog called directly goes through neither OnOK nor OnCancel, so the last entry for that
    // case is still "init".
    EXPECT_EQ(dlg.log.back(), c.lastLog);
  }
}

TEST_F(UiDialogTest, OKTakesTheControlsValuesBack) {
  CProbeDialog dlg;
  qvtest::ModalAnswers::RunWith([&](CWnd*) {
    // The member holds "start" at this point. It becomes "typed" only through the exchange that
    // the OK click sets off.
    dlg.SetDlgItemText(IDC_NAME, "typed");
    qvtest::MouseClick(dlg.GetDlgItem(IDOK), 5, 5);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_name, "typed");
}

TEST_F(UiDialogTest, TheOwnerIsDisabledWhileTheDialogRuns) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  CProbeDialog dlg;
  dlg.m_pParentWnd = &owner;
  // Starts as TRUE, so the test fails if the callback never runs.
  BOOL enabledInside = TRUE;
  qvtest::ModalAnswers::RunWith([&](CWnd*) {
    enabledInside = owner.IsWindowEnabled();
    dlg.EndDialog(IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(enabledInside);
  // The owner must be usable again when DoModal returns. If it stayed disabled it would take no
  // more input.
  EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(UiDialogTest, TheSeamAnswersDialogsBoxesAndMenusAndRecordsTheQuestions) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));

  // Answers are used in the order they are queued: IDOK for the dialog, IDYES for the message box,
  // 4002 for the first menu and 4001 for the second. Moving a question below means moving its
  // answer here.
  qvtest::ModalAnswers::Answer(IDOK);
  qvtest::ModalAnswers::Answer(IDYES);
  qvtest::ModalAnswers::Answer(4002);
  qvtest::ModalAnswers::Answer(4001);

  CProbeDialog dlg;
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.log, std::vector<std::string>{"init"});  // initialised, then answered

  EXPECT_EQ(MessageBoxA(owner.m_hWnd, "Delete the channel?", "Quovantero Alert", MB_YESNO | MB_ICONQUESTION), IDYES);

  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 4001, "Live Update");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | MF_GRAYED, 4002, "Exit");
  // The queued answer is returned as it stands, even though item 4002 is greyed.
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, &owner), 4002);

  // Without TPM_RETURNCMD the command is posted to the owner.
  struct CCommandCatcher : CWnd {
    UINT got = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
      got = LOWORD(wParam);
      return TRUE;
    }
  } catcher;
  ASSERT_TRUE(catcher.CreateEx(0, nullptr, "catcher", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_TRUE(menu.TrackPopupMenu(TPM_RIGHTBUTTON, 10, 10, &catcher));
  // The command is posted and not sent, so the catcher has seen nothing until messages are pumped.
  EXPECT_EQ(catcher.got, 0u);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return catcher.got == 4001; }));

  // An unanswered question gets the cancelling answer and is counted.
  EXPECT_EQ(AfxMessageBox("Loading program failed! Please try again.", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 1);

  const auto& asked = qvtest::ModalAnswers::Asked();
  // Five questions were asked: the dialog, the Yes/No box, two menus and the unanswered box. The
  // second menu is number 3 and the last box number 4.
  ASSERT_EQ(asked.size(), 5u);
  EXPECT_EQ(asked[0].kind, AfxModalDialog);
  EXPECT_EQ(asked[0].templateId, IDD_MESSAGE_LIKE);
  EXPECT_EQ(asked[1].kind, AfxModalMessageBox);
  EXPECT_EQ(asked[1].text, "Delete the channel?");
  EXPECT_EQ(asked[1].caption, "Quovantero Alert");
  EXPECT_EQ(asked[1].type, (UINT)(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(asked[2].kind, AfxModalMenu);
  ASSERT_EQ(asked[2].items.size(), 3u);
  EXPECT_EQ(asked[2].items[0].strText, "Live Update");
  // The separator takes a place of its own among the items, so "Exit" is at index 2.
  EXPECT_EQ(asked[2].items[2].nID, 4002u);
  EXPECT_TRUE(asked[2].items[2].nFlags & MF_GRAYED);
  EXPECT_EQ(asked[4].text, "Loading program failed! Please try again.");
}

TEST_F(UiDialogTest, NotifyingStaticsReportClicksToTheDialog) {
  CProbeDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_MESSAGE_LIKE));
  dlg.ShowWindow(SW_SHOWNA);
  CRect r;
  dlg.GetDlgItem(IDC_LINK)->GetWindowRect(&r);
  dlg.ScreenToClient(&r);
  // The click goes to the dialog at a point 3 pixels inside the link, not to the static itself. It
  // still has to arrive as the link's click, which the static reports because it has SS_NOTIFY.
  qvtest::MouseClick(&dlg, r.left + 3, r.top + 3);
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"init", "link"}));
  dlg.DestroyWindow();
}

TEST_F(UiDialogTest, TheApplicationsBoxAddsTheClassLibrarysIconWhenTheCallerGivesNone) {
  struct Case {
    UINT given, shown;
  } cases[] = {
      {MB_OK, MB_OK | MB_ICONEXCLAMATION},
      {MB_OKCANCEL, MB_OKCANCEL | MB_ICONEXCLAMATION},
      {MB_YESNO, MB_YESNO | MB_ICONQUESTION},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION},
      {MB_RETRYCANCEL, MB_RETRYCANCEL},
      {MB_ABORTRETRYIGNORE, MB_ABORTRETRYIGNORE},
      {MB_OK | MB_ICONINFORMATION, MB_OK | MB_ICONINFORMATION},
      {MB_YESNO | MB_ICONERROR, MB_YESNO | MB_ICONERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // Clears the questions of the case before, so that each pass counts exactly two: one from
    // AfxMessageBox and one from ReportError.
    qvtest::ModalAnswers::Reset();
    AfxMessageBox("Loading program failed! Please try again.", c.given);
    CSimpleException error("The file is not a database.");
    error.ReportError(c.given);
    const auto& asked = qvtest::ModalAnswers::Asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].type, c.shown);
    // An exception's report must choose its icon by the same rule as a direct call. MB_YESNO gains
    // the question mark, MB_OK the exclamation mark, and a type that already has an icon stays
    // unchanged.
    EXPECT_EQ(asked[1].type, c.shown);
  }
  // The window system's own box takes the type as it stands.
  qvtest::ModalAnswers::Reset();
  MessageBoxA(nullptr, "plain", "caption", MB_OK);
  ASSERT_EQ(qvtest::ModalAnswers::Asked().size(), 1u);
  EXPECT_EQ(qvtest::ModalAnswers::Asked()[0].type, (UINT)MB_OK);
}

// Counts the timeouts of every QTimer of the thread while it lives.
class TimerTicks : public QObject {
 public:
  // A filter on the application object sees events before their receivers do, whichever object
  // they are meant for, so timers created inside DoModal are counted too.
  TimerTicks() { QCoreApplication::instance()->installEventFilter(this); }
  ~TimerTicks() override { QCoreApplication::instance()->removeEventFilter(this); }
  int count = 0;
  bool eventFilter(QObject* o, QEvent* e) override {
    // Plain QObject timers also deliver QEvent::Timer, so the receiver's type is checked.
    // Returning false lets every event go on to its receiver.
    if (e->type() == QEvent::Timer && qobject_cast<QTimer*>(o)) ++count;
    return false;
  }
};

TEST_F(UiDialogTest, TheModalLoopEndsOnTheEventThatEndsItWithoutATimer) {
  // Keeps the handle that Detach gives up, because the dialog object no longer owns that window.
  HWND detached = nullptr;
  struct Case {
    const char* name;
    std::function<void(CProbeDialog&)> act;
    INT_PTR result;
  } cases[] = {
      {"EndDialog", [](CProbeDialog& d) { d.EndDialog(77); }, 77},
      {"window destroyed", [](CProbeDialog& d) { d.DestroyWindow(); }, -1},
      {"window detached", [&](CProbeDialog& d) { detached = d.Detach(); }, -1},
      {"WM_QUIT", [](CProbeDialog&) { PostQuitMessage(3); }, -1},
      {"a nested dialog ended, then its owner",
       [](CProbeDialog& d) {
         CProbeDialog inner;
         inner.m_pParentWnd = &d;
         // The inner answer is queued while the outer callback is still running, just before the
         // inner DoModal that uses it. The owner ends with 55 only if the inner loop returned 5.
         qvtest::ModalAnswers::RunWith([&](CWnd*) { inner.EndDialog(5); });
         if (inner.DoModal() == 5) d.EndDialog(55);
       },
       55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CProbeDialog dlg;
    qvtest::ModalAnswers::RunWith([&](CWnd*) { c.act(dlg); });
    // Created right before DoModal and removed at the end of the pass, so timers used elsewhere do
    // not add to the count.
    TimerTicks ticks;
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(ticks.count, 0);
    // A detached window outlives its dialog object, so it is destroyed here by its handle. The
    // variable is then cleared, so the next case does not destroy it twice.
    if (detached) ::DestroyWindow(detached);
    detached = nullptr;
    qvtest::ResetUiState();
  }
}

}  // namespace
