// The live update dialog of the real program on a real screen, before, during and after a table
// update from a loopback update server; the pictures go to build/screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "database/LiveUpdateDlg.h"
#include "helpers/HttpTestServer.h"
#include "helpers/UpdateServer.h"
#include "resource.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "x11/ProgramScreen.h"

namespace {

class LiveUpdateScreenTest : public qvtest::ProgramScreenTest {
 protected:
  void TearDown() override {
    server.Stop();
    ProgramScreenTest::TearDown();
    unsetenv("QUOVANTERO_DOWNLOAD_HOST");
    unsetenv("QUOVANTERO_UPDATE_HOST");
  }
  static qvtest::Picture Grab(CWnd* dlg) {
    CRect rc;
    dlg->GetWindowRect(&rc);
    return qvtest::GrabScreen().Copy(rc.left, rc.top, rc.Width(), rc.Height());
  }
  // The frame's window is made again for the web engine when its first page shows; without a
  // window manager to keep a dialog over its owner, the dialog is put back in front.
  static void ToFront(CWnd* dlg) {
    qvtest::Pump(300);
    dlg->BringWindowToTop();
    qvtest::Pump(300);
  }
  static std::string Status(CWnd* dlg) {
    CString text;
    dlg->GetDlgItemText(IDC_LIVE_UPDATE_STATUS, text);
    return text.str();
  }

  // The update and download servers as a test run has them: a closed port, where nothing answers.
  void StartWithNothingAnswering() {
    const std::string closed = "127.0.0.1:" + std::to_string(qvtest::RefusedPort());
    setenv("QUOVANTERO_DOWNLOAD_HOST", closed.c_str(), 1);
    setenv("QUOVANTERO_UPDATE_HOST", closed.c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
  }

  qvtest::UpdateServer server;
};

TEST_F(LiveUpdateScreenTest, TheDialogBeforeDuringAndAfterAnUpdate) {
  setenv("QUOVANTERO_DOWNLOAD_HOST", server.HostAndPort().c_str(), 1);
  setenv("QUOVANTERO_UPDATE_HOST", server.HostAndPort().c_str(), 1);
  // The page is held until the picture of the running update is taken.
  qvtest::HttpResponse page = qvtest::HttpResponse::Text("<p>Quovantero build=\"1\" version=\"1\"</p>", "text/html");
  page.hold = true;
  server.Serve("/standalone/pages/zqv2/update/update.html", page);
  qvtest::UpdateTable stations;
  stations.version = 1000000;
  stations.stations.push_back({qvtest::StationRow("SSN990001", "Fresh from the server")});
  server.SetTable("Station", stations);
  ASSERT_NO_FATAL_FAILURE(StartProgram());

  CLiveUpdateDlg dlg(frame);
  bool saved = false;
  qvtest::ModalAnswers::RunWith([&](CWnd* pDlg) {
    ToFront(pDlg);
    const qvtest::Picture before = Grab(pDlg);
    saved = before.Save(Shot("live-update-before.png"));
    pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return server.Http().WaitingClients() > 0; }, 20000));
    ToFront(pDlg);
    const qvtest::Picture during = Grab(pDlg);
    saved &= during.Save(Shot("live-update-during.png"));
    EXPECT_EQ(Status(pDlg), "Updating in Progress.");
    EXPECT_FALSE(pDlg->GetDlgItem(IDOK)->IsWindowEnabled());
    server.Http().Release();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return dlg.IsFinished() != FALSE; }, 60000));
    ToFront(pDlg);
    const qvtest::Picture after = Grab(pDlg);
    saved &= after.Save(Shot("live-update-after.png"));
    EXPECT_EQ(Status(pDlg), "Channels database updated. Live Update complete.");
    // The status line and the bar changed on the screen, not only in the window's text.
    EXPECT_GT(during.CountChanged(before), 0);
    EXPECT_GT(after.CountChanged(during), 0);
    pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  });
  dlg.DoModal();
  EXPECT_TRUE(saved);
}

// The template's icon static shows the program's icon, not the bare dialog behind it.
TEST_F(LiveUpdateScreenTest, TheDialogShowsTheProgramIcon) {
  ASSERT_NO_FATAL_FAILURE(StartWithNothingAnswering());
  CLiveUpdateDlg dlg(frame);
  int drawn = -1;
  qvtest::ModalAnswers::RunWith([&](CWnd* pDlg) {
    ToFront(pDlg);
    CWnd* icon = pDlg->GetDlgItem(IDC_LIVE_UPDATE_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon->SendMessage(STM_GETICON), 0);
    CRect rc;
    icon->GetWindowRect(&rc);
    const qvtest::Picture shown = qvtest::GrabScreen().Copy(rc.left, rc.top, rc.Width(), rc.Height());
    // The dialog's own background, taken beside the icon, where nothing is drawn.
    const COLORREF background = qvtest::GrabScreen().At(rc.left - 2, rc.top);
    const qvtest::Picture bare(shown.Width(), shown.Height(),
                               std::vector<COLORREF>((size_t)shown.Width() * shown.Height(), background));
    drawn = shown.CountChanged(bare);
    pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  });
  dlg.DoModal();
  // The icon covers a good part of its 32 x 32 pixels.
  EXPECT_GT(drawn, 200);
}

// The "Progress" group box draws its frame around the bar and the status line, not its caption alone.
TEST_F(LiveUpdateScreenTest, TheProgressGroupHasAFrame) {
  ASSERT_NO_FATAL_FAILURE(StartWithNothingAnswering());
  CLiveUpdateDlg dlg(frame);
  int framed = -1, rows = 0;
  qvtest::ModalAnswers::RunWith([&](CWnd* pDlg) {
    ToFront(pDlg);
    CWnd* group = nullptr;
    for (CWnd* child = pDlg->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
      CString text;
      child->GetWindowText(text);
      if (text == "Progress" && (child->GetStyle() & BS_TYPEMASK) == BS_GROUPBOX) group = child;
    }
    ASSERT_NE(group, nullptr);
    CRect rc;
    group->GetWindowRect(&rc);
    const qvtest::Picture screen = qvtest::GrabScreen();
    // Below the caption, the box's left edge differs from the dialog's background just inside it.
    framed = 0;
    for (int y = rc.top + rc.Height() / 3; y < rc.bottom - 4; ++y, ++rows) {
      bool edge = false;
      for (int x = rc.left; x < rc.left + 4; ++x) edge |= screen.At(x, y) != screen.At(rc.left + 8, y);
      framed += edge ? 1 : 0;
    }
    pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  });
  dlg.DoModal();
  EXPECT_GT(rows, 10);
  EXPECT_EQ(framed, rows);
}

TEST_F(LiveUpdateScreenTest, WithNothingAnsweringTheUserReadsThatTheServerCouldNotBeReached) {
  ASSERT_NO_FATAL_FAILURE(StartWithNothingAnswering());
  CLiveUpdateDlg dlg(frame);
  bool saved = false;
  qvtest::ModalAnswers::RunWith([&](CWnd* pDlg) {
    ToFront(pDlg);
    const qvtest::Picture before = Grab(pDlg);
    pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return dlg.IsFinished() != FALSE; }, 60000));
    ToFront(pDlg);
    const qvtest::Picture after = Grab(pDlg);
    saved = after.Save(Shot("live-update-unreachable.png"));
    EXPECT_EQ(Status(pDlg), "The update server could not be reached. Live Update did not complete.");
    EXPECT_GT(after.CountChanged(before), 0);
    pDlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  });
  dlg.DoModal();
  EXPECT_TRUE(saved);
}

}  // namespace
