// Playback in the real program on an X server, over the bundled channel database: a starter
// station whose address is a local clip plays through the play request and its video moves in
// the Windows Media host; a station whose server refuses the connection ends with the
// "unavailable" notice and status 4 in the database; a listing site's playlist in the [Reference]
// form plays, and one that names a file of this machine fails; and the control bar's mute buttons and
// volume slider reach the sound server's null sink (read back with pactl; skipped where that sink
// is not the default one, so a desktop's own sound is never touched).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BuildPaths.h"
#include "database/ClientDBManager.h"
#include "database/StationRecordset.h"
#include "foundation/AppSettings.h"
#include "foundation/Constants.h"
#include "helpers/DataRoot.h"
#include "x11/ProgramScreen.h"
#include "helpers/FixtureDatabase.h"
#include "helpers/HttpTestServer.h"
#include "helpers/SoundServer.h"
#include "playback/PlayTypes.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "playback/WMPViewer.h"
#include "shell/InfoPage.h"
#include "shell/MainDialog.h"
#include "shell/QuovantaApp.h"
#include "shell/StationListPage.h"
#include "shell/TabPagesViewer.h"
#include "system/SpecialFolders.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/SliderCtrl.h"
#include "ui/Ui.h"

namespace {

using qvtest::Pactl;

constexpr char kClipSN[] = "SSN00000001";  // the first local clip of the bundled database
constexpr char kRefusedSN[] = "SSN77000001";
constexpr char kReferenceSN[] = "SSN77000002";
constexpr char kLocalSN[] = "SSN77000003";
const std::string kReferencePath = "/list.php?id=2&f=a.asx?s=.asx";
const std::string kLocalPath = "/list.php?id=3&f=a.asx?s=.asx";

// A loopback port with nobody listening: bound once by the system's choice, then let go.
int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

class PlaybackScreen : public qvtest::ProgramScreenTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    const int port = FreeLoopbackPort();
    ASSERT_GT(port, 0);
    // Two listing sites' playlists: one in the [Reference] form, one that names a file here.
    server.ServeFile("/clip.ts", QV_BINARY_DIR "/test-media/clip.ts", "video/mp2t");
    server.Serve(kReferencePath, qvtest::HttpResponse::Text("[Reference]\r\nRef1=" + server.Url("/clip.ts") + "\r\n",
                                                            "video/x-ms-asf"));
    server.Serve(kLocalPath, qvtest::HttpResponse::Text("<asx><entry><ref href=\"file://" QV_BINARY_DIR
                                                        "/test-media/clip.ts\"/></entry></asx>", "video/x-ms-asf"));
    auto station = [](const char* sn, const char* name, const std::string& url) {
      return "INSERT INTO Station VALUES ('" + std::string(sn) + "', 'CSN0000', 0, 'ST3', 'PT2', 1, 99, '" + name +
             "', '', '" + url + "', '', '', 500, 1, '', 0, 0, '', '', 0, 0)";
    };
    ASSERT_NO_FATAL_FAILURE(StartProgram(
        {station(kRefusedSN, "Refused Live", "http://127.0.0.1:" + std::to_string(port) + "/live.wmv"),
         station(kReferenceSN, "Listed Reference", server.Url(kReferencePath)),
         station(kLocalSN, "Listed Local", server.Url(kLocalPath))}));
    bar = frame->GetControlBar();
    screen = frame->m_pPlayerScreen;
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(screen, nullptr);
    qvtest::Pump(300);
  }

  // The station's status as the database holds it now.
  long StationStatus(const char* sn) {
    CDaoRecordset* set = main->m_pDBManager->OpenRecordset(
        DBT_STATION, CString("select * from station where stationsn='") + sn + "'");
    if (!set) return -1;
    auto* station = static_cast<CStationRecordset*>(set);
    long status = station->IsEOF() ? -1 : station->GetQualityRank();
    station->Close();
    delete station;
    return status;
  }

  // The Windows Media host's window as it is on the screen.
  qvtest::Picture GrabHost() { return GrabWindow(screen->m_pWMPViewer); }

  bool WaitForPicture() {
    return qvtest::PumpUntil(
        [&] { return screen->m_pWMPViewer && screen->m_pWMPViewer->m_bPictureShown; }, 20000);
  }

  qvtest::HttpTestServer server;
  CPlayerControlViewer* bar = nullptr;
  CPlayerScreenViewer* screen = nullptr;
};

