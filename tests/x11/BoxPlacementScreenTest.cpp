// Boxes and dialogs whose owner is the main dialog, which the user never sees, in the real
// program: the about box, the program's own message box and the desktop's failure to open the
// help page come up over the frame, and centred on the screen while no frame is shown. Each is
// saved as a screenshot.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/AppSettings.h"
#include "playback/PlayerControlViewer.h"
#include "resource.h"
#include "skin/SkinLabel.h"
#include "helpers/DataRoot.h"
#include "testing/ModalAnswers.h"
#include "testing/ProgramPathSeam.h"
#include "testing/ScreenTesting.h"
#include "testing/ShellSeam.h"
#include "ui/Ui.h"
#include "x11/ProgramScreen.h"

namespace {

class BoxPlacementScreen : public qvtest::ProgramScreenTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    qvtest::Pump(300);
  }
  static bool Inside(const CRect& inner, const CRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
  }
  static CRect Screen() {
    const SIZE size = qvtest::ScreenSize();
    return CRect(0, 0, size.cx, size.cy);
  }
};

// The three kinds of box, each shown by the program as it shows them.
struct Box {
  const char* what;
  const char* shot;
  bool skinned;  // a dialog of the program's (ended by its OK button), else the standard box
  std::function<void(CMainDialog* main, const std::string& root)> show;
};
const Box kBoxes[] = {
    {"the about box", "about-box-over-frame.png", true, [](CMainDialog* main, const std::string&) { main->ShowAbout(); }},
    {"the program's message box", "message-box-over-frame.png", true,
     [](CMainDialog* main, const std::string&) { main->ShowMessage(nullptr, "A message for no window in particular."); }},
    {"the help page that cannot be opened", "help-failure-over-frame.png", false,
     [](CMainDialog*, const std::string& root) {
       // The help page of a program folder of the test's own, which the desktop fails to open.
       qvtest::WriteFile(root + "/program/HelpFiles/main.html", "<html></html>");
       qvtest::ScopedProgramPath program(root + "/program/quovantero");
       CAppSettings().OpenHelpFile();
     }},
};

// Shows the box; *pRect is where it stood, and its screenshot is saved under the name given.
void ShowBox(CMainDialog* main, const std::string& root, const Box& box, CRect* pRect, const std::string& shot) {
  *pRect = CRect();
  qvtest::ShellRecorder shell;
  shell.FailOpening(true);
  bool shown = false;
  qvtest::ModalAnswers::RunWith([&](CWnd* dlg) {
    qvtest::Pump(400);
    if (box.skinned)
      dlg->GetWindowRect(pRect);
    else
      *pRect = qvtest::ActiveModalWindowRect();
    EXPECT_TRUE(qvtest::GrabScreen().Save(shot));
    shown = true;
    if (box.skinned)
      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(16012, BN_CLICKED));
    else
      qvtest::CloseActiveModalWindow();
  });
  box.show(main, root);
  // The failure to open a page is said when it comes to light, after the call.
  EXPECT_TRUE(qvtest::PumpUntil([&] { return shown; }, 5000)) << "the box is shown";
}

TEST_F(BoxPlacementScreen, ABoxOfTheUnseenMainDialogComesOverTheFrame) {
  CRect frameRect;
  frame->GetWindowRect(&frameRect);
  for (const Box& box : kBoxes) {
    SCOPED_TRACE(box.what);
    CRect r;
    ASSERT_NO_FATAL_FAILURE(ShowBox(main, Root(), box, &r, Shot(box.shot)));
    EXPECT_FALSE(r.IsRectEmpty());
    EXPECT_TRUE(Inside(r, frameRect)) << "at (" << r.left << ", " << r.top << ") to (" << r.right << ", "
                                      << r.bottom << ")";
  }
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

TEST_F(BoxPlacementScreen, WithoutAFrameOnTheScreenABoxIsCentredOnIt) {
  main->ShowMainWindow(FALSE, FALSE);
  qvtest::Pump(300);
  ASSERT_FALSE(frame->IsWindowVisible());
  const CRect screen = Screen();
  for (const Box& box : kBoxes) {
    SCOPED_TRACE(box.what);
    CRect r;
    ASSERT_NO_FATAL_FAILURE(ShowBox(main, Root(), box, &r, Shot(std::string("centred-") + box.shot)));
    EXPECT_FALSE(r.IsRectEmpty());
    EXPECT_TRUE(Inside(r, screen));
    EXPECT_NEAR(r.CenterPoint().x, screen.CenterPoint().x, 40);
    EXPECT_NEAR(r.CenterPoint().y, screen.CenterPoint().y, 40);
  }
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

// A station whose local clip is missing: the box says which file, its whole path broken over
// the lines of the box, over the frame.
class MissingClipScreen : public qvtest::ProgramScreenTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartProgram(
        {"INSERT INTO Station VALUES ('SSN77000009', 'CSN0000', 0, 'ST3', 'PT2', 1, 99, 'Missing Clip', '', '" +
         Path() + "', '', '', 500, 1, '', 0, 0, '', '', 0, 0)"}));
    qvtest::Pump(300);
  }
  // In the test's own data root, where nothing is.
  std::string Path() const { return Root() + "/Videos/recordings/a-folder-with-a-long-name/another-folder/the-clip.wmv"; }
};

TEST_F(MissingClipScreen, TheBoxShowsTheWholePathOverTheFrame) {
  CString shown;
  CRect box, frameRect;
  frame->GetWindowRect(&frameRect);
  qvtest::ModalAnswers::RunWith([&](CWnd* dlg) {
    qvtest::Pump(400);
    dlg->GetWindowRect(&box);
    shown = static_cast<CSkinLabel*>(dlg->GetDlgItem(IDC_MESSAGE_TEXT))->GetLabelText();
    EXPECT_TRUE(qvtest::GrabScreen().Save(Shot("missing-clip-message.png")));
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MESSAGE_OK, BN_CLICKED));
  });
  EXPECT_FALSE(frame->GetControlBar()->PlayStation("SSN77000009"));
  CString joined = shown;
  joined.Replace("\r\n", "");
  EXPECT_EQ(joined, CString(("Program cannot find the local file: " + Path() + "!").c_str()));
  EXPECT_GT(shown.Find("\r\n"), 0) << "the path is broken over lines";
  EXPECT_TRUE(box.left >= frameRect.left && box.top >= frameRect.top && box.right <= frameRect.right &&
              box.bottom <= frameRect.bottom);
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

}  // namespace
