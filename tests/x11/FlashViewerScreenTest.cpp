// The Flash host playing the build's test movie for real, through the Flash control's web engine
// and bridge movie, served from 127.0.0.1: the movie moves on the screen, its frames read back,
// Loop and GotoFrame reach the movie, a Play given while a movie loads leaves a stop on its first
// frame alone, a movie that cannot be loaded fails the play after 60 dead ticks, and Esc and the
// right button in and out of full screen; hostile movies run no script of the page, reach no
// network, and never break the movie after them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "helpers/DataRoot.h"
#include "helpers/HttpTestServer.h"
#include "helpers/LoopbackListener.h"
#include "playback/FlashViewer.h"
#include "playback/PlayTypes.h"
#include "resource.h"
#include "testing/FlashTesting.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Dialog.h"
#include "ui/Ui.h"

namespace {

const std::string kMovies = QV_BINARY_DIR "/test-media/flash/";

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A hostile movie of the build with the port its addresses name.
std::string HostileMovie(const std::string& kind, int port) {
  std::string bytes = FileBytes(kMovies + "hostile-" + kind + ".swf");
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05d", port);
  for (size_t at = bytes.find("00000"); at != std::string::npos; at = bytes.find("00000", at + 5))
    bytes.replace(at, 5, digits);
  return bytes;
}

// A host whose reach into the rest of the program is recorded.
class CTestFlash : public CFlashViewer {
 public:
  using CFlashViewer::CFlashViewer;
  std::vector<std::string> calls;
  int shownKind = PLAYER_HOME;

  void ShowPlayer(int nKind) override {
    shownKind = nKind;
    calls.push_back("show " + std::to_string(nKind));
  }
  void ToggleFlashFullScreen(BOOL bOn) override { calls.push_back(bOn ? "full on" : "full off"); }
  int GetShownKind() override { return shownKind; }
  void ShowBarPlaying() override {}
  void ResetTransportButtons() override { calls.push_back("reset bar"); }
  int UpdateStationStatus(CString strSN, int nStatus) override {
    calls.push_back("status " + std::string(strSN) + " " + std::to_string(nStatus));
    return 1;
  }
  int ReportChannelUnavailable(CString strSN, CString strName) override {
    calls.push_back("report " + std::string(strSN));
    return 1;
  }
  CString GetAppFolder() override { return QV_BINARY_DIR "/"; }
  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
};

// The host's parent, which keeps Escape to itself as the player screen does.
class CHolder : public CDialog {
 public:
  CHolder() : CDialog(IDD_POPUP) {}

 protected:
  void OnCancel() override {}
};

class FlashViewerOnScreen : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    ASSERT_NE(qvtest::PlatformName(), "offscreen");
    qvtest::ResetUiState();
    server.ServeFile("/square.swf", kMovies + "square.swf", "application/x-shockwave-flash");
    server.ServeFile("/broken.swf", kMovies + "broken.swf", "application/x-shockwave-flash");
    server.ServeFile("/still.swf", kMovies + "still.swf", "application/x-shockwave-flash");
    server.ServeFile("/wide.swf", kMovies + "wide.swf", "application/x-shockwave-flash");
    for (const char* name : {"square-cws.swf", "square-zws.swf", "padded.swf", "over-cap.swf", "long-tag.swf",
                             "wrapping-tag.swf", "overrun.swf"})
      server.ServeFile(std::string("/") + name, kMovies + name, "application/x-shockwave-flash");
    ASSERT_TRUE(holder.Create(IDD_POPUP, nullptr));
    holder.MoveWindow(30, 30, 1000, 440);
    holder.ShowWindow(SW_SHOW);
    ASSERT_TRUE(host.Create(IDD_FLASH_VIEWER, &holder));
    host.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    host.DestroyWindow();
    holder.DestroyWindow();
    qvtest::Pump(100);
    DataRootTest::TearDown();
  }
  // Plays the test movie and waits until it is loaded; the liveness ticks run as usual.
  void PlaySquare() {
    host.PlayStation(server.Url("/square.swf").c_str(), "Square", "SSQ", 1);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return host.m_movie.GetReadyState() == FLASH_READYSTATE_COMPLETE; }, 20000))
        << "ready state " << host.m_movie.GetReadyState();
  }
  // Runs a script on the control's page; its value as text.
  std::string Page(const std::string& script) { return qvtest::RunOnFlashPage(&host.m_movie, script); }
  qvtest::Picture Movie() {
    CRect rc;
    host.GetWindowRect(&rc);
    return qvtest::GrabScreen().Copy(rc.left, rc.top, rc.Width(), rc.Height());
  }

  qvtest::HttpTestServer server;
  CHolder holder;
  CTestFlash host{&holder};
};

