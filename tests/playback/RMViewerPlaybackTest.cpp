// The RealPlayer host over the real control: an RTSP stream served on 127.0.0.1 plays through
// its states and stops, a stream that plays to its end stops without a report and one that breaks
// off is reported, failures found inside the play call and servers that never answer are
// reported once, RAM playlists
// and a listing site's stream page play their addresses, failing addresses are reported once,
// and a clip of sound alone is started again three times before it is shown.
#include <gtest/gtest.h>

#include <errno.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "helpers/DataRoot.h"
#include "helpers/HttpTestServer.h"
#include "helpers/RtspTestServer.h"
#include "playback/RMViewer.h"
#include "playback/RMViewerFixture.h"
#include "playback/TempPlaylist.h"
#include "system/StdioFile.h"
#include "testing/MediaTesting.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Cursor.h"
#include "ui/Menu.h"

namespace {

constexpr int kPlayTimeoutMs = 20000;

// The host over the real control, with the states the control reported to it.
class CPlayingRMViewer : public qvtest::CRecordingRMViewer {
 public:
  std::vector<long> states;

 protected:
  void OnStateSeen(long n) {
    states.push_back(n);
    OnStateChange(n);
  }
  DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CPlayingRMViewer, qvtest::CRecordingRMViewer)
  ON_EVENT(CPlayingRMViewer, IDC_RM_PLAYER, DISPID_RMEVENT_STATECHANGE, OnStateSeen, VTS_I4)
END_EVENTSINK_MAP()

// Whether the states hold the wanted ones in this order (others may come between).
bool InOrder(const std::vector<long>& states, const std::vector<long>& wanted) {
  size_t i = 0;
  for (long s : states)
    if (i < wanted.size() && s == wanted[i]) ++i;
  return i == wanted.size();
}

int Count(const std::vector<std::string>& log, const std::string& entry) {
  int n = 0;
  for (const std::string& e : log) n += e == entry;
  return n;
}

class RMViewerPlayback : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 991, 429, nullptr, nullptr));
    host.real = true;
    ASSERT_TRUE(host.Create(IDD_RM_VIEWER, &parent));
    host.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    if (host.GetSafeHwnd()) host.DestroyWindow();
    if (parent.GetSafeHwnd()) parent.DestroyWindow();
    server.Stop();
    qvtest::ModalAnswers::Reset();
    qvtest::ResetUiState();
    DataRootTest::TearDown();
  }
  STATIONPLAYREC At(const std::string& url, int local = 0) {
    STATIONPLAYREC rec = qvtest::Station();
    rec.strURL = url.c_str();
    rec.nLocal = local;
    return rec;
  }
  bool Logged(const std::string& entry, int timeoutMs = kPlayTimeoutMs) {
    return qvtest::PumpUntil([&] { return Count(host.log, entry) > 0; }, timeoutMs);
  }
  CRect HostRect() {
    CRect r;
    host.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
  }
  // The items of the menu the last question showed, separators as "-".
  static std::string MenuItems() {
    std::string items;
    if (qvtest::ModalAnswers::Asked().empty()) return items;
    for (const AFX_MODAL_MENU_ITEM& item : qvtest::ModalAnswers::Asked().back().items) {
      if (!items.empty()) items += "|";
      items += (item.nFlags & MF_SEPARATOR) ? "-" : item.strText.GetString();
    }
    return items;
  }

  qvtest::HttpTestServer server;
  CWnd parent;
  CPlayingRMViewer host;
};

