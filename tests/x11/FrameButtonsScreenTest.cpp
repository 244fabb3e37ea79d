// The frame survives its own buttons, in the real program on an X server with a local clip
// playing: keeping it above other windows never makes its window again (the video goes on and the
// pages still paint afterwards); full screen takes a double click, a right click and Escape and
// gives the display-mode button back; the compact layout shows only the player screen and the
// bar. Each is saved as a screenshot.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "playback/PlayTypes.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "playback/RMViewer.h"
#include "playback/WMPViewer.h"
#include "shell/TabPagesViewer.h"
#include "testing/BenchAnchors.h"
#include "testing/ModalAnswers.h"
#include "testing/NativeWindow.h"
#include "testing/ScreenTesting.h"
#include "ui/Ui.h"
#include "x11/ProgramScreen.h"

namespace {

constexpr char kClipSN[] = "SSN00000001";  // the first local clip of the bundled database

using qvtest::HasXdotool;
using qvtest::Xdotool;

// How many pixels of the picture are not black.
int LitPixels(const qvtest::Picture& p) {
  int n = 0;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) n += p.At(x, y) != RGB(0, 0, 0);
  return n;
}

class FrameButtonsScreen : public qvtest::RtspProgramScreenTest {
 protected:
  // Right-clicks at the place ("mousemove X Y") with the menu answered by nothing: the menu asked
  // for, or NULL (a failure) when none came.
  static const qvtest::ModalQuestion* RightClickMenu(const std::string& at) {
    qvtest::ModalAnswers::Reset();
    qvtest::ModalAnswers::Answer(0);
    EXPECT_EQ(Xdotool(at + " click 3"), 0);
    EXPECT_TRUE(qvtest::PumpUntil([] { return !qvtest::ModalAnswers::Asked().empty(); }, 3000))
        << "the context menu is asked for";
    return qvtest::ModalAnswers::Asked().empty() ? nullptr : &qvtest::ModalAnswers::Asked()[0];
  }
  // Plays the clip until its picture shows in the Windows Media host.
  void PlayClip() {
    bar->PlayStation(kClipSN);
    ASSERT_TRUE(screen->IsHostCreated(PLAYER_WMP));
    ASSERT_TRUE(qvtest::PumpUntil(
        [&] { return screen->m_pWMPViewer && screen->m_pWMPViewer->m_bPictureShown; }, 20000))
        << "the clip's first picture";
  }

  bool InFullScreen() { return screen->m_pWMPViewer && screen->m_pWMPViewer->m_player.get_fullScreen(); }

  // Full screen through the display-mode button's menu, as a user picks it.
  void EnterFullScreen() {
    ASSERT_TRUE(qvtest::PumpUntil([&] { return bar->m_btnDisplayMode.IsWindowEnabled() != FALSE; }, 5000))
        << "the display-mode button is enabled while the video shows";
    qvtest::ModalAnswers::Answer(DISPLAY_MENU_FULL_SCREEN);
    bar->SendMessage(WM_COMMAND, IDC_CTRL_DISPLAY_MODE, 0);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return InFullScreen(); }, 3000));
    qvtest::Pump(700);
  }

  // Left full screen, the picture is back in the host and the display-mode button enabled again.
  void ExpectBackFromFullScreen(const char* how) {
    SCOPED_TRACE(how);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !InFullScreen(); }, 3000)) << "full screen is left";
    EXPECT_TRUE(screen->IsPlaying(PLAYER_WMP));
    EXPECT_TRUE(qvtest::PumpUntil([&] { return bar->m_btnDisplayMode.IsWindowEnabled() != FALSE; }, 5000))
        << "the display-mode button is enabled again";
    qvtest::Pump(500);
    EXPECT_TRUE(PictureMoves(screen->m_pWMPViewer, GrabWindow(screen->m_pWMPViewer))) << "the video is back";
  }
};