TEST_F(PlaybackScreen, AStarterClipPlaysAndItsVideoMovesInTheHost) {
  bar->PlayStation(kClipSN);
  ASSERT_TRUE(screen->IsHostCreated(PLAYER_WMP));
  EXPECT_EQ(bar->m_nPlayerKind, PLAYER_WMP);
  EXPECT_EQ(bar->m_strLastSN, kClipSN);
  ASSERT_TRUE(WaitForPicture()) << "the clip's first picture";
  EXPECT_EQ(screen->GetShownKind(), PLAYER_WMP);
  ASSERT_TRUE(screen->m_pWMPViewer->IsWindowVisible());

  // Two pictures of the host's area some frames apart differ: the video moves.
  qvtest::Picture first = GrabHost();
  ASSERT_GT(first.Width(), 0);
  EXPECT_TRUE(PictureMoves(screen->m_pWMPViewer, first));
  EXPECT_TRUE(SaveFrame("player-playing.png"));

  bar->SendMessage(WM_COMMAND, IDC_CTRL_STOP, 0);
  EXPECT_FALSE(screen->IsPlaying(PLAYER_WMP));
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

TEST_F(PlaybackScreen, AListingSitesPlaylistPlaysInAnyFormAndNeverAFileOfThisMachine) {
  bar->PlayStation(kReferenceSN);
  ASSERT_TRUE(WaitForPicture()) << "the [Reference] playlist's clip";
  EXPECT_TRUE(PictureMoves(screen->m_pWMPViewer, GrabHost()));
  EXPECT_TRUE(SaveFrame("player-listing-reference.png"));
  bar->SendMessage(WM_COMMAND, IDC_CTRL_STOP, 0);

  // The station's genre is on the station page, so that its status is written.
  CStationListPage* page = frame->GetStationPage();
  ASSERT_NE(page, nullptr);
  frame->SelectTab(IDC_TAB_STATION);
  page->SelectGenre("0");
  ASSERT_EQ(StationStatus(kLocalSN), 1);
  bar->PlayStation(kLocalSN);
  ASSERT_TRUE(qvtest::PumpUntil([&] { return StationStatus(kLocalSN) == 4; }, 20000))
      << "a playlist from the network naming a file here fails";
  ASSERT_TRUE(qvtest::PumpUntil([&] { return screen->m_pInfoPage->m_strTitle == "Channel Unavailable"; }, 5000));
  EXPECT_EQ(screen->m_pInfoPage->m_strUnavailable, "Listed Local");
  EXPECT_FALSE(screen->m_pWMPViewer->m_bPictureShown);
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

TEST_F(PlaybackScreen, ARefusedStationEndsWithTheUnavailableNoticeAndStatusFour) {
  // The station's genre is on the station page, as when it is double-clicked there.
  CStationListPage* page = frame->GetStationPage();
  ASSERT_NE(page, nullptr);
  frame->SelectTab(IDC_TAB_STATION);
  page->SelectGenre("0");
  ASSERT_EQ(StationStatus(kRefusedSN), 1);

  bar->PlayStation(kRefusedSN);
  ASSERT_TRUE(screen->IsHostCreated(PLAYER_WMP));
  ASSERT_TRUE(qvtest::PumpUntil([&] { return StationStatus(kRefusedSN) == 4; }, 20000))
      << "the failed stream's status reaches the database";
  ASSERT_TRUE(qvtest::PumpUntil(
      [&] {
        return screen->GetShownKind() == PLAYER_LOADING &&
               screen->m_pInfoPage->m_strTitle == "Channel Unavailable";
      },
      5000));
  EXPECT_EQ(screen->m_pInfoPage->m_strUnavailable, "Refused Live");
  qvtest::Pump(300);
  EXPECT_TRUE(
      SaveFrame("unavailable-notice-real.png"));
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

TEST_F(PlaybackScreen, MuteButtonsAndTheVolumeSliderReachTheNullSink) {
  if (!qvtest::NullSinkIsDefault()) GTEST_SKIP() << "the default sink is not the null sink";
  ASSERT_EQ(std::system("timeout 10 pactl set-sink-mute qv_null 0"), 0);

  // Muted and the slider moved before any host exists: nothing plays, so nothing reaches the
  // mixer yet; the start applies both.
  bar->SendMessage(WM_COMMAND, IDC_CTRL_MUTE, 0);
  bar->m_sliderVolume.SetPos(30);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return bar->GetShownVolume() == 30; }, 2000));
  EXPECT_TRUE(bar->IsMuted());
  EXPECT_FALSE(qvtest::NullSinkMuted());
  bar->PlayStation(kClipSN);
  ASSERT_TRUE(screen->IsHostCreated(PLAYER_WMP));
  EXPECT_TRUE(qvtest::NullSinkMuted()) << "the start applies the bar's mute";
  EXPECT_EQ(screen->GetVolume(PLAYER_WMP), 30) << "the start applies the slider's volume";

  struct Step {
    UINT command;
    bool muted;
  } steps[] = {{IDC_CTRL_UNMUTE, false}, {IDC_CTRL_MUTE, true}, {IDC_CTRL_UNMUTE, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.command);
    bar->SendMessage(WM_COMMAND, s.command, 0);
    EXPECT_EQ(qvtest::NullSinkMuted(), s.muted);
    EXPECT_EQ(screen->m_pWMPViewer->GetMute() != FALSE, s.muted);
  }

  // The slider, polled by the bar, sets the host's volume; the sound server has no wave-out
  // line, so the master line keeps the half volume of the start.
  for (int position : {20, 85, 50}) {
    SCOPED_TRACE(position);
    bar->m_sliderVolume.SetPos(position);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return screen->GetVolume(PLAYER_WMP) == position; }, 2000));
    EXPECT_EQ(bar->m_nShownVolume, position);
  }
  EXPECT_NE(Pactl("get-sink-volume qv_null").find("32767"), std::string::npos);

  // The clip's sound reaches the null sink as a stream of its own.
  ASSERT_TRUE(WaitForPicture());
  EXPECT_TRUE(qvtest::PumpUntil([] { return !Pactl("list sink-inputs short").empty(); }, 5000));

  // Dragging the slider while muted unmutes the sink.
  bar->SendMessage(WM_COMMAND, IDC_CTRL_MUTE, 0);
  ASSERT_TRUE(qvtest::NullSinkMuted());
  bar->m_sliderVolume.SetPos(40);
  bar->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 40), (LPARAM)bar->m_sliderVolume.GetSafeHwnd());
  EXPECT_FALSE(bar->IsMuted());
  EXPECT_FALSE(qvtest::NullSinkMuted());
  EXPECT_EQ(screen->GetVolume(PLAYER_WMP), 40);

  bar->SendMessage(WM_COMMAND, IDC_CTRL_STOP, 0);
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

}  // namespace