TEST_F(RMViewerPlayback, AnRtspStreamPlaysInOrderIsFittedAndStops) {
  qvtest::RtspTestServer rtsp;
  ASSERT_GT(rtsp.Port(), 0) << "the RTSP test server did not start";
  // Before any play the wrapper's menu names no station.
  qvtest::ModalAnswers::Answer(0);
  qvtest::MousePress(&host.m_player, 100, 100, true);
  EXPECT_EQ(MenuItems(), "Now Playing: |-|Stop|-|Always on Top|-|Add  To Favorites|-|View / Modify details of ");

  host.PlayStation(At(rtsp.Url()));
  ASSERT_TRUE(Logged("show 2")) << host.Log();
  EXPECT_TRUE(InOrder(host.states, {1, 2, 3})) << ::testing::PrintToString(host.states);
  EXPECT_EQ(Count(host.log, "status SN1 1"), 1);
  EXPECT_TRUE(host.m_bHasPlayed);
  // 640 x 360 in the 991 x 429 area: the full height, bars at the sides.
  EXPECT_EQ(HostRect(), CRect(114, 0, 114 + 762, 429));

  // Over a playing picture the wrapper's menu offers full screen; its Add item names the station.
  qvtest::ModalAnswers::Answer(0);
  qvtest::MousePress(&host.m_player, 100, 100, true);
  EXPECT_EQ(MenuItems(), "Now Playing: Chan|-|Stop|Play in Full Screen|-|Always on Top|-|Add Chan To Favorites|-|"
                         "View / Modify details of Chan");
  EXPECT_FALSE(host.m_player.m_bMenuOpen);

  host.StopPlaying();
  EXPECT_EQ(host.states.back(), 0);
  EXPECT_EQ(host.log.back(), "show -1");
  EXPECT_FALSE(host.m_bPlaying);
  EXPECT_EQ(Count(host.log, "report SN1 Chan"), 0);
}

// Four seconds of picture and sound, with its index first so that it plays as it arrives.
std::string MakeClip(const std::string& path) {
  std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=320x180:rate=25 -f lavfi "
                    "-i sine=frequency=440:sample_rate=44100 -t 4 -c:v libx264 -preset veryfast -pix_fmt yuv420p "
                    "-c:a aac -movflags +faststart -shortest '" + path + "'";
  return std::system(cmd.c_str()) == 0 ? qvtest::ReadFile(path) : std::string();
}

TEST_F(RMViewerPlayback, AStreamThatPlaysToItsEndStopsWithoutAReport) {
  const std::string clip = MakeClip(Root() + "/clip.mp4");
  ASSERT_FALSE(clip.empty());
  server.Serve("/clip.mp4", qvtest::HttpResponse::Text(clip, "video/mp4"));
  host.PlayStation(At(server.Url("/clip.mp4")));
  ASSERT_TRUE(Logged("show 2")) << host.Log();
  // The stream ends: the stopped watch ends the play 3 clock seconds on.
  ASSERT_TRUE(qvtest::PumpUntil([&] { return host.m_bStoppedWatch; }, kPlayTimeoutMs)) << host.Log();
  host.now += 3;
  ASSERT_TRUE(Logged("show -1")) << host.Log();
  EXPECT_EQ(Count(host.log, "report SN1 Chan"), 0);
  EXPECT_EQ(Count(host.log, "status SN1 4"), 0);
}

// A stream that breaks off while it plays (its server goes, or cuts it short) is a failure.
TEST_F(RMViewerPlayback, AStreamThatBreaksOffWhilePlayingIsReportedNotEnded) {
  const std::string clip = MakeClip(Root() + "/clip.mp4");
  ASSERT_FALSE(clip.empty());
  qvtest::HttpResponse cut = qvtest::HttpResponse::Text(clip, "video/mp4");
  // Paced so that it plays while it arrives, then cut off halfway.
  cut.bodyChunkSize = 8 * 1024;
  cut.bodyChunkDelayMs = 50;
  cut.truncateAfter = clip.size() / 2;
  server.Serve("/cut.mp4", cut);
  auto rtsp = std::make_unique<qvtest::RtspTestServer>();
  ASSERT_GT(rtsp->Port(), 0) << "the RTSP test server did not start";
  for (const char* name : {"a live stream whose server goes", "a clip cut short"}) {
    SCOPED_TRACE(name);
    host.log.clear();
    host.PlayStation(At(rtsp ? rtsp->Url() : server.Url("/cut.mp4")));
    ASSERT_TRUE(Logged("show 2")) << host.Log();
    if (rtsp) {
      qvtest::Pump(2000);
      rtsp.reset();
    }
    ASSERT_TRUE(Logged("report SN1 Chan")) << host.Log();
    EXPECT_EQ(Count(host.log, "status SN1 4"), 1);
    EXPECT_EQ(Count(host.log, "show -1"), 0);
    EXPECT_FALSE(host.m_bPlaying);
  }
}

