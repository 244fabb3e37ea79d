// The Flash host's judgement of its movie, tick by tick, over a scripted probe: which ticks are
// alive or dead, the one extra Play while loading, the failure after 60 dead ticks counted over
// the whole play (with its report only while the host is shown, and the notice kept), and the
// pointer hidden once over a resting picture. The movie itself plays in the x11 tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback/FlashViewer.h"
#include "playback/PlayTypes.h"
#include "testing/ModalAnswers.h"
#include "ui/Cursor.h"

namespace {

struct Probe {
  bool ok = true;
  long percent = 100;
  long frame = 3;
  BOOL playing = TRUE;
  long readyState = FLASH_READYSTATE_COMPLETE;
};

class CScriptedFlash : public CFlashViewer {
 public:
  Probe probe;
  int shownKind = PLAYER_FLASH;
  std::vector<std::string> calls;

  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }

 protected:
  BOOL ProbeMovie(long* pPercent, long* pFrame, BOOL* pIsPlaying, long* pReadyState) override {
    *pPercent = probe.ok ? probe.percent : -1;
    *pFrame = probe.frame;
    *pIsPlaying = probe.playing;
    *pReadyState = probe.readyState;
    return probe.ok && probe.percent != -1 && probe.frame != -1;
  }
  void ShowPlayer(int nKind) override { calls.push_back("show " + std::to_string(nKind)); }
  void ToggleFlashFullScreen(BOOL bOn) override { calls.push_back(bOn ? "toggle full screen" : "leave full screen"); }
  int TrackMenu(CMenu& menu, CPoint screenPoint) override {
    calls.push_back("menu");
    return 0;
  }
  int GetShownKind() override { return shownKind; }
  void ShowBarPlaying() override { calls.push_back("bar playing"); }
  void ResetTransportButtons() override {}
  int UpdateStationStatus(CString strSN, int nStatus) override {
    calls.push_back("status " + std::to_string(nStatus));
    return 1;
  }
  int ReportChannelUnavailable(CString strSN, CString strName) override {
    calls.push_back("report " + std::string(strSN));
    return 1;
  }
  BOOL IsPlayerPage() override { return TRUE; }
  int GetHidePointerOption() override { return 1; }
  CString GetAppFolder() override { return "/opt/q/"; }
};

