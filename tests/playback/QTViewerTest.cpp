// The QuickTime host: made from its template inside a parent, the control placed over it, the
// control's calls with no QuickTime engine behind its class id, and the base's dragging.
#include <gtest/gtest.h>

#include "helpers/DataRoot.h"
#include "playback/QTViewer.h"
#include "resource.h"
#include "testing/ScreenTesting.h"
#include "ui/Dialog.h"

namespace {

// Runs the host window inside a bare popup parent, both real windows built anew for each test. One
// test checks how the control is bound and sized and that its calls do nothing; the other drives a
// drag with mouse messages and reads the result back in the parent's client coordinates.
class QTViewerTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "screen", WS_POPUP, 0, 0, 1000, 440, nullptr, nullptr));
    ASSERT_TRUE(host.Create(IDD_QT_VIEWER, &parent));
  }
  void TearDown() override {
    // The child goes before its parent, so its own wrapper ends the window.
    host.DestroyWindow();
    parent.DestroyWindow();
    DataRootTest::TearDown();
  }
  CRect ParentRect(CWnd& wnd) {
    CRect r;
    wnd.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
  }
  CWnd parent;
  CQTViewer host;
};

TEST_F(QTViewerTest, TheControlFillsTheHostAndItsCallsReachNoEngine) {
  ASSERT_NE(host.m_player.GetSafeHwnd(), nullptr);
  EXPECT_EQ(host.m_player.GetDlgCtrlID(), IDC_QT_PLAYER);
  EXPECT_EQ(host.GetDlgItem(IDC_QT_PLAYER), &host.m_player) << "the template's control is the wrapper";
  CRect control;
  host.m_player.GetWindowRect(&control);
  host.ScreenToClient(&control);
  EXPECT_EQ(control, CRect(0, 0, 991, 429));

  host.Play();
  host.Start();
  host.Stop();
  host.StopAndRewind();
  host.SetTime(5000);
  host.SetVolume(128);
  // The earlier SetTime(5000) and SetVolume(128) leave no trace: both getters still give 0.
  EXPECT_EQ(host.GetTime(), 0);
  EXPECT_EQ(host.GetVolume(), 0);
  EXPECT_FALSE(CQuicktime1().Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &parent, 5))
      << "no QuickTime control is installed to be made on its own";
}

TEST_F(QTViewerTest, TheHostMovesAndCanBeDraggedByItsSurface) {
  host.MoveAndRedraw(4, 6, 991, 429);
  // Right and bottom are origin plus size: 4 + 991 = 995 and 6 + 429 = 435.
  EXPECT_EQ(ParentRect(host), CRect(4, 6, 995, 435));
  host.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
  host.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 110));
  host.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(130, 110));
  CRect moved = ParentRect(host);
  // The pointer went from (100, 100) to (130, 110), so the host must shift by 30 and 10 from its
  // start at (4, 6).
  EXPECT_EQ(moved.left - 4, 30);
  EXPECT_EQ(moved.top - 6, 10);
  EXPECT_FALSE(host.GetDragging());
}

}  // namespace