TEST_F(FlashViewerOnScreen, PlaysTheMovieOnTheScreenAndReadsItsFramesBack) {
  PlaySquare();
  EXPECT_EQ(host.TotalFrames(), 24);
  EXPECT_EQ(host.PercentLoaded(), 100);
  EXPECT_EQ(host.m_nDeadTicks, 0) << "a movie that loads never counts a dead tick";
  EXPECT_EQ(host.Count("status SSQ 1"), 1);
  EXPECT_EQ(host.shownKind, PLAYER_FLASH);

  // It moves: two looks at the screen a little apart differ (looping, so that the two-second
  // movie has not ended before the screen is read).
  host.m_movie.SetLoop(TRUE);
  ASSERT_TRUE(qvtest::PumpUntil([&] { return host.IsPlaying(); }, 5000));
  qvtest::Picture first = Movie();
  ASSERT_TRUE(qvtest::PumpUntil([&] { return Movie().CountChanged(first) > 100; }, 3000));
  EXPECT_TRUE(Movie().Save(QV_BINARY_DIR "/screenshots/flash-host-playing.png"));

  // GotoFrame stops on the frame, read back at once and still there later.
  host.GotoFrame(5);
  EXPECT_EQ(host.CurrentFrame(), 5);
  qvtest::Pump(500);
  EXPECT_EQ(host.CurrentFrame(), 5);
  EXPECT_FALSE(host.IsPlaying());
  qvtest::Picture still = Movie();
  qvtest::Pump(300);
  EXPECT_LT(Movie().CountChanged(still), 50) << "a stopped movie does not move";

  // Without Loop (every play sets it off) the movie plays to its last frame and stays there.
  host.m_movie.SetLoop(FALSE);
  host.m_movie.Play();
  ASSERT_TRUE(qvtest::PumpUntil([&] { return host.CurrentFrame() == 23 && !host.IsPlaying(); }, 6000))
      << "frame " << host.CurrentFrame();
  qvtest::Pump(400);
  EXPECT_EQ(host.CurrentFrame(), 23);

  // With Loop it comes round again.
  host.m_movie.SetLoop(TRUE);
  host.m_movie.Play();
  ASSERT_TRUE(qvtest::PumpUntil([&] { return host.CurrentFrame() < 20 && host.IsPlaying(); }, 6000));

  // Stop loads the empty movie and shows the home page.
  host.StopPlaying();
  EXPECT_FALSE(host.m_bPlaying);
  EXPECT_EQ(std::string(host.GetMovie()), QV_BINARY_DIR "/HelpFiles\\null.swf");
  EXPECT_EQ(host.shownKind, PLAYER_HOME);
}