TEST(FlashViewerTest, EachTickIsAliveOrDeadByItsProbe) {
  struct Case {
    const char* what;
    Probe probe;
    bool alive;
    int extraPlays;  // Play issued again by the ticks (loading only, once)
  } cases[] = {
      {"loaded and playing", {true, 100, 3, TRUE, 4}, true, 0},
      {"loaded and stopped", {true, 100, 3, FALSE, 4}, true, 0},
      {"loading and playing", {true, 40, 0, TRUE, 1}, true, 1},
      {"loading, not yet playing", {true, 40, 0, FALSE, 0}, true, 1},
      {"never initialised", {true, 0, 0, FALSE, 1}, false, 0},
      {"loaded percentage unreadable", {false, -1, 0, FALSE, 1}, false, 0},
      {"frame unreadable", {true, 100, -1, TRUE, 4}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CScriptedFlash host;
    host.probe = c.probe;
    host.PlayStation("http://127.0.0.1/m.swf", "Movie", "SN1", 1);
    host.calls.clear();
    for (int i = 0; i < 3; ++i) host.OnWatchTick();
    EXPECT_EQ(host.m_nDeadTicks, c.alive ? 0 : 3);
    EXPECT_EQ(host.Count("status 1"), c.alive ? 1 : 0) << "status 1 once, on the first alive tick";
    EXPECT_EQ(host.Count("bar playing"), c.extraPlays);
    EXPECT_TRUE(host.m_bPlaying);
  }
}

TEST(FlashViewerTest, SixtyDeadTicksOverThePlayFailItOnce) {
  struct Case {
    const char* what;
    int shownKind;
    int reports;
  } cases[] = {
      {"shown", PLAYER_FLASH, 1},
      {"another host shown", PLAYER_HOME, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CScriptedFlash host;
    host.shownKind = c.shownKind;
    host.PlayStation("http://127.0.0.1/m.swf", "Movie", "SN1", 1);
    // 30 dead ticks early, alive ones between, 30 more later: they add up.
    host.probe = {true, 0, 0, FALSE, 1};
    for (int i = 0; i < 30; ++i) host.OnWatchTick();
    host.probe = {true, 100, 5, TRUE, 4};
    for (int i = 0; i < 10; ++i) host.OnWatchTick();
    EXPECT_EQ(host.m_nDeadTicks, 30) << "alive ticks do not reset the count";
    host.probe = {true, 0, 0, FALSE, 1};
    for (int i = 0; i < 29; ++i) host.OnWatchTick();
    EXPECT_TRUE(host.m_bPlaying);
    EXPECT_EQ(host.Count("status 4"), 0);
    host.calls.clear();
    host.OnWatchTick();
    EXPECT_FALSE(host.m_bPlaying);
    EXPECT_TRUE(host.m_bFailureReported);
    EXPECT_EQ(host.m_nDeadTicks, 0);
    EXPECT_EQ(host.Count("status 4"), 1);
    EXPECT_EQ(host.Count("report SN1"), c.reports);
    EXPECT_EQ(host.Count("show " + std::to_string(PLAYER_HOME)), 0) << "the unavailable notice stays";
    EXPECT_EQ(std::string(host.GetEmptyMovie()), "/opt/q/HelpFiles\\null.swf");

    // The next play starts afresh and may fail again.
    host.PlayStation("http://127.0.0.1/m.swf", "Movie", "SN1", 1);
    EXPECT_FALSE(host.m_bFailureReported);
    EXPECT_EQ(host.m_nKeptStatus, 0);
  }
}

TEST(FlashViewerTest, AnOrdinaryStopShowsTheHomePage) {
  CScriptedFlash host;
  host.PlayStation("http://127.0.0.1/m.swf", "Movie", "SN1", 1);
  host.calls.clear();
  host.StopPlaying();
  EXPECT_FALSE(host.m_bPlaying);
  EXPECT_EQ(host.Count("show " + std::to_string(PLAYER_HOME)), 1);
}

TEST(FlashViewerTest, ARestingPointerOverThePictureIsHiddenOnce) {
  qvtest::ResetUiState();
  CScriptedFlash host;
  host.PlayStation("http://127.0.0.1/m.swf", "Movie", "SN1", 1);
  host.m_bFullScreen = TRUE;  // all of the screen is picture
  host.m_nPointerX = host.m_nLastTickX = 50;
  host.m_nPointerY = host.m_nLastTickY = 60;
  for (int i = 0; i < 20; ++i) host.OnPointerTick();
  EXPECT_EQ(host.m_nPointerCount, -1) << "a long rest hides once, not once a tick";
  EXPECT_EQ(ShowCursor(TRUE), 0);
  ShowCursor(FALSE);

  // A move shows it at once, and moving on does not pile up showing steps either.
  for (int x = 70; x < 75; ++x) {
    host.m_nPointerX = x;
    host.OnPointerTick();
    EXPECT_EQ(host.m_nPointerCount, 0);
  }
  host.m_bPlaying = FALSE;
  for (int i = 0; i < 3; ++i) host.OnPointerTick();
  EXPECT_EQ(host.m_nPointerCount, 0);
  qvtest::ResetUiState();
}

}  // namespace

namespace {

// Escape leaves full screen and goes no further; outside full screen it goes to the movie. The
// right button never reaches the movie, and shows the host's menu only outside full screen.
TEST(FlashViewerTest, EscapeAndTheRightButtonInAndOutOfFullScreen) {
  struct Case {
    const char* name;
    UINT message;
    WPARAM key;
    BOOL fullScreen;
    const char* call;  // what the host did, nullptr for nothing
    UINT messageAfter;
  } cases[] = {
      {"Escape in full screen", WM_KEYDOWN, VK_ESCAPE, TRUE, "toggle full screen", WM_KEYDOWN},
      {"Escape outside full screen", WM_KEYDOWN, VK_ESCAPE, FALSE, nullptr, WM_KEYDOWN},
      {"another key in full screen", WM_KEYDOWN, 'A', TRUE, nullptr, WM_KEYDOWN},
      {"right button outside full screen", WM_RBUTTONDOWN, 0, FALSE, "menu", WM_NULL},
      {"right button in full screen", WM_RBUTTONDOWN, 0, TRUE, nullptr, WM_NULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CScriptedFlash host;
    host.m_bFullScreen = c.fullScreen;
    MSG msg = {};
    msg.message = c.message;
    msg.wParam = c.key;
    host.PreTranslateMessage(&msg);
    if (c.call) {
      ASSERT_EQ(host.calls.size(), 1u);
      EXPECT_EQ(host.calls[0], c.call);
    } else {
      EXPECT_TRUE(host.calls.empty());
    }
    EXPECT_EQ(msg.message, c.messageAfter);
    if (c.call && c.message == WM_KEYDOWN) { EXPECT_EQ(msg.wParam, 0u); }  // the key is used up
  }
}

}  // namespace