// Failures the control finds inside the play call itself, before the host has marked itself
// playing: each still ends in the failure routine once, with the notice left on the screen.
TEST_F(RMViewerPlayback, AFailureFoundInsideThePlayCallReachesTheFailureRoutineOnce) {
  const std::string empty = Root() + "/empty.ram";
  qvtest::WriteFile(empty, "# nothing here\n");
  qvtest::RtspTestServer rtsp;
  ASSERT_GT(rtsp.Port(), 0) << "the RTSP test server did not start";
  struct Case {
    const char* name;
    std::string url;
    int local;
    bool engineMissing;
  };
  const Case cases[] = {
      // First: the control keeps the engine it made once.
      {"no engine", rtsp.Url(), 0, true},
      {"an address the control refuses", "gopher://127.0.0.1/clip", 0, false},
      {"a local RAM playlist without an entry", empty, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.log.clear();
    qvtest::SetMediaEngineMissing(c.engineMissing);
    host.PlayStation(At(c.url, c.local));
    ASSERT_TRUE(Logged("report SN1 Chan")) << host.Log();
    qvtest::Pump(300);
    qvtest::SetMediaEngineMissing(false);
    EXPECT_EQ(Count(host.log, "report SN1 Chan"), 1);
    EXPECT_EQ(Count(host.log, "status SN1 4"), 1);
    EXPECT_EQ(Count(host.log, "show -1"), 0);
    EXPECT_FALSE(host.m_bPlaying);
    // The same station can be asked for again at once.
    host.log.clear();
    host.PlayStation(At(rtsp.Url()));
    EXPECT_TRUE(Logged("show 2")) << host.Log();
    host.StopPlaying();
  }
}

// A server that takes the connection and then says nothing: the play fails in good time.
TEST_F(RMViewerPlayback, AServerThatNeverAnswersFailsThePlayWithinHalfAMinute) {
  qvtest::ExpectSilentServersFail(host, "/live.rm", [&](const std::string& url) { host.PlayStation(At(url)); });
}

struct PlaylistCase {
  const char* name;
  std::string url;
  int local;
};

TEST_F(RMViewerPlayback, RamPlaylistsPlayTheirFirstEntryThatWorks) {
  qvtest::RtspTestServer rtsp;
  ASSERT_GT(rtsp.Port(), 0) << "the RTSP test server did not start";
  const std::string dead = "http://127.0.0.1:" + std::to_string(qvtest::RefusedPort()) + "/dead.rm";
  server.Serve("/live.ram",
               qvtest::HttpResponse::Text("# the station\r\n\r\n" + dead + "\r\n" + rtsp.Url() + "\r\n", "audio/x-pn-realaudio"));
  const std::string local = Root() + "/udp.ram";
  qvtest::WriteFile(local, "rtspu://127.0.0.1:" + std::to_string(rtsp.Port()) + "/live\n");
  const PlaylistCase cases[] = {
      {"over HTTP, a dead first entry skipped", server.Url("/live.ram"), 0},
      {"a local file naming rtsp over UDP", local, 1},
  };
  for (const PlaylistCase& c : cases) {
    SCOPED_TRACE(c.name);
    host.log.clear();
    host.states.clear();
    host.PlayStation(At(c.url, c.local));
    ASSERT_TRUE(Logged("show 2")) << host.Log();
    EXPECT_EQ(Count(host.log, "report SN1 Chan"), 0);
    EXPECT_EQ(host.m_player.GetErrorIndicator(), 0);
    host.StopPlaying();
  }
}

TEST_F(RMViewerPlayback, ThePlaylistTheHostWritesIsReadUnderTheNetworksRuleWhereverItLies) {
  // The host's own file, whatever it holds, names nothing of this machine to the control.
  const std::string mine = Root() + "/mine.mp4";
  ASSERT_FALSE(MakeClip(mine).empty());
  const CString path = CRMViewer::GetTempPlaylistPath();
  CStdioFile* file = nullptr;
  ASSERT_TRUE(tempplaylist::Write(&file, path, CString((mine + "\nfile://" + mine + "\n").c_str())));
  host.log.clear();
  host.PlayStation(At(path.GetString(), 1));
  ASSERT_TRUE(Logged("report SN1 Chan")) << host.Log();
  EXPECT_EQ(Count(host.log, "show 2"), 0) << "the clip of this machine played";
  host.StopPlaying();
  std::filesystem::remove(path.GetString());
}

TEST_F(RMViewerPlayback, AStreamPageTheServerHoldsLeavesTheUserInterfaceFreeAndAStopDropsIt) {
  const std::string page = "/listing.quovantero.example/tv_stream";
  qvtest::HttpResponse held = qvtest::HttpResponse::Text("rtsp://127.0.0.1:1/a.rm\r\n");
  held.hold = true;
  server.Serve(page, held);
  host.PlayStation(At(server.Url(page)));
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(5)));
  EXPECT_FALSE(host.m_bPlaying) << "PlayStation returned while the server holds the page";
  host.StopPlaying();
  server.Release();
  qvtest::PumpUntil([] { return false; }, 300);
  EXPECT_FALSE(host.m_bPlaying) << "a stopped play never starts";
  EXPECT_TRUE(host.m_station.strURL.IsEmpty());
}