TEST_F(FlashViewerOnScreen, EachMovieGetsItsOwnStageAndStartsOnItsOwnFirstFrame) {
  // An 880 x 440 host: a 640 x 240 stage fills its width with bands above and below, a 320 x 240
  // stage its height with bands at the sides. Each point is on one of the two stages only.
  host.MoveViewer(0, 0, 880, 440);
  // The liveness ticks run: a tick that finds a movie loading plays it, which leaves a stop on
  // its first frame alone.
  const POINT onWideOnly = {70, 220}, onNarrowOnly = {440, 25};
  struct Case {
    const char* path;
    long frames;
    COLORREF background;
    bool wide;
    bool stops;  // on its first frame
    // The next movie is given as soon as this one has come, while the bridge for its stage
    // starts; it is not looked at.
    bool hurried = false;
  } cases[] = {
      {"/square.swf", 24, RGB(0x33, 0x66, 0xCC), false, false},
      {"/wide.swf", 3, RGB(0xCC, 0x66, 0x33), true, true},    // another size and frame rate
      {"/still.swf", 3, RGB(0x33, 0xCC, 0x66), false, true},  // back to the first stage
      {"/square.swf", 24, RGB(0x33, 0x66, 0xCC), false, false},
      {"/still.swf", 3, RGB(0x33, 0xCC, 0x66), false, true},  // the same stage as the movie before
      {"/square.swf", 24, RGB(0x33, 0x66, 0xCC), false, false},
      {"/wide.swf", 3, RGB(0xCC, 0x66, 0x33), true, true, true},
      {"/still.swf", 3, RGB(0x33, 0xCC, 0x66), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    host.PlayStation(server.Url(c.path).c_str(), "Movie", "SMOVIE", 1);
    if (c.hurried) {
      ASSERT_TRUE(qvtest::PumpUntil([&] { return host.PercentLoaded() >= 90; }, 20000));
      continue;
    }
    ASSERT_TRUE(qvtest::PumpUntil([&] { return host.TotalFrames() == c.frames; }, 20000))
        << "frames " << host.TotalFrames();
    const POINT on = c.wide ? onWideOnly : onNarrowOnly, off = c.wide ? onNarrowOnly : onWideOnly;
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Movie().At(on.x, on.y) == c.background; }, 5000));
    EXPECT_NE(Movie().At(off.x, off.y), c.background) << "outside the movie's stage";
    if (c.stops) {
      // Its own first frame, whatever frame the movie before was on.
      ASSERT_TRUE(qvtest::PumpUntil([&] { return !host.IsPlaying(); }, 5000));
      EXPECT_EQ(host.CurrentFrame(), 0);
    } else {
      ASSERT_TRUE(qvtest::PumpUntil([&] { return host.IsPlaying(); }, 5000));
      host.GotoFrame(10);
      EXPECT_EQ(host.CurrentFrame(), 10);
    }
  }
  EXPECT_TRUE(Movie().Save(QV_BINARY_DIR "/screenshots/flash-host-stages.png"));
}

TEST_F(FlashViewerOnScreen, APlayWhileTheMovieLoadsLeavesItToItsFirstFrame) {
  // The page and a bridge of the test movies' stage (one for all of them here) are up.
  PlaySquare();
  host.KillTimer(IDT_FLASH_WATCH);
  // Each case holds a part of the page back, so that a Play given while the control reads the
  // movie as loading (as the host's own and a liveness tick's are) reaches the page at a moment
  // it otherwise meets only by chance: "url" keeps the page from finding the movie in level 1,
  // which the player runs meanwhile, and "view" keeps the control's looks from finding the
  // movie the page has shown.
  ASSERT_EQ(Page(R"(
    var player = document.getElementById("stage").firstElementChild, url = player.fxUrl, poll = fx.poll;
    window.held = { url: false, view: false, seen: {}, player: player };
    Object.defineProperty(player, "fxUrl", { configurable: true, value: function () { return held.url ? "" : url(); } });
    fx.poll = function () {
      var r = held.seen = poll();
      return held.view ? { page: true, ready: false, failed: false, cf: 0, tf: 0, fl: 0, bl: 0, bt: 0, playing: false }
                       : r;
    };
    true;)"),
            "true");
  struct Case {
    const char* path;
    long frames;
    bool stops;  // on its first frame
    std::string hold;
  } cases[] = {
      // The player has run the movie's first frame before the page shows it; the Play comes
      // among the commands given meanwhile.
      {"/still.swf", 3, true, "url"},
      {"/square.swf", 24, false, "url"},
      // The page has shown the movie; the Play comes before the control has seen it.
      {"/still.swf", 3, true, "view"},
      {"/square.swf", 24, false, "view"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (" held: " + c.hold));
    const std::string frames = std::to_string(c.frames);
    const std::string moment = c.hold == "url"
        ? "held.player.fxTotalFrames() == " + frames + " && held.player.fxCurrentFrame() >= 1"
        : "held.seen.tf == " + frames;
    ASSERT_EQ(Page("held." + c.hold + " = true"), "true");
    host.LoadMovie(server.Url(c.path).c_str());
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Page(moment) == "true"; }, 20000));
    // As a liveness tick that finds the movie loading.
    ASSERT_EQ(host.m_movie.GetReadyState(), FLASH_READYSTATE_LOADING);
    host.m_movie.Play();
    ASSERT_EQ(Page("held." + c.hold + " = false"), "false");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return host.TotalFrames() == c.frames; }, 20000))
        << "frames " << host.TotalFrames();
    if (c.stops) {
      ASSERT_TRUE(qvtest::PumpUntil([&] { return !host.IsPlaying(); }, 5000));
      qvtest::Pump(400);
      EXPECT_EQ(host.CurrentFrame(), 0);
      EXPECT_FALSE(host.IsPlaying());
    } else {
      EXPECT_TRUE(qvtest::PumpUntil([&] { return host.IsPlaying() && host.CurrentFrame() > 1; }, 5000))
          << "frame " << host.CurrentFrame();
    }
  }
  host.SetTimer(IDT_FLASH_WATCH, 200, nullptr);
}