TEST_F(FrameButtonsScreen, TopWhilePlayingKeepsTheWindowItsVideoAndItsPages) {
  ASSERT_NO_FATAL_FAILURE(PlayClip());
  const unsigned long long window = qvtest::NativeWindowId(*frame);
  ASSERT_NE(window, 0u);
  qvtest::CWindowManagerRequests requests;

  bar->SendMessage(WM_COMMAND, IDC_CTRL_ALWAYS_ON_TOP, 0);
  EXPECT_TRUE(frame->GetExStyle() & WS_EX_TOPMOST);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return requests.AskedAbove(window, true); }, 3000))
      << "the window manager is asked to keep the frame above others";
  EXPECT_EQ(qvtest::NativeWindowId(*frame), window) << "the frame's window is the same";
  EXPECT_TRUE(bar->m_btnAlwaysOnTopPressed.IsWindowVisible());
  EXPECT_TRUE(screen->IsPlaying(PLAYER_WMP));
  qvtest::Pump(300);
  EXPECT_TRUE(PictureMoves(screen->m_pWMPViewer, GrabWindow(screen->m_pWMPViewer))) << "the video goes on";
  EXPECT_TRUE(SaveFrame("top-while-playing.png"));

  bar->SendMessage(WM_COMMAND, IDC_CTRL_ALWAYS_ON_TOP_PRESSED, 0);
  EXPECT_FALSE(frame->GetExStyle() & WS_EX_TOPMOST);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return requests.AskedAbove(window, false); }, 3000));
  EXPECT_EQ(qvtest::NativeWindowId(*frame), window);
  EXPECT_TRUE(PictureMoves(screen->m_pWMPViewer, GrabWindow(screen->m_pWMPViewer)));

  // Stopped, the home page paints again in the player screen.
  bar->SendMessage(WM_COMMAND, IDC_CTRL_STOP, 0);
  CRect page;
  screen->GetWindowRect(&page);
  EXPECT_TRUE(qvtest::PumpUntil(
      [&] {
        return LitPixels(qvtest::GrabScreen().Copy(page.left, page.top, page.Width(), page.Height())) >
               page.Width() * page.Height() / 2;
      },
      10000))
      << "the home page is painted, not black";
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

