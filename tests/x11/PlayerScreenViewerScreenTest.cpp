// The player screen of the real frame on an X server: its notices with the info page's animated
// picture, the compact layout and a full-screen host, saved as screenshots; and its mixer lines
// on the sound server's null sink, read back with pactl (skipped where that sink is not the
// default one, so a desktop's own sound is never touched).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BuildPaths.h"
#include "helpers/DataRoot.h"
#include "helpers/SoundServer.h"
#include "playback/FlashViewer.h"
#include "playback/PlayTypes.h"
#include "playback/PlayerScreenViewer.h"
#include "playback/RMViewer.h"
#include "resource.h"
#include "shell/InfoPage.h"
#include "shell/MainDialog.h"
#include "shell/TabPagesViewer.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Dialog.h"
#include "ui/Ui.h"

namespace {

using qvtest::Pactl;

const std::string kShots = QV_BINARY_DIR "/screenshots/";

// Matches three exact colours, so a blended or scaled pixel counts as none of them. Accepting any
// of the three lets the probe hit whichever frame of the animation is showing.
bool IsLoadingColour(COLORREF c) {
  return c == RGB(40, 46, 60) || c == RGB(28, 96, 196) || c == RGB(120, 190, 255);
}

class PlayerScreenOnScreen : public qvtest::DataRootTest {};

TEST_F(PlayerScreenOnScreen, NoticesLayoutsAndFullScreenAreDrawn) {
  ASSERT_NE(qvtest::PlatformName(), "offscreen");
  qvtest::ResetUiState();
  const int x0 = 40, y0 = 200;
  CTabPagesViewer frame(nullptr, DISPLAY_MODE_NONE);
  ASSERT_TRUE(frame.Create(IDD_TAB_PAGES, nullptr));
  frame.SetDisplayMode(DISPLAY_MODE_NORMAL);
  // SWP_NOSIZE makes the two zeros ignored, so the frame keeps the size its display mode gave it;
  // only the corner moves to (40, 200), from which the probe point and crops are worked out.
  frame.SetWindowPos(nullptr, x0, y0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  frame.SendMessage(WM_STARTUP_COMPLETE, 0, 0);
  CPlayerScreenViewer* screen = frame.m_pPlayerScreen;
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->m_pInfoPage, nullptr);
  screen->ShowWindow(SW_SHOW);
  std::filesystem::create_directories(kShots);

  // The loading picture sits at (391, 92) of the info page, which sits at (1, 50) of the screen,
  // which sits at (4, 125) of the frame.
  const CPoint picture(x0 + 4 + 1 + 391 + 104, y0 + 125 + 50 + 92 + 6);
  struct Notice {
    const char* title;
    const char* text;
    const char* file;
    bool animated;
  } notices[] = {
      {"Loading: Radio Quovantero", "", "loading-notice.png", true},
      {"Channel Unavailable", "Radio Quovantero", "unavailable-notice.png", false},
  };
  for (const Notice& n : notices) {
    SCOPED_TRACE(n.file);
    screen->ShowLoadingNotice(n.title, n.text);
    // Runs the message loop for half a second so that the notice is painted and its timers have
    // run before the screen is grabbed.
    qvtest::Pump(500);
    qvtest::Picture shot = qvtest::GrabScreen();
    // The probe point works out as x = 40+4+1+391+104 = 540 and y = 200+125+50+92+6 = 473. The
    // second notice must show none of the loading colours there, which proves that the first one's
    // picture is gone.
    EXPECT_EQ(IsLoadingColour(shot.At(picture.x, picture.y)), n.animated);
    EXPECT_EQ(screen->m_pInfoPage->m_loadingPicture.IsAnimating() != FALSE, n.animated);
    EXPECT_TRUE(shot.Copy(x0 - 10, y0 - 10, 1020, 620).Save(kShots + n.file));
  }

  frame.SetDisplayMode(DISPLAY_MODE_COMPACT);
  // Puts the corner back at (40, 200) after the mode change, so the crop from (30, 190) still
  // frames the window with a 10-pixel margin.
  frame.SetWindowPos(nullptr, x0, y0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  qvtest::Pump(500);
  CRect rc;
  screen->GetWindowRect(&rc);
  EXPECT_EQ(rc.Size(), CSize(480, 360));
  EXPECT_TRUE(qvtest::GrabScreen().Copy(x0 - 10, y0 - 10, 1020, 620).Save(kShots + "compact-layout.png"));

  frame.SetDisplayMode(DISPLAY_MODE_NORMAL);
  ASSERT_TRUE(screen->CreateFlashHost());
  screen->ShowPlayer(PLAYER_FLASH);
  screen->ToggleFlashFullScreen(TRUE);
  qvtest::Pump(500);
  CRect full;
  screen->m_pFlashViewer->GetWindowRect(&full);
  const SIZE size = qvtest::ScreenSize();
  // The host has to leave the frame's corner at (40, 200) and cover the screen from its origin, so
  // position and size are both checked.
  EXPECT_EQ(full.left, 0);
  EXPECT_EQ(full.top, 0);
  EXPECT_EQ(full.Width(), size.cx);
  EXPECT_EQ(full.Height(), size.cy);
  EXPECT_TRUE(screen->m_pFlashViewer->IsWindowVisible());
  EXPECT_TRUE(qvtest::GrabScreen().Save(kShots + "full-screen.png"));
  screen->ToggleFlashFullScreen(FALSE);
  frame.DestroyWindow();
}

class CRealOnly : public CPlayerScreenViewer {
 protected:
  // With no frame to return, the player screen runs on its own under a plain dialog, and the test
  // needs no tab pages.
  CTabPagesViewer* GetFrame() const override { return nullptr; }
};

class PlayerScreenMixer : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    if (!qvtest::NullSinkIsDefault()) GTEST_SKIP() << "pactl is missing or the default sink is not the null sink";
    ASSERT_TRUE(holder.Create(IDD_POPUP, nullptr));
  }
  void TearDown() override {
    // GoogleTest calls TearDown after a skip in SetUp too, so this also runs when the holder was
    // never created.
    holder.DestroyWindow();
    std::system("timeout 10 pactl set-sink-mute qv_null 0");
    DataRootTest::TearDown();
  }
  CDialog holder;
};