TEST_F(FlashViewerOnScreen, EveryMemberOfTheControlAnswersOrGivesTheFailureValue) {
  PlaySquare();
  host.KillTimer(IDT_FLASH_WATCH);
  CShockwaveFlash& f = host.m_movie;
  const std::string square = server.Url("/square.swf"), still = server.Url("/still.swf");
  f.StopPlay();
  f.GotoFrame(5);
  using Call = std::function<void()>;
  using Read = std::function<std::string()>;
  auto number = [](double v) { return std::to_string((long)v); };
  const Read frame = [&] { return number(f.CurrentFrame()); };
  const Read playing = [&] { return number(f.IsPlaying()); };
  struct Case {
    const char* member;
    Call call;  // may be empty
    Read read;
    std::string expected;
  } cases[] = {
      // What the player carries out.
      {"ReadyState", {}, [&] { return number(f.GetReadyState()); }, "4"},
      {"TotalFrames", {}, [&] { return number(f.GetTotalFrames()); }, "24"},
      {"BackgroundColor", {}, [&] { return number(f.GetBackgroundColor()); }, number(0x3366CC)},
      {"BackgroundColor put", [&] { f.SetBackgroundColor(0xFF0000); }, [&] { return number(f.GetBackgroundColor()); },
       number(0x3366CC)},
      {"Menu", [&] { f.SetMenu(TRUE); }, [&] { return number(f.GetMenu()); }, "0"},
      {"Quality", [&] { f.SetQuality(4); }, [&] { return std::string(f.GetQuality2()); }, "Medium"},
      {"Quality2", [&] { f.SetQuality2("best"); }, [&] { return number(f.GetQuality()); }, "5"},
      {"Quality2 unknown", [&] { f.SetQuality2("grainy"); }, [&] { return number(f.GetQuality()); }, "5"},
      {"FrameNum", [&] { f.SetFrameNum(7); }, [&] { return number(f.GetFrameNum()); }, "7"},
      {"TGotoFrame root", [&] { f.TGotoFrame("/", 3); }, frame, "3"},
      {"TCurrentFrame root", {}, [&] { return number(f.TCurrentFrame("_level0")); }, "3"},
      {"TGotoFrame clip", [&] { f.TGotoFrame("/clip", 9); }, frame, "3"},
      {"TCurrentFrame clip", {}, [&] { return number(f.TCurrentFrame("/clip")); }, "-1"},
      {"FlashVars", [&] { f.SetFlashVars("a=1"); }, [&] { return std::string(f.GetFlashVars()); }, "a=1"},
      {"FrameLoaded last", {}, [&] { return number(f.FrameLoaded(23)); }, "1"},
      {"FrameLoaded past", {}, [&] { return number(f.FrameLoaded(24)); }, "0"},
      {"LoadMovie layer 1", [&] { f.LoadMovie(1, still.c_str()); }, [&] { return std::string(f.GetMovie()); }, square},
      {"EnforceLocalSecurity", [&] { f.EnforceLocalSecurity(); }, frame, "3"},
      // What it cannot: a put changes nothing, a read gives the failure value.
      {"ScaleMode", [&] { f.SetScaleMode(1); }, [&] { return number(f.GetScaleMode()); }, "-1"},
      {"AlignMode", [&] { f.SetAlignMode(1); }, [&] { return number(f.GetAlignMode()); }, "-1"},
      {"WMode", [&] { f.SetWMode("transparent"); }, [&] { return std::string(f.GetWMode()); }, ""},
      {"SAlign", [&] { f.SetSAlign("T"); }, [&] { return std::string(f.GetSAlign()); }, ""},
      {"Base", [&] { f.SetBase("http://127.0.0.1/"); }, [&] { return std::string(f.GetBase()); }, ""},
      {"Scale", [&] { f.SetScale("noscale"); }, [&] { return std::string(f.GetScale()); }, ""},
      {"DeviceFont", [&] { f.SetDeviceFont(TRUE); }, [&] { return number(f.GetDeviceFont()); }, "0"},
      {"EmbedMovie", [&] { f.SetEmbedMovie(TRUE); }, [&] { return number(f.GetEmbedMovie()); }, "0"},
      {"BGColor", [&] { f.SetBGColor("#FFFFFF"); }, [&] { return std::string(f.GetBGColor()); }, ""},
      {"SWRemote", [&] { f.SetSWRemote("x"); }, [&] { return std::string(f.GetSWRemote()); }, ""},
      {"AllowScriptAccess", [&] { f.SetAllowScriptAccess("always"); },
       [&] { return std::string(f.GetAllowScriptAccess()); }, ""},
      {"MovieData", [&] { f.SetMovieData("x"); }, [&] { return std::string(f.GetMovieData()); }, ""},
      {"InlineData", [&] { f.SetInlineData(nullptr); }, [&] { return number(f.GetInlineData() != nullptr); }, "0"},
      {"SeamlessTabbing", [&] { f.SetSeamlessTabbing(TRUE); }, [&] { return number(f.GetSeamlessTabbing()); }, "0"},
      {"Profile", [&] { f.SetProfile(TRUE); }, [&] { return number(f.GetProfile()); }, "0"},
      {"ProfileAddress", [&] { f.SetProfileAddress("127.0.0.1"); }, [&] { return std::string(f.GetProfileAddress()); },
       ""},
      {"ProfilePort", [&] { f.SetProfilePort(5000); }, [&] { return number(f.GetProfilePort()); }, "-1"},
      {"AllowNetworking", [&] { f.SetAllowNetworking("all"); }, [&] { return std::string(f.GetAllowNetworking()); },
       ""},
      {"AllowFullScreen", [&] { f.SetAllowFullScreen("true"); }, [&] { return std::string(f.GetAllowFullScreen()); },
       ""},
      {"FlashVersion", {}, [&] { return number(f.FlashVersion()); }, "-1"},
      {"TCurrentLabel", {}, [&] { return std::string(f.TCurrentLabel("/")); }, ""},
      {"GetVariable", [&] { f.SetVariable("v", "1"); }, [&] { return std::string(f.GetVariable("v")); }, ""},
      {"TGetProperty", {}, [&] { return std::string(f.TGetProperty("/", 0)); }, ""},
      {"TGetPropertyNum", {}, [&] { return number(f.TGetPropertyNum("/", 0)); }, "-1"},
      {"TGetPropertyAsNumber", {}, [&] { return number(f.TGetPropertyAsNumber("/", 0)); }, "-1"},
      {"CallFunction", {}, [&] { return std::string(f.CallFunction("<invoke name=\"f\"/>")); }, ""},
      {"SetZoomRect", [&] { f.SetZoomRect(0, 0, 100, 100); }, frame, "3"},
      {"Zoom", [&] { f.Zoom(50); }, frame, "3"},
      {"Pan", [&] { f.Pan(10, 10, 0); }, frame, "3"},
      {"TGotoLabel", [&] { f.TGotoLabel("/", "x"); }, frame, "3"},
      {"TCallFrame", [&] { f.TCallFrame("/", 1); }, frame, "3"},
      {"TCallLabel", [&] { f.TCallLabel("/", "x"); }, frame, "3"},
      {"TSetProperty", [&] { f.TSetProperty("/", 0, "5"); }, frame, "3"},
      {"TSetPropertyNum", [&] { f.TSetPropertyNum("/", 0, 5.0); }, frame, "3"},
      {"SetReturnValue", [&] { f.SetReturnValue("x"); }, frame, "3"},
      {"DisableLocalSecurity", [&] { f.DisableLocalSecurity(); }, playing, "0"},
      // The movie's root plays and stops by its target.
      {"TPlay clip", [&] { f.TPlay("/clip"); }, playing, "0"},
      {"TPlay root", [&] { f.TPlay("/"); }, playing, "1"},
      {"TStopPlay root", [&] { f.TStopPlay("_level0"); }, playing, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    if (c.call) c.call();
    EXPECT_EQ(c.read(), c.expected);
  }
  // The movie heard what it was told: stopped, where it was stopped.
  f.TGotoFrame("/", 3);
  qvtest::Pump(400);
  EXPECT_EQ(f.CurrentFrame(), 3);
  EXPECT_FALSE(f.IsPlaying());

  // Layer 0 is the movie itself.
  f.LoadMovie(0, still.c_str());
  ASSERT_TRUE(qvtest::PumpUntil([&] { return f.GetTotalFrames() == 3; }, 20000)) << "frames " << f.GetTotalFrames();
  EXPECT_EQ(std::string(f.GetMovie()), still);
  EXPECT_EQ(f.GetBackgroundColor(), 0x33CC66);
  host.SetTimer(IDT_FLASH_WATCH, 200, nullptr);
}

TEST_F(FlashViewerOnScreen, CompressedMoviesPlayAndMoviesBrokenInTheirTagsAreRefused) {
  // Without the liveness ticks: a refused movie is looked at, not failed and stopped.
  host.KillTimer(IDT_FLASH_WATCH);
  struct Case {
    const char* path;
    bool plays;
  } cases[] = {
      {"/square-cws.swf", true},
      {"/square-zws.swf", true},
      {"/padded.swf", true},  // its stream goes on for a gigabyte past the length it declares
      {"/long-tag.swf", false},
      {"/wrapping-tag.swf", false},
      {"/overrun.swf", false},
      {"/over-cap.swf", false},
      {"/square.swf", true},  // and the control plays on after them
  };
  // On the stage's background, above the square (the 320 x 240 stage fills the host's height).
  const POINT onBackground = {495, 20};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    host.PlayStation(server.Url(c.path).c_str(), "Movie", "SMOVIE", 1);
    if (!c.plays) {
      ASSERT_TRUE(qvtest::PumpUntil(
          [&] { return host.m_movie.GetReadyState() == FLASH_READYSTATE_UNINITIALIZED; }, 15000))
          << "ready state " << host.m_movie.GetReadyState();
      EXPECT_EQ(host.PercentLoaded(), -1);
      EXPECT_EQ(host.CurrentFrame(), -1);
      continue;
    }
    ASSERT_TRUE(qvtest::PumpUntil([&] { return host.TotalFrames() == 24 && host.IsPlaying(); }, 20000))
        << "frames " << host.TotalFrames() << ", ready state " << host.m_movie.GetReadyState();
    EXPECT_EQ(host.PercentLoaded(), 100);
    ASSERT_TRUE(qvtest::PumpUntil(
        [&] { return Movie().At(onBackground.x, onBackground.y) == RGB(0x33, 0x66, 0xCC); }, 5000));
    if (std::string(c.path) == "/square-zws.swf") {
      EXPECT_TRUE(Movie().Save(QV_BINARY_DIR "/screenshots/flash-host-lzma-movie.png"));
    }
  }
  host.SetTimer(IDT_FLASH_WATCH, 200, nullptr);
}