TEST_F(FrameButtonsScreen, FullScreenTakesADoubleClickARightClickAndEscape) {
  if (!HasXdotool()) GTEST_SKIP() << "xdotool is missing";
  ASSERT_NO_FATAL_FAILURE(PlayClip());
  const SIZE size = qvtest::ScreenSize();
  const std::string middle = "mousemove " + std::to_string(size.cx / 2) + " " + std::to_string(size.cy / 2);

  ASSERT_NO_FATAL_FAILURE(EnterFullScreen());
  EXPECT_TRUE(qvtest::GrabScreen().Save(Shot("full-screen.png")));
  // A right click over the picture opens the player menu.
  if (const qvtest::ModalQuestion* asked = RightClickMenu(middle)) {
    const auto& menu = *asked;
    EXPECT_EQ(menu.kind, AfxModalMenu);
    ASSERT_FALSE(menu.items.empty());
    EXPECT_EQ(menu.items[0].strText.Left(13), "Now Playing: ");
  }
  EXPECT_TRUE(InFullScreen()) << "the menu's empty choice keeps full screen";
  // A double click leaves full screen.
  ASSERT_EQ(Xdotool(middle + " click --repeat 2 --delay 60 1"), 0);
  ExpectBackFromFullScreen("double click");
  EXPECT_TRUE(SaveFrame("full-screen-left.png"));

  // Escape leaves it too.
  ASSERT_NO_FATAL_FAILURE(EnterFullScreen());
  ASSERT_EQ(Xdotool(middle + " key Escape"), 0);
  ExpectBackFromFullScreen("escape");
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

TEST_F(FrameButtonsScreen, TheCompactLayoutShowsOnlyThePlayerScreenAndTheBar) {
  // The desktop where the frame stands, to tell the cut-away parts from the frame's.
  frame->ShowWindow(SW_HIDE);
  qvtest::Pump(300);
  const qvtest::Picture desk = qvtest::GrabScreen();
  frame->ShowWindow(SW_SHOW);
  ASSERT_NO_FATAL_FAILURE(PlayClip());
  qvtest::ModalAnswers::Answer(DISPLAY_MENU_MINI);
  bar->SendMessage(WM_COMMAND, IDC_CTRL_DISPLAY_MODE, 0);
  ASSERT_TRUE(frame->m_bCompact);
  qvtest::Pump(800);
  const qvtest::Picture shot = qvtest::GrabScreen();
  EXPECT_TRUE(SaveFrame("frame-compact-playing.png"));
  struct Point {
    const char* what;
    int x, y;  // in the frame
    bool frames;  // the frame's own picture there, else the desktop
  } points[] = {
      {"the player screen", 240, 200, true},
      {"the bar", 60, 400, true},
      {"the title band", 200, 10, true},
      {"the radio player button's place", 600, 60, false},
      {"the promotion button's place", 720, 60, false},
      {"the normal player screen's right part", 800, 300, false},
      {"the normal bar's right part", 800, 570, false},
      {"below the compact bar", 200, 440, false},
      {"right of the compact frame", 500, 200, false},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.what);
    const int x = kX + p.x, y = kY + p.y;
    EXPECT_EQ(shot.At(x, y) != desk.At(x, y), p.frames);
  }
  // The exit button stands at its compact place, drawn over the title band.
  EXPECT_NE(shot.At(kX + 463 + 9, kY + 5 + 7), shot.At(kX + 300, kY + 5 + 7));
  EXPECT_TRUE(PictureMoves(screen->m_pWMPViewer, GrabWindow(screen->m_pWMPViewer)));

  // Back to the normal view: the whole frame again.
  qvtest::ModalAnswers::Answer(DISPLAY_MENU_NORMAL);
  bar->SendMessage(WM_COMMAND, IDC_CTRL_DISPLAY_MODE, 0);
  EXPECT_FALSE(frame->m_bCompact);
  qvtest::Pump(800);
  const qvtest::Picture normal = qvtest::GrabScreen();
  EXPECT_NE(normal.At(kX + 800, kY + 570), desk.At(kX + 800, kY + 570));
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

TEST_F(FrameButtonsScreen, RealPlayerFullScreenTakesARightClickAndADoubleClick) {
  if (!HasXdotool()) GTEST_SKIP() << "xdotool is missing";
  bar->PlayStation(kRtspSN);
  ASSERT_TRUE(screen->IsHostCreated(PLAYER_REAL));
  ASSERT_TRUE(qvtest::PumpUntil(
      [&] { return screen->m_pRMViewer->m_bHasPlayed && screen->GetShownKind() == PLAYER_REAL; }, 20000))
      << "the stream's first picture";
  CRMPlayerWrapper& player = screen->m_pRMViewer->m_player;
  screen->SetFullScreen(PLAYER_REAL, TRUE);
  ASSERT_TRUE(qvtest::PumpUntil([&] { return player.GetFullScreen() != FALSE; }, 3000));
  qvtest::Pump(700);
  const SIZE size = qvtest::ScreenSize();
  const std::string middle = "mousemove " + std::to_string(size.cx / 2) + " " + std::to_string(size.cy / 2);

  // A right click opens the menu of the picture.
  if (const qvtest::ModalQuestion* asked = RightClickMenu(middle)) {
    const auto& menu = *asked;
    ASSERT_FALSE(menu.items.empty());
    EXPECT_EQ(menu.items[0].strText, "Now Playing: Loopback RTSP");
  }
  EXPECT_TRUE(player.GetFullScreen());
  // A double click leaves full screen; the stream goes on in the host.
  ASSERT_EQ(Xdotool(middle + " click --repeat 2 --delay 60 1"), 0);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return !player.GetFullScreen(); }, 3000));
  EXPECT_TRUE(screen->IsPlaying(PLAYER_REAL));
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

