// A Flash station in the real program on an X server: the play request makes the Flash host,
// whose control plays the build's test movie served from 127.0.0.1 with the bundled Flash
// player, and the movie moves on the screen, also through full screen and back; Stop brings the
// home page back.
#include <gtest/gtest.h>

#include <string>

#include "BuildPaths.h"
#include "database/ClientDBManager.h"
#include "database/StationRecordset.h"
#include "helpers/HttpTestServer.h"
#include "playback/FlashViewer.h"
#include "playback/PlayTypes.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "shell/MainDialog.h"
#include "shell/StationListPage.h"
#include "shell/TabPagesViewer.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "x11/ProgramScreen.h"

namespace {

constexpr char kFlashSN[] = "SSN77000003";

class FlashScreen : public qvtest::ProgramScreenTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    server.ServeFile("/square.swf", QV_BINARY_DIR "/test-media/flash/square.swf", "application/x-shockwave-flash");
    ASSERT_NO_FATAL_FAILURE(StartProgram({"INSERT INTO Station VALUES ('" + std::string(kFlashSN) +
                                          "', 'CSN0000', 0, 'ST3', 'PT3', 1, 99, 'Square Flash', '', '" +
                                          server.Url("/square.swf") + "', '', '', 500, 1, '', 0, 0, '', '', 0, 0)"}));
    bar = frame->GetControlBar();
    screen = frame->m_pPlayerScreen;
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(screen, nullptr);
    qvtest::Pump(300);
  }

  long StationStatus() {
    CDaoRecordset* set = main->m_pDBManager->OpenRecordset(
        DBT_STATION, CString("select * from station where stationsn='") + kFlashSN + "'");
    if (!set) return -1;
    auto* station = static_cast<CStationRecordset*>(set);
    long status = station->IsEOF() ? -1 : station->GetQualityRank();
    station->Close();
    delete station;
    return status;
  }

  CRect HostRect() {
    CRect rc;
    screen->m_pFlashViewer->GetWindowRect(&rc);
    return rc;
  }
  qvtest::Picture GrabHost() { return GrabWindow(screen->m_pFlashViewer); }

  qvtest::HttpTestServer server;
  CPlayerControlViewer* bar = nullptr;
  CPlayerScreenViewer* screen = nullptr;
};

TEST_F(FlashScreen, AFlashStationPlaysAndItsMovieMovesOnTheScreen) {
  // The station's genre is on the station page, as when it is double-clicked there.
  CStationListPage* page = frame->GetStationPage();
  ASSERT_NE(page, nullptr);
  frame->SelectTab(IDC_TAB_STATION);
  page->SelectGenre("0");

  bar->PlayStation(kFlashSN);
  ASSERT_TRUE(screen->IsHostCreated(PLAYER_FLASH));
  CFlashViewer* host = screen->m_pFlashViewer;
  // The test movie lasts two seconds; looping, it still moves whenever the screen is read.
  host->m_movie.SetLoop(TRUE);
  EXPECT_EQ(bar->m_nPlayerKind, PLAYER_FLASH);
  ASSERT_TRUE(qvtest::PumpUntil([&] { return host->TotalFrames() == 24 && host->IsPlaying(); }, 20000))
      << "ready state " << host->m_movie.GetReadyState();
  EXPECT_EQ(screen->GetShownKind(), PLAYER_FLASH);
  EXPECT_TRUE(host->IsWindowVisible());
  EXPECT_TRUE(qvtest::PumpUntil([&] { return StationStatus() == 1; }, 3000)) << "a playing movie is live";

  qvtest::Picture first = GrabHost();
  ASSERT_GT(first.Width(), 0);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return first.CountChanged(GrabHost()) > 200; }, 3000)) << "the movie moves";
  EXPECT_TRUE(SaveFrame("flash-playing.png"));

  bar->SendMessage(WM_COMMAND, IDC_CTRL_STOP, 0);
  EXPECT_FALSE(screen->IsPlaying(PLAYER_FLASH));
  EXPECT_EQ(screen->GetShownKind(), PLAYER_HOME);
  EXPECT_EQ(host->m_nDeadTicks, 0);
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

// The Flash host's own full screen, in and out, leaves the movie alone: it is not fetched again,
// its frames go on and it moves on the whole screen and back in the frame.
TEST_F(FlashScreen, FullScreenAndBackLeaveTheMoviePlaying) {
  if (!qvtest::HasXdotool()) GTEST_SKIP() << "xdotool is missing";
  bar->PlayStation(kFlashSN);
  ASSERT_TRUE(screen->IsHostCreated(PLAYER_FLASH));
  CFlashViewer* host = screen->m_pFlashViewer;
  host->m_movie.SetLoop(TRUE);
  ASSERT_TRUE(qvtest::PumpUntil([&] { return host->TotalFrames() == 24 && host->IsPlaying(); }, 20000));
  ASSERT_TRUE(qvtest::PictureKeepsMoving(HostRect()));
  const size_t requests = server.RequestCount();
  const SIZE size = qvtest::ScreenSize();
  const CRect whole(0, 0, size.cx, size.cy);

  screen->ToggleFlashFullScreen(TRUE);
  ASSERT_TRUE(host->m_bFullScreen);
  EXPECT_TRUE(qvtest::PictureKeepsMoving(whole)) << "the movie moves over the whole screen";
  EXPECT_TRUE(host->IsPlaying());
  // Escape, as the user leaves it.
  EXPECT_EQ(qvtest::Xdotool("mousemove " + std::to_string(size.cx / 2) + " " + std::to_string(size.cy / 2) +
                            " key Escape"),
            0);
  ASSERT_TRUE(qvtest::PumpUntil([&] { return !host->m_bFullScreen; }, 3000)) << "Escape leaves full screen";
  EXPECT_TRUE(qvtest::PictureKeepsMoving(HostRect())) << "the movie moves in the frame again";
  EXPECT_TRUE(host->IsPlaying());
  EXPECT_EQ(server.RequestCount(), requests) << "the movie is not fetched again";
  bar->SendMessage(WM_COMMAND, IDC_CTRL_STOP, 0);
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

}  // namespace