TEST_F(FlashViewerOnScreen, AMovieThatCannotLoadFailsThePlayAfterSixtyDeadTicks) {
  struct Case {
    const char* path;
    int shownKind;
    int reports;
  } cases[] = {
      {"/missing.swf", PLAYER_FLASH, 1},
      {"/broken.swf", PLAYER_FLASH, 1},
      {"/missing.swf", PLAYER_HOME, 0},  // not shown: no report
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    host.calls.clear();
    host.PlayStation(server.Url(c.path).c_str(), "Gone", "SGONE", 1);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return host.m_movie.GetReadyState() == FLASH_READYSTATE_UNINITIALIZED; },
                                  15000));
    host.KillTimer(IDT_FLASH_WATCH);
    host.shownKind = c.shownKind;
    for (int i = 0; i < FLASH_DEAD_TICKS && host.m_bPlaying; ++i) host.OnWatchTick();
    EXPECT_FALSE(host.m_bPlaying);
    EXPECT_EQ(host.m_nDeadTicks, 0);
    EXPECT_EQ(host.Count("status SGONE 4"), 1);
    EXPECT_EQ(host.Count("report SGONE"), c.reports);
    EXPECT_EQ(host.Count("show " + std::to_string(PLAYER_HOME)), 0) << "the unavailable notice stays";
    host.SetTimer(IDT_FLASH_WATCH, 200, nullptr);
  }
}