TEST_F(PlayerScreenMixer, TheStartSetsHalfVolumeAndTheExitPutsBackTheMuteItFound) {
  // All four pairings are tried. The first two end the run in the opposite state to the start, so
  // they tell a restored mute from one merely left alone.
  struct Case {
    bool mutedAtStart;
    bool muteDuringRun;  // the last mute command of the run
  } cases[] = {{false, true}, {true, false}, {false, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("muted at start ") + (c.mutedAtStart ? "yes" : "no") + ", during the run " +
                 (c.muteDuringRun ? "yes" : "no"));
    ASSERT_EQ(std::system(c.mutedAtStart ? "timeout 10 pactl set-sink-mute qv_null 1"
                                         : "timeout 10 pactl set-sink-mute qv_null 0"),
              0);
    // Starts well away from the expected level: 10% of PulseAudio's 65536 is about 6554, so a
    // reading of 32767 must come from creating the screen.
    ASSERT_EQ(std::system("timeout 10 pactl set-sink-volume qv_null 10%"), 0);
    {
      CRealOnly screen;
      ASSERT_TRUE(screen.Create(IDD_PLAYER_SCREEN, &holder));
      EXPECT_NE(Pactl("get-sink-volume qv_null").find("32767"), std::string::npos) << "half of the master volume";
      ASSERT_TRUE(screen.CreateRealHost());
      // Sends the opposite state first, so the second call is a real change whatever the sink's
      // state was.
      screen.SetMute(PLAYER_REAL, !c.muteDuringRun);
      screen.SetMute(PLAYER_REAL, c.muteDuringRun);
      EXPECT_EQ(qvtest::NullSinkMuted(), c.muteDuringRun) << "mute reaches the master line";
      EXPECT_EQ(screen.m_pRMViewer->GetMute(), c.muteDuringRun ? TRUE : FALSE);
      screen.SetVolume(PLAYER_REAL, 50);
      EXPECT_EQ(screen.GetVolume(PLAYER_REAL), 50);
      // The window must be gone before the sink is read again. In the first case the sink is muted
      // here and has to read unmuted afterwards.
      screen.DestroyWindow();
    }
    EXPECT_EQ(qvtest::NullSinkMuted(), c.mutedAtStart) << "the exit puts back the master line's mute";
  }
}

}  // namespace
