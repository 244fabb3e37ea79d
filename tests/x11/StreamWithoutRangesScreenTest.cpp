// A station whose server answers no range requests, in the real program on an X server, in both
// hosts: its MP4 clip plays from the one request the engine makes, its picture shows and moves in
// the frame; a double click on the picture (real input through xdotool) takes it to full screen
// and Escape brings it back, and so do the display-mode menu's full screen, with the frame kept on
// top, and a double click; the picture moves wherever it is and the server is asked nothing more.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "BuildPaths.h"
#include "helpers/HttpTestServer.h"
#include "playback/PlayTypes.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "playback/RMViewer.h"
#include "playback/WMPViewer.h"
#include "shell/TabPagesViewer.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "x11/ProgramScreen.h"

namespace {

constexpr char kWmpSN[] = "SSN77000011";
constexpr char kRealSN[] = "SSN77000012";

using qvtest::Xdotool;

class StreamWithoutRangesScreen : public qvtest::ProgramScreenTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    if (!qvtest::HasXdotool()) GTEST_SKIP() << "xdotool is missing";
    server.ServeFile("/clip.mp4", QV_BINARY_DIR "/test-media/clip.mp4", "video/mp4");
    auto station = [&](const char* sn, const char* type, const char* name) {
      return "INSERT INTO Station VALUES ('" + std::string(sn) + "', 'CSN0000', 0, 'ST3', '" + type + "', 1, 99, '" +
             name + "', '', '" + server.Url("/clip.mp4") + "', '', '', 500, 1, '', 0, 0, '', '', 0, 0)";
    };
    ASSERT_NO_FATAL_FAILURE(StartProgram({station(kWmpSN, "PT2", "Plain Server WM"),
                                          station(kRealSN, "PT1", "Plain Server Real")}));
    bar = frame->GetControlBar();
    screen = frame->m_pPlayerScreen;
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(screen, nullptr);
    qvtest::Pump(300);
  }

  CWnd* Host(int kind) {
    return kind == PLAYER_WMP ? static_cast<CWnd*>(screen->m_pWMPViewer) : static_cast<CWnd*>(screen->m_pRMViewer);
  }
  bool InFullScreen(int kind) {
    return kind == PLAYER_WMP ? screen->m_pWMPViewer->m_player.get_fullScreen() != FALSE
                              : screen->m_pRMViewer->m_player.GetFullScreen() != FALSE;
  }
  CRect HostRect(int kind) {
    CRect rc;
    Host(kind)->GetWindowRect(&rc);
    return rc;
  }
  std::string Over(const CRect& r) {
    return "mousemove " + std::to_string(r.CenterPoint().x) + " " + std::to_string(r.CenterPoint().y);
  }

  qvtest::HttpTestServer server;
  CPlayerControlViewer* bar = nullptr;
  CPlayerScreenViewer* screen = nullptr;
};

TEST_F(StreamWithoutRangesScreen, ItPlaysInBothHostsAndFullScreenNeverStopsIt) {
  const SIZE size = qvtest::ScreenSize();
  const CRect whole(0, 0, size.cx, size.cy);
  struct Case {
    const char* what;
    const char* sn;
    int kind;
  } cases[] = {{"Windows Media", kWmpSN, PLAYER_WMP}, {"RealPlayer", kRealSN, PLAYER_REAL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t asked = server.RequestCount();
    bar->PlayStation(c.sn);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return screen->GetShownKind() == c.kind; }, 20000))
        << "the picture is shown";
    EXPECT_TRUE(qvtest::PictureKeepsMoving(HostRect(c.kind))) << "the picture moves in the frame";
    EXPECT_TRUE(SaveFrame(std::string("no-ranges-playing-") + (c.kind == PLAYER_WMP ? "wmp" : "rm") + ".png"));
    EXPECT_EQ(server.RequestCount(), asked + 1);

    // Into full screen by enter, the picture moving over the whole screen; out of it by the real
    // input leave, the picture moving in the frame again.
    auto throughFullScreen = [&](const std::function<void()>& enter, const std::string& leave) {
      enter();
      ASSERT_TRUE(qvtest::PumpUntil([&] { return InFullScreen(c.kind); }, 3000)) << "into full screen";
      EXPECT_TRUE(qvtest::PictureKeepsMoving(whole)) << "the picture moves over the whole screen";
      ASSERT_EQ(Xdotool(Over(whole) + leave), 0);
      ASSERT_TRUE(qvtest::PumpUntil([&] { return !InFullScreen(c.kind); }, 3000)) << "out of full screen";
      EXPECT_TRUE(qvtest::PictureKeepsMoving(HostRect(c.kind))) << "the picture moves in the frame again";
    };
    {
      SCOPED_TRACE("a double click on the picture, then Escape");
      ASSERT_NO_FATAL_FAILURE(throughFullScreen(
          [&] { ASSERT_EQ(Xdotool(Over(HostRect(c.kind)) + " click --repeat 2 --delay 60 1"), 0); }, " key Escape"));
    }
    {
      SCOPED_TRACE("the display-mode menu's full screen with the frame kept on top, then a double click");
      bar->SendMessage(WM_COMMAND, IDC_CTRL_ALWAYS_ON_TOP, 0);
      ASSERT_TRUE(qvtest::PumpUntil([&] { return bar->m_btnDisplayMode.IsWindowEnabled() != FALSE; }, 5000));
      ASSERT_NO_FATAL_FAILURE(throughFullScreen(
          [&] {
            qvtest::ModalAnswers::Answer(DISPLAY_MENU_FULL_SCREEN);
            bar->SendMessage(WM_COMMAND, IDC_CTRL_DISPLAY_MODE, 0);
          },
          " click --repeat 2 --delay 60 1"));
    }
    bar->SendMessage(WM_COMMAND, IDC_CTRL_ALWAYS_ON_TOP_PRESSED, 0);

    EXPECT_TRUE(screen->IsPlaying(c.kind));
    EXPECT_EQ(server.RequestCount(), asked + 1) << "nothing more is asked of the server";
    bar->SendMessage(WM_COMMAND, IDC_CTRL_STOP, 0);
  }
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

}  // namespace