TEST_F(FlashViewerOnScreen, AHostileMovieRunsNoScriptReachesNothingAndNeverBreaksTheNext) {
  host.KillTimer(IDT_FLASH_WATCH);
  qvtest::LoopbackListener stun(SOCK_DGRAM);
  ASSERT_GT(stun.Port(), 0);
  // Each tries on its first frame to get out of the player, then stops on its second.
  const std::string kinds[] = {"javascript", "eval", "call-code", "play", "app", "file", "http", "webrtc", "callbacks"};
  for (const std::string& kind : kinds) {
    const int port = kind == "webrtc" ? stun.Port() : server.Port();
    server.Serve("/hostile-" + kind + ".swf",
                 qvtest::HttpResponse::Text(HostileMovie(kind, port), "application/x-shockwave-flash"));
  }
  PlaySquare();
  const std::string page = Page("location.href");
  ASSERT_NE(page.find("/flash/FlashControl.html"), std::string::npos) << page;
  const POINT onBackground = {495, 20};
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(kind);
    host.PlayStation(server.Url("/hostile-" + kind + ".swf").c_str(), "Hostile", "SHOSTILE", 1);
    // The movie that offers callbacks under the bridge's names no longer tells its frames.
    ASSERT_TRUE(qvtest::PumpUntil(
        [&] {
          long state = host.m_movie.GetReadyState();
          return state == FLASH_READYSTATE_UNINITIALIZED ||
                 (state == FLASH_READYSTATE_COMPLETE && host.CurrentFrame() == 1);
        },
        20000))
        << "ready state " << host.m_movie.GetReadyState() << ", frame " << host.CurrentFrame();
    // What the movie set off has its moment.
    qvtest::Pump(500);
    EXPECT_EQ(Page("String(window.hostile)"), "undefined");
    EXPECT_EQ(Page("location.href"), page);

    host.PlayStation(server.Url("/square.swf").c_str(), "Square", "SSQ", 1);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return host.TotalFrames() == 24; }, 20000))
        << "ready state " << host.m_movie.GetReadyState();
    ASSERT_TRUE(qvtest::PumpUntil(
        [&] { return Movie().At(onBackground.x, onBackground.y) == RGB(0x33, 0x66, 0xCC); }, 5000));
  }
  EXPECT_EQ(stun.Arrived(), 0);
  for (const qvtest::HttpRequest& request : server.Requests()) EXPECT_NE(request.path, "/hostile");
  host.SetTimer(IDT_FLASH_WATCH, 200, nullptr);
}