TEST_F(RMViewerPlayback, AListingSitesStreamPageBecomesTheTemporaryPlaylist) {
  qvtest::RtspTestServer rtsp;
  ASSERT_GT(rtsp.Port(), 0) << "the RTSP test server did not start";
  const std::string dead = "http://127.0.0.1:" + std::to_string(qvtest::RefusedPort()) + "/x.rm";
  const std::string page = "/listing.quovantero.example/tv_stream";
  server.Serve(page, qvtest::HttpResponse::Text("  Now showing:\r\n " + rtsp.Url() + " http://127.0.0.1/logo.GIF " +
                                                 dead + "  \r\n"));
  host.PlayStation(At(server.Url(page)));
  // The page comes on a worker; the play goes on when it is there.
  ASSERT_TRUE(qvtest::PumpUntil([&] { return host.m_station.nLocal == 1; }, 10000));
  CString path = CRMViewer::GetTempPlaylistPath();
  EXPECT_EQ(host.m_station.strURL, tempplaylist::AddressOf(path));
  EXPECT_EQ(host.m_station.nLocal, 1);
  CString native = path;
  native.Replace("\\\\", "\\");
  EXPECT_EQ(qvtest::ReadFile(native.GetString()), rtsp.Url() + "\n" + dead + "\n");
  ASSERT_TRUE(Logged("show 2")) << host.Log();
  EXPECT_EQ(Count(host.log, "report SN1 Chan"), 0);
}