// Full screen stands above the frame however the frame came to the top before: kept above others
// (Top), or only raised, and each time again after full screen was left once.
TEST_F(FrameButtonsScreen, FullScreenComesAboveARaisedFrameInBothHosts) {
  struct Case {
    const char* what;
    const char* sn;
    int kind;
    const char* shot;
  } cases[] = {{"Windows Media", kClipSN, PLAYER_WMP, "full-screen-over-top-frame.png"},
               {"RealPlayer", kRtspSN, PLAYER_REAL, "full-screen-over-top-frame-real.png"}};
  auto inFullScreen = [&](int kind) {
    return kind == PLAYER_WMP ? InFullScreen() : screen->m_pRMViewer->m_player.GetFullScreen() != FALSE;
  };
  // The title band and the tab row, which the player's picture never covers.
  auto band = [&] { return qvtest::GrabScreen().Copy(kX, kY, 1000, 120); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bar->PlayStation(c.sn);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return screen->GetShownKind() == c.kind; }, 20000)) << "the picture shows";
    qvtest::Pump(500);
    const qvtest::Picture framed = band();
    auto fullScreen = [&](BOOL on) {
      if (on)
        screen->SetFullScreen(c.kind, TRUE);
      else if (c.kind == PLAYER_WMP)
        screen->m_pWMPViewer->m_player.put_fullScreen(FALSE);
      else
        screen->m_pRMViewer->m_player.LeaveFullScreen();
      ASSERT_TRUE(qvtest::PumpUntil([&] { return inFullScreen(c.kind) == (on != FALSE); }, 3000));
      qvtest::Pump(700);
    };
    struct Raise {
      const char* how;
      std::function<void()> raise;
    } raises[] = {
        {"once before", [] {}},
        {"kept on top", [&] { bar->SendMessage(WM_COMMAND, IDC_CTRL_ALWAYS_ON_TOP, 0); }},
        {"no longer on top, raised", [&] {
           bar->SendMessage(WM_COMMAND, IDC_CTRL_ALWAYS_ON_TOP_PRESSED, 0);
           frame->BringWindowToTop();
         }},
    };
    for (const Raise& r : raises) {
      SCOPED_TRACE(r.how);
      r.raise();
      qvtest::Pump(300);
      ASSERT_NO_FATAL_FAILURE(fullScreen(TRUE));
      const qvtest::Picture covered = band();
      EXPECT_GT(framed.CountChanged(covered), 1000 * 120 * 3 / 4) << "the full-screen picture hides the frame";
      if (r.how == raises[1].how) {
        EXPECT_TRUE(qvtest::GrabScreen().Save(Shot(c.shot)));
      }
      ASSERT_NO_FATAL_FAILURE(fullScreen(FALSE));
      EXPECT_LT(framed.CountChanged(band()), 1000 * 120 / 4) << "the frame shows again";
    }
    bar->SendMessage(WM_COMMAND, IDC_CTRL_STOP, 0);
  }
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

TEST_F(FrameButtonsScreen, AfterAStopNoHostWakesTheProgram) {
  struct Case {
    const char* what;
    const char* sn;
    int kind;
  } cases[] = {{"Windows Media", kClipSN, PLAYER_WMP}, {"RealPlayer", kRtspSN, PLAYER_REAL}};
  // The timers of the program before any host exists: the main dialog's and the home page's.
  qvtest::TimerTicksOver(2000);
  const int before = qvtest::TimerTicksOver(2000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bar->PlayStation(c.sn);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return screen->GetShownKind() == c.kind; }, 20000)) << "the picture shows";
    bar->SendMessage(WM_COMMAND, IDC_CTRL_STOP, 0);
    ASSERT_FALSE(screen->IsAnyPlaying());
    // The home page's own work after the stop settles first.
    qvtest::TimerTicksOver(2000);
    const int ticks = qvtest::TimerTicksOver(2000);
    // A host's watch would add 7 to 15 ticks to what the program's timers gave before it played.
    EXPECT_LT(ticks, before + 5) << "timer ticks in 2 s with nothing playing, against " << before
                                 << " before the first play";
  }
}

}  // namespace