// Each case leaves the page as a script that got into it might.
TEST_F(FlashViewerOnScreen, APageThatIsNoLongerTheControlsOwnIsReplacedForTheNextMovie) {
  host.KillTimer(IDT_FLASH_WATCH);
  struct Case {
    const char* what;
    std::function<void()> breakPage;
  } cases[] = {
      {"poll replaced", [&] { Page("fx.poll = function () { return 0; }; true"); }},
      {"control gone", [&] { Page("delete window.fx; true"); }},
      {"document written over", [&] { Page("document.open(); document.write('gone'); document.close(); true"); }},
      {"navigated by a script", [&] { Page("location.href = 'about:blank'; true"); }},
      {"renderer ended", [&] { EXPECT_TRUE(qvtest::EndFlashPageProcess(&host.m_movie)); }},
  };
  const POINT onBackground = {495, 20};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaySquare();
    c.breakPage();
    qvtest::Pump(300);
    host.PlayStation(server.Url("/still.swf").c_str(), "Still", "SSTILL", 1);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return host.TotalFrames() == 3; }, 20000))
        << "ready state " << host.m_movie.GetReadyState();
    ASSERT_TRUE(qvtest::PumpUntil(
        [&] { return Movie().At(onBackground.x, onBackground.y) == RGB(0x33, 0xCC, 0x66); }, 5000));
  }
  host.SetTimer(IDT_FLASH_WATCH, 200, nullptr);
}