// Stream pages whose text a line reader has taken in, as the listing fetch does: what plays is
// what the network named, never a file of this machine, and a page left with nothing fails.
TEST_F(RMViewerPlayback, AStreamPageNamesNoLocalFileAndMayComeWithAByteOrderMark) {
  const std::string local = Root() + "/local.ts";
  qvtest::WriteFile(local, qvtest::ReadFile(QV_BINARY_DIR "/test-media/clip.ts"));
  server.ServeFile("/net.ts", QV_BINARY_DIR "/test-media/clip.ts", "video/mp2t");
  const std::string net = server.Url("/net.ts");
  std::string utf16 = "\xFF\xFE";
  for (char c : "  " + net + "\r\n") utf16 += std::string(1, c) + '\0';
  const struct {
    const char* name;
    std::string page;
    std::string playlist;  // "" when the play must fail
  } cases[] = {
      {"a local file before a stream", "file://" + local + " " + net, net + "\n"},
      {"a UTF-8 mark", "\xEF\xBB\xBF" + net, net},
      {"a UTF-16 mark", utf16, net},
      {"only a local file", "file://" + local, ""},
      {"only a path", local, ""},
  };
  const std::string page = "/listing.quovantero.example/tv_stream";
  CString path = CRMViewer::GetTempPlaylistPath();
  path.Replace("\\\\", "\\");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.Serve(page, qvtest::HttpResponse::Text(c.page));
    host.log.clear();
    host.PlayStation(At(server.Url(page)));
    if (c.playlist.empty()) {
      ASSERT_TRUE(Logged("report SN1 Chan", 10000)) << host.Log();
      EXPECT_EQ(Count(host.log, "show 2"), 0) << "a local file played";
      EXPECT_EQ(qvtest::ReadFile(path.GetString()), "");
    } else {
      ASSERT_TRUE(Logged("show 2")) << host.Log();
      EXPECT_EQ(qvtest::ReadFile(path.GetString()), c.playlist);
      EXPECT_EQ(Count(host.log, "report SN1 Chan"), 0);
    }
    host.StopPlaying();
  }
  for (const qvtest::HttpRequest& r : server.Requests())
    EXPECT_EQ(r.Header("User-Agent"), program_invocation_short_name) << r.target;
}

struct FailureCase {
  const char* name;
  std::string url;
  int local;
};

TEST_F(RMViewerPlayback, AFailingStationIsMarkedAndReportedOnceAndItsNoticeStays) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(qvtest::RefusedPort()) + "/clip.rm";
  server.Serve("/nothing.ram", qvtest::HttpResponse::Text("# no address here\r\nnot an address\r\n"));
  server.Serve("/listing.quovantero.example/tv_stream",
               qvtest::HttpResponse::Text("http://127.0.0.1/a.gif http://127.0.0.1/b.jpg"));
  const FailureCase cases[] = {
      {"refused port", refused, 0},
      {"not found", server.Url("/missing.rm"), 0},
      {"a RAM playlist without an address", server.Url("/nothing.ram"), 0},
      {"a stream page with nothing usable", server.Url("/listing.quovantero.example/tv_stream"), 0},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    host.log.clear();
    host.PlayStation(At(c.url, c.local));
    ASSERT_TRUE(Logged("report SN1 Chan")) << host.Log();
    // Whatever the control still says of this play changes nothing.
    qvtest::Pump(300);
    EXPECT_EQ(Count(host.log, "report SN1 Chan"), 1);
    EXPECT_EQ(Count(host.log, "status SN1 4"), 1);
    EXPECT_EQ(Count(host.log, "show -1"), 0);
    EXPECT_FALSE(host.m_bPlaying);
    EXPECT_EQ(host.m_station.nStatus, 4);
  }
}

TEST_F(RMViewerPlayback, SoundAloneIsStartedAgainThreeTimesThenShownAtTheFullArea) {
  const std::string clip = Root() + "/sound.ts";
  std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=44100 -t 20 "
                    "-c:a mp2 '" + clip + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  host.PlayStation(At(clip, 1));
  ASSERT_TRUE(Logged("show 2")) << host.Log();
  EXPECT_TRUE(InOrder(host.states, {1, 3, 0, 1, 3, 0, 1, 3, 0, 1, 3})) << ::testing::PrintToString(host.states);
  EXPECT_EQ(Count(host.log, "show 2"), 1);
  EXPECT_EQ(host.m_nRestartCount, 0);
  EXPECT_EQ(HostRect(), CRect(0, 0, 991, 429));
  EXPECT_EQ(Count(host.log, "report SN1 Chan"), 0);
}

}  // namespace