TEST_F(FlashViewerOnScreen, NoPeerConnectionOrSocketOfThePageReachesTheNetwork) {
  PlaySquare();
  qvtest::LoopbackListener stun(SOCK_DGRAM);
  ASSERT_GT(stun.Port(), 0);
  const size_t requests = server.RequestCount();
  // As a script that got into the page would: a WebSocket to the test's server, and peer
  // connections that ask a STUN server of 127.0.0.1, the page's own and, where the page has
  // none, that of a new frame's first document (which no script of the profile reaches).
  std::string probe = R"(
    window.probe = "";
    try { new WebSocket("ws://127.0.0.1:HTTP/socket"); } catch (e) {}
    window.pagePeers = typeof RTCPeerConnection;
    var frame = document.createElement("iframe");
    document.body.appendChild(frame);
    var Connection = window.RTCPeerConnection || frame.contentWindow.RTCPeerConnection;
    if (typeof Connection !== "function") {
      probe = "no peer connections";
    } else {
      var pc = new Connection({ iceServers: [{ urls: "stun:127.0.0.1:STUN" }] });
      pc.onicegatheringstatechange = function () { if (pc.iceGatheringState === "complete") probe = "gathered"; };
      pc.createDataChannel("x");
      pc.createOffer().then(function (o) { return pc.setLocalDescription(o); })
          .catch(function (e) { probe = "refused"; });
    }
    true;)";
  for (auto [name, port] : {std::pair<std::string, int>{"HTTP", server.Port()}, {"STUN", stun.Port()}})
    probe.replace(probe.find(name), name.size(), std::to_string(port));
  ASSERT_EQ(Page(probe), "true");
  EXPECT_EQ(Page("pagePeers"), "undefined");
  EXPECT_TRUE(qvtest::PumpUntil([&] { return Page("probe") != "" || stun.Arrived() > 0; }, 20000));
  qvtest::Pump(500);
  EXPECT_EQ(stun.Arrived(), 0);
  EXPECT_EQ(server.RequestCount(), requests);
}

TEST_F(FlashViewerOnScreen, EscapeAndTheRightButtonInAndOutOfFullScreen) {
  PlaySquare();
  CWnd* movie = &host.m_movie;
  // Outside full screen the right button opens the host's menu, never the engine's.
  qvtest::ModalAnswers::Reset();
  qvtest::ModalAnswers::Answer(0);
  qvtest::MousePress(movie, 200, 200, true);
  qvtest::MouseRelease(movie, 200, 200, true);
  qvtest::Pump(100);
  ASSERT_EQ(qvtest::ModalAnswers::Asked().size(), 1u);
  EXPECT_EQ(qvtest::ModalAnswers::Asked()[0].kind, AfxModalMenu);

  // Esc outside full screen leaves the host as it is.
  host.calls.clear();
  qvtest::KeyPress(movie, VK_ESCAPE);
  qvtest::Pump(100);
  EXPECT_TRUE(host.IsWindowVisible());
  EXPECT_EQ(host.Count("full on"), 0);

  // In full screen Esc brings it back, and the right button shows nothing.
  host.m_bFullScreen = TRUE;
  qvtest::KeyPress(movie, VK_ESCAPE);
  qvtest::Pump(100);
  EXPECT_EQ(host.Count("full on"), 1);
  qvtest::ModalAnswers::Reset();
  qvtest::MousePress(movie, 200, 200, true);
  qvtest::MouseRelease(movie, 200, 200, true);
  qvtest::Pump(100);
  EXPECT_TRUE(qvtest::ModalAnswers::Asked().empty());
  host.m_bFullScreen = FALSE;
}

}  // namespace
