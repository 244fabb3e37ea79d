// The Windows Media control of the layer on libmpv: play states in order over HTTP and through
// playlists, stop, a second play, the end of a stream, failures, and the event contract (events
// a command causes come inside it, engine events come later and never from an earlier play);
// playlists in every form servers send, the playlists they name, the network's rule over every
// level, and the agent name on every request.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BuildPaths.h"
#include "helpers/DataRoot.h"
#include "helpers/HttpTestServer.h"
#include "helpers/RtspTestServer.h"
#include "media/MediaAddress.h"
#include "media/PlaylistFetch.h"
#include "media/Rm.h"
#include "media/Wmp.h"
#include "testing/MediaTesting.h"
#include "testing/ScreenTesting.h"
#include "testing/ModalAnswers.h"
#include "ui/Ui.h"

namespace {

// The event sink maps route by this number, so a control made with another ID would play without
// its events reaching the host's log. The dialog template further down uses the same one.
constexpr UINT kControlId = 1011;
// The limit of one wait, not its usual length: the waits end as soon as their condition holds, and
// a full 20 seconds passes only when the test is about to fail.
constexpr int kPlayTimeoutMs = 20000;
const std::string kClip = QV_BINARY_DIR "/test-media/clip.ts";
const std::string kBroken = QV_BINARY_DIR "/test-media/broken.ts";
// A clip of the bundled catalogue, written with its index at its end.
const std::string kIndexAtEnd = QV_BINARY_DIR "/HelpFiles/clips/testsrc2.mp4";

// The control's parent: writes down every event it gets, and may act inside a handler.
class CMediaHost : public CWnd {
 public:
  // One entry for each event, in the order of arrival. Tests compare the whole vector, so an
  // extra, missing or early event fails them, and they clear it before a step to see only what
  // that step causes. The numbers after "state" are the player's play states: 1 stopped, 2 paused,
  // 3 playing, 6 buffering, 8 media ended, 9 transitioning.
  std::vector<std::string> log;
  // Runs after the entry is written, so the log keeps the event even when the handler destroys the
  // control or gives it another command. Empty means that the event is only logged.
  std::function<void(long)> onState;
  // Called between the "error" entry and the "media error" that follows it, which is where a
  // host's stop has to be harmless.
  std::function<void()> onError;

  void OnPlayStateChange(long state) {
    log.push_back("state " + std::to_string(state));
    if (onState) onState(state);
  }
  void OnError() {
    log.push_back("error");
    if (onError) onError();
  }
  // The two texts differ so that an event without its media object does not pass for the expected
  // "media error".
  void OnMediaError(LPDISPATCH media) { log.push_back(media ? "media error" : "media error without media"); }
  void OnEndOfStream(long) { log.push_back("end of stream"); }
  void OnMouseMove(short button, short shift, long x, long y) { Mouse("move", button, x, y); }
  void OnMouseDown(short button, short shift, long x, long y) { Mouse("down", button, x, y); }
  void OnDoubleClick(short button, short shift, long x, long y) { Mouse("double click", button, x, y); }
  // Gives entries such as "down 2 30,40": the event, the button, then the position in the
  // control's own co-ordinates. The shift state is not written down.
  void Mouse(const char* what, short button, long x, long y) {
    log.push_back(std::string(what) + " " + std::to_string(button) + " " + std::to_string(x) + "," +
                  std::to_string(y));
  }
  afx_msg void OnRButtonDown(UINT, CPoint p) { Message("WM_RBUTTONDOWN", p); }
  afx_msg void OnLButtonDblClk(UINT, CPoint p) { Message("WM_LBUTTONDBLCLK", p); }
  // A window timer repeats until it is killed. Killing it first leaves exactly one "timer" entry
  // for one SetTimer, which a comparison of the whole log needs.
  afx_msg void OnTimer(UINT_PTR id) {
    KillTimer(id);
    log.push_back("timer");
  }
  // Entries of window messages carry no button number, since the message name tells it. Their
  // position is in the host's co-ordinates, so the same click is logged with other numbers here
  // than by Mouse.
  void Message(const char* what, CPoint p) {
    log.push_back(std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
  }

  // Compares whole entries: counting "error" does not count "media error". Each comparison adds 0
  // or 1.
  size_t Count(const std::string& entry) const {
    size_t n = 0;
    for (const std::string& e : log) n += e == entry;
    return n;
  }
  bool Has(const std::string& entry) const { return Count(entry) > 0; }

  DECLARE_EVENTSINK_MAP()
  DECLARE_MESSAGE_MAP()
};

// The host listens in two ways: this map takes messages sent to its own window, the sink map below
// takes the control's events by ID and event number. In the sink map the VTS list has to agree
// with the handler's parameters, a short as VTS_I2 and a long as VTS_I4. A plain left button press
// has no entry here, so it leaves no message in the log.
BEGIN_MESSAGE_MAP(CMediaHost, CWnd)
  ON_WM_RBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_TIMER()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CMediaHost, CWnd)
  ON_EVENT(CMediaHost, kControlId, DISPID_WMPCOREEVENT_PLAYSTATECHANGE, OnPlayStateChange, VTS_I4)
  ON_EVENT(CMediaHost, kControlId, DISPID_WMPCOREEVENT_ERROR, OnError, VTS_NONE)
  ON_EVENT(CMediaHost, kControlId, DISPID_WMPCOREEVENT_MEDIAERROR, OnMediaError, VTS_DISPATCH)
  ON_EVENT(CMediaHost, kControlId, DISPID_WMPCOREEVENT_ENDOFSTREAM, OnEndOfStream, VTS_I4)
  ON_EVENT(CMediaHost, kControlId, DISPID_WMPOCXEVENT_MOUSEMOVE, OnMouseMove, VTS_I2 VTS_I2 VTS_I4 VTS_I4)
  ON_EVENT(CMediaHost, kControlId, DISPID_WMPOCXEVENT_MOUSEDOWN, OnMouseDown, VTS_I2 VTS_I2 VTS_I4 VTS_I4)
  ON_EVENT(CMediaHost, kControlId, DISPID_WMPOCXEVENT_DOUBLECLICK, OnDoubleClick, VTS_I2 VTS_I2 VTS_I4 VTS_I4)
END_EVENTSINK_MAP()

class MediaPlayerTest : public qvtest::DataRootTest {
 protected:
  // The base class comes first, because the tests take their folder from its Root(). The host's
  // window has to exist before the control, which is made as its child and with the ID its sink
  // map expects. The two served files are the ones that many tests share; a test adds its own
  // paths to the same server.
  void SetUp() override {
    qvtest::DataRootTest::SetUp();
    qvtest::ResetUiState();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "media host", WS_POPUP, 0, 0, 640, 360, nullptr, nullptr));
    ASSERT_TRUE(control.CreateControl(CLSID_WindowsMediaPlayer, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 640, 360),
                                      &host, kControlId));
    server.ServeFile("/clip.ts", kClip, "video/mp2t");
    server.ServeFile("/broken.ts", kBroken, "video/mp2t");
  }
  // Undoes SetUp from the inside out: the child window before its parent, and the windows before
  // the server, so that no player is left reading from a server that has stopped. The base class,
  // which was set up first, goes last.
  void TearDown() override {
    control.DestroyWindow();
    host.DestroyWindow();
    server.Stop();
    qvtest::ResetUiState();
    qvtest::DataRootTest::TearDown();
  }

  // Setting the address is also the command to play: "state 9" is in the log before this returns,
  // and what the engine has to say comes only once the event loop runs. `params` describes the one
  // string argument of the call.
  void PutUrl(const std::string& url) {
    static const BYTE params[] = VTS_BSTR;
    control.InvokeHelper(DISPID_WMPCORE_URL, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, url.c_str());
  }
  // Starts from -1, which is none of the states the tests compare with, so a call that writes
  // nothing cannot look like a valid answer.
  long PlayState() {
    long state = -1;
    control.InvokeHelper(DISPID_WMPCORE_PLAYSTATE, DISPATCH_PROPERTYGET, VT_I4, &state, nullptr);
    return state;
  }
  // Reads an object property and asks it for one interface. The caller owns the reference that
  // comes back and has to release it. The result is null both when the property holds no object
  // and when the object refuses the interface, because `p` is then left null. The property's own
  // reference is released here, since QueryInterface added one for the caller.
  template <class I>
  I* SubObject(DISPID dispid, const IID& iid) {
    LPDISPATCH object = nullptr;
    control.InvokeHelper(dispid, DISPATCH_PROPERTYGET, VT_DISPATCH, &object, nullptr);
    if (!object) return nullptr;
    void* p = nullptr;
    object->QueryInterface(iid, &p);
    object->Release();
    return static_cast<I*>(p);
  }
  // Goes through the controls object as a host's script would. A play under way puts "state 1"
  // into the log before this returns. The assertion leaves only this function, so a test goes on
  // after it has failed here.
  void Stop() {
    IWMPControls3* controls = SubObject<IWMPControls3>(DISPID_WMPCORE_CONTROLS, IID_IWMPControls3);
    ASSERT_NE(controls, nullptr);
    controls->stop();
    controls->Release();
  }
  // Looks through the whole log, including what was there before the call. A test that waits for a
  // second "state 3" therefore has to clear the log first, or the wait ends at once on the old
  // entry.
  bool WaitFor(const std::string& entry) {
    return qvtest::PumpUntil([&] { return host.Has(entry); }, kPlayTimeoutMs);
  }
  // Lets whatever the engine still has to say arrive.
  void Settle() { qvtest::Pump(300); }

  // Members are destroyed in reverse order, so the control object goes before the host that its
  // events are sent to.
  CMediaHost host;
  CWnd control;
  qvtest::HttpTestServer server;
};

// The reference for all other sequences: transitioning, buffering, playing, media ended, the end
// of the stream, stopped. Tests that stop a play early expect a beginning of this list followed by
// "state 1".
TEST_F(MediaPlayerTest, AClipOverHttpPlaysItsStatesInOrderToTheEnd) {
  PutUrl(server.Url("/clip.ts"));
  // Caused by the command: inside it.
  EXPECT_EQ(host.log, std::vector<std::string>({"state 9"}));
  // The last entry of the sequence is awaited, so the comparison after it sees the complete log
  // and not one still growing.
  ASSERT_TRUE(WaitFor("state 1")) << ::testing::PrintToString(host.log);
  EXPECT_EQ(host.log, std::vector<std::string>({"state 9", "state 6", "state 3", "state 8", "end of stream",
                                                "state 1"}));
  EXPECT_EQ(PlayState(), wmppsStopped);
  Settle();
  // The log was already compared in full; after some more time in the event loop it must still
  // hold the same six entries, so the end is not reported twice.
  EXPECT_EQ(host.log.size(), 6u);
}

TEST_F(MediaPlayerTest, PlaylistsArePlayedEntryByEntry) {
  // The same one-entry playlist in three deliveries: a local file, an ASX over HTTP and an M3U
  // over HTTP. The M3U names only "clip.ts", which has to be resolved against the playlist's
  // address to reach /clip.ts on the server.
  const std::string local = Root() + "/list.asx";
  qvtest::WriteFile(local, "<ASX version=\"3.0\">\r\n<Entry><Ref href=\"" + server.Url("/clip.ts") +
                               "\"/></Entry>\r\n</ASX>\r\n");
  server.Serve("/list.asx", qvtest::HttpResponse::Text("<asx version=\"3.0\"><entry><title>x</title><ref href=\"" +
                                                           server.Url("/clip.ts") + "\" /></entry></asx>",
                                                       "video/x-ms-asf"));
  server.Serve("/list.m3u", qvtest::HttpResponse::Text("#EXTM3U\r\n#EXTINF:-1,clip\r\nclip.ts\r\n", "audio/x-mpegurl"));
  struct Case {
    std::string address;
  } cases[] = {
      {server.Url("/list.asx")},
      {server.Url("/list.m3u")},
      {"file:\\\\" + local},  // the host's form of a local playlist
  };
  // The log of a playlist has to equal that of a plain clip up to "state 3": reading the list adds
  // no state of its own, and the host cannot tell the two apart. Each case is stopped before the
  // next address, so that the next log does not begin with the stop of this play.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    host.log.clear();
    PutUrl(c.address);
    ASSERT_TRUE(WaitFor("state 3")) << ::testing::PrintToString(host.log);
    EXPECT_EQ(host.log, std::vector<std::string>({"state 9", "state 6", "state 3"}));
    Stop();
    EXPECT_EQ(host.log.back(), "state 1");
  }
}

TEST_F(MediaPlayerTest, EachFailureIsReportedOnceAndNoStoppedFollowsIt) {
  // A port on which connections are refused, so the failure comes from connecting and not from an
  // answer, unlike the 404 of the first case.
  const std::string refused = "http://127.0.0.1:" + std::to_string(qvtest::RefusedPort()) + "/clip.ts";
  struct Case {
    std::string address;
  } cases[] = {
      {server.Url("/missing.ts")},  // 404
      {refused},
      {server.Url("/broken.ts")},
      {"ftp://127.0.0.1/clip.ts"},  // a scheme the control does not play
      {server.Url("/empty.m3u")},   // a playlist without entries
      {server.Url("/missing.asx")},  // a playlist the server does not have
      {server.Url("/oversized.m3u")},  // a playlist past the size the control reads
      // Its index at its end, which no reader reaches without a seek, and the server answers no
      // ranges: the engine cannot read it.
      {server.Url("/index-at-end.mp4")},
  };
  // The cases above hold only addresses, so it is enough that the paths are served before the loop
  // asks for them. This file is the one that plays in the next test from a server with ranges;
  // here nothing but the missing ranges makes it fail.
  server.ServeFile("/index-at-end.mp4", kIndexAtEnd, "video/mp4");
  server.Serve("/empty.m3u", qvtest::HttpResponse::Text("#EXTM3U\n", "audio/x-mpegurl"));
  // The first line is an entry that would play, and the filling behind it takes the text 8 bytes
  // past the bound. Reading just the allowed part would therefore find /clip.ts and play; the case
  // passes only when the size refuses the playlist as a whole.
  server.Serve("/oversized.m3u", qvtest::HttpResponse::Text("clip.ts\n" + std::string(qvmedia::kMaxPlaylistBytes, '#'),
                                                            "audio/x-mpegurl"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    host.log.clear();
    // What a host does: report, then stop.
    host.onError = [&] { Stop(); };
    PutUrl(c.address);
    // "media error" is the later of the two events, so once it is there the handler's Stop() has
    // already run. The wait after it gives a second report or a late "state 1" the time to show
    // up.
    ASSERT_TRUE(WaitFor("media error")) << ::testing::PrintToString(host.log);
    Settle();
    EXPECT_EQ(host.Count("error"), 1u);
    EXPECT_EQ(host.Count("media error"), 1u);
    // Stop() was called inside the error event, and still no stopped state is reported. The failed
    // play counts as over, and its state reads as undefined, not as stopped.
    EXPECT_FALSE(host.Has("state 1")) << ::testing::PrintToString(host.log);
    EXPECT_EQ(host.log.back(), "media error");
    EXPECT_EQ(PlayState(), wmppsUndefined);
    // The failure also has to be found in the error collection. Its items count from zero, so the
    // newest is at count - 1. At least one is asked for, not exactly one, since the engine may add
    // several for one failure. Clearing the queue keeps this case's errors from answering for the
    // next case.
    IWMPError* errors = SubObject<IWMPError>(DISPID_WMPCORE_ERROR, IID_IWMPError);
    ASSERT_NE(errors, nullptr);
    long count = 0;
    errors->get_errorCount(&count);
    EXPECT_GE(count, 1);
    IWMPErrorItem* item = nullptr;
    ASSERT_EQ(errors->get_item(count - 1, &item), S_OK);
    CString text;
    item->get_errorDescription(&text);
    EXPECT_FALSE(text.IsEmpty());
    item->Release();
    errors->clearErrorQueue();
    errors->Release();
  }
}

// An MP4 plays from a server that answers no ranges when its index comes first: with the one
// request the engine makes, as it plays the same file from a server that serves ranges.
TEST_F(MediaPlayerTest, AnMp4PlaysFromAServerWithoutRangesFromItsOneRequest) {
  // The first file is served without ranges and has its index in front; the second has its index
  // at the end and is served with ranges, so that the reader can jump to it. Together with the
  // failure test they show that position of the index and ranges decide, not the format.
  qvtest::HttpResponse served;
  served.ranges = qvtest::HttpResponse::Ranges::kServed;
  server.ServeFile("/clip.mp4", QV_BINARY_DIR "/test-media/clip.mp4", "video/mp4");
  server.ServeFile("/served/index-at-end.mp4", kIndexAtEnd, "video/mp4", served);
  struct Case {
    std::string path;
    bool oneRequest;  // else as many as the engine's reader asks for parts
  } cases[] = {{"/clip.mp4", true}, {"/served/index-at-end.mp4", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    host.log.clear();
    // The server counts requests over its whole life, so only the difference belongs to this case.
    const size_t before = server.RequestCount();
    PutUrl(server.Url(c.path));
    ASSERT_TRUE(WaitFor("state 3")) << ::testing::PrintToString(host.log);
    EXPECT_EQ(host.log, std::vector<std::string>({"state 9", "state 6", "state 3"}));
    // One request is a firm number only where no ranges are served: a second one would mean that
    // the file was opened again from its start. With ranges the count depends on how the reader
    // asks for parts, so it is left unchecked.
    if (c.oneRequest) {
      EXPECT_EQ(server.RequestCount() - before, 1u);
    }
    Stop();
  }
}

// A failure the control finds inside the host's call is fired after the call has returned, from
// the event loop, so that the host has taken the play as begun; a stop before then drops it.
TEST_F(MediaPlayerTest, AFailureFoundInsideTheCallComesAfterItReturnsAndAStopDropsIt) {
  // A playlist that can be read but has no entry. It is local, so the control can find this out
  // while the host's call is still running, as it can for the refused scheme and the missing
  // engine.
  const std::string empty = Root() + "/empty.asx";
  qvtest::WriteFile(empty, "<asx version=\"3.0\"></asx>");
  struct Case {
    const char* name;
    std::string address;
    bool engineMissing;
  } cases[] = {
      // First: the control keeps the engine it made once.
      {"no engine", server.Url("/clip.ts"), true},
      {"a scheme the control does not play", "ftp://127.0.0.1/clip.ts", false},
      {"a local playlist without an entry", "file:\\\\" + empty, false},
  };
  for (const Case& c : cases) {
    // Each failure is tried twice: once left to arrive, once with a stop before the event loop has
    // run. Up to that point both runs must look the same to the host: "state 9" in the log and a
    // transitioning state, with no sign of the failure.
    for (bool stopFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (stopFirst ? ", stopped at once" : ""));
      host.log.clear();
      qvtest::SetMediaEngineMissing(c.engineMissing);
      PutUrl(c.address);
      EXPECT_EQ(host.log, std::vector<std::string>({"state 9"}));
      EXPECT_EQ(PlayState(), wmppsTransitioning);
      // The failure is known but not yet fired. The stop answers with "state 1", as for a play
      // that had begun, and the pause after it shows that the waiting error was dropped and not
      // merely late.
      if (stopFirst) {
        Stop();
        Settle();
        EXPECT_EQ(host.log, std::vector<std::string>({"state 9", "state 1"}));
      } else {
        // No "state 6" stands between the start and the error, since no engine got as far as
        // buffering.
        ASSERT_TRUE(WaitFor("media error")) << ::testing::PrintToString(host.log);
        EXPECT_EQ(host.log, std::vector<std::string>({"state 9", "error", "media error"}));
        EXPECT_EQ(PlayState(), wmppsUndefined);
      }
      // The setting outlives this play, so it is put back before the next round, which may need
      // the engine.
      qvtest::SetMediaEngineMissing(false);
    }
  }
}

TEST_F(MediaPlayerTest, ANewPlayRightAfterAStopSeesNothingOfThePreviousOne) {
  PutUrl(server.Url("/clip.ts"));
  ASSERT_TRUE(WaitFor("state 3")) << ::testing::PrintToString(host.log);
  // Stop and load at once, as a host does on a new station: the stop inside its call, then the
  // new play alone.
  host.log.clear();
  // No event loop runs between the two commands, so whatever the engine still had to report of the
  // first play can arrive only after the second has begun. That is the moment when an old event
  // could be taken for one of the new play.
  Stop();
  PutUrl(server.Url("/missing.ts"));
  EXPECT_EQ(host.log, std::vector<std::string>({"state 1", "state 9"}));
  ASSERT_TRUE(WaitFor("media error")) << ::testing::PrintToString(host.log);
  Settle();
  // The new play fails on purpose. A late state of the clip would stand between these entries or
  // behind them, where the comparison of the whole log finds it.
  EXPECT_EQ(host.log, std::vector<std::string>({"state 1", "state 9", "error", "media error"}));

  // A new address while one plays stops it inside the call; the second play runs to its end.
  host.onError = nullptr;
  host.log.clear();
  PutUrl(server.Url("/clip.ts"));
  ASSERT_TRUE(WaitFor("state 3")) << ::testing::PrintToString(host.log);
  host.log.clear();
  // The same address again is a new play too, not a command without effect: the old one is stopped
  // first, then the new one begins, both inside this call. The sequence at the end has one "end of
  // stream", so the first play did not report its own.
  PutUrl(server.Url("/clip.ts"));
  EXPECT_EQ(host.log, std::vector<std::string>({"state 1", "state 9"}));
  ASSERT_TRUE(WaitFor("end of stream")) << ::testing::PrintToString(host.log);
  Settle();
  EXPECT_EQ(host.log, std::vector<std::string>({"state 1", "state 9", "state 6", "state 3", "state 8",
                                                "end of stream", "state 1"}));
}

// A remote playlist whose server answers only when the test lets it; its entry is a clip of its
// own, so that whether anything of its play went on shows in the server's requests.
qvtest::HttpResponse SlowPlaylist(const std::string& entry) {
  // The entry's address is the caller's choice, and a path that no other play uses is what makes
  // Requested() a proof that the playlist was followed.
  qvtest::HttpResponse r = qvtest::HttpResponse::Text("<asx version=\"3.0\"><entry><ref href=\"" + entry +
                                                       "\"/></entry></asx>", "video/x-ms-asf");
  // The request is accepted and counted, but the answer waits until the server's Release().
  r.hold = true;
  return r;
}

// Compares exact paths over all requests since the server started. It cannot tell one play from
// another, so a path that must stay unrequested has to belong to one test alone.
bool Requested(const qvtest::HttpTestServer& server, const std::string& path) {
  for (const qvtest::HttpRequest& r : server.Requests())
    if (r.path == path) return true;
  return false;
}

TEST_F(MediaPlayerTest, ARemotePlaylistIsReadWhileTheEventLoopGoesOn) {
  server.ServeFile("/entry.ts", kClip, "video/mp2t");
  server.Serve("/slow.asx", SlowPlaylist(server.Url("/entry.ts")));
  // The clip's engine events are still to come when the playlist's play begins: none of them
  // reaches the play that waits for its playlist.
  PutUrl(server.Url("/clip.ts"));
  // Replaces a play that has not yet run the event loop once. The first play still gets its stop,
  // so the log reads 9, 1 for the clip and 9 for the playlist.
  PutUrl(server.Url("/slow.asx"));
  EXPECT_EQ(host.log, std::vector<std::string>({"state 9", "state 1", "state 9"}));
  // Waits until the request hangs at the server. Before that, a timer that fires would prove
  // nothing about the event loop during a fetch.
  ASSERT_TRUE(qvtest::PumpUntil([&] { return server.WaitingClients() == 1; }, kPlayTimeoutMs));
  // The server still holds its answer, and the user-interface thread handles its messages.
  host.SetTimer(1, 10, nullptr);
  ASSERT_TRUE(WaitFor("timer")) << ::testing::PrintToString(host.log);
  Settle();
  // The client is still waiting and the control still says transitioning, so the timer was handled
  // during the fetch and not after it.
  EXPECT_EQ(server.WaitingClients(), 1u);
  EXPECT_EQ(PlayState(), wmppsTransitioning);
  server.Release();
  ASSERT_TRUE(WaitFor("state 3")) << ::testing::PrintToString(host.log);
  // "timer" stands before "state 6": buffering begins only once the playlist has been released and
  // read. Its entry then plays with the same states as a plain clip.
  EXPECT_EQ(host.log, std::vector<std::string>({"state 9", "state 1", "state 9", "timer", "state 6", "state 3"}));
  EXPECT_TRUE(Requested(server, "/entry.ts"));
}

TEST_F(MediaPlayerTest, NothingOfAPlayWaitingForItsPlaylistArrivesAfterItIsStoppedOrReplaced) {
  server.ServeFile("/stale.ts", kClip, "video/mp2t");
  // Two questions make four cases: is the answer still held or already delivered when the command
  // comes, and is the command a stop or a new address. The expected log depends only on the
  // second, because a fetch that is no longer wanted must look the same at any stage.
  struct Case {
    const char* name;
    bool answeredFirst;  // the answer is on its way before the command
    bool newAddress;     // a new address instead of a stop
    std::vector<std::string> log;
  } cases[] = {
      {"stop while the server holds the answer", false, false, {"state 9", "state 1"}},
      {"stop with the answer on its way", true, false, {"state 9", "state 1"}},
      {"new address while the server holds the answer", false, true,
       {"state 9", "state 1", "state 9", "state 6", "state 3", "state 8", "end of stream", "state 1"}},
      {"new address with the answer on its way", true, true,
       {"state 9", "state 1", "state 9", "state 6", "state 3", "state 8", "end of stream", "state 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A server for each case keeps the held answer and the number of waiting clients apart from
    // the other cases. The entry itself lies on the fixture's server, where the check at the end
    // looks for it.
    qvtest::HttpTestServer slow;
    slow.Serve("/slow.asx", SlowPlaylist(server.Url("/stale.ts")));
    host.log.clear();
    PutUrl(slow.Url("/slow.asx"));
    ASSERT_TRUE(slow.WaitForRequests(1, std::chrono::milliseconds(kPlayTimeoutMs)));
    if (c.answeredFirst) {
      // Sleeping instead of pumping is the point: the fetch can finish, but its result stays
      // queued for the user-interface thread. The loop waits up to 200 times 5 ms for the server
      // to be done with the client, and the 100 ms after it leave the client time to read.
      slow.Release();
      // Without running the event loop: the result is sent and read, but not yet handled.
      for (int i = 0; i < 200 && slow.WaitingClients() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (c.newAddress) {
      // The clip runs to its end, which gives a late playlist a long time to interfere. The clip
      // has the path /clip.ts, so a request for /stale.ts could come only from the dropped
      // playlist.
      PutUrl(server.Url("/clip.ts"));
      ASSERT_TRUE(WaitFor("end of stream")) << ::testing::PrintToString(host.log);
    } else {
      Stop();
    }
    // Where the answer was held back it is let go only now, after the command. An answer that
    // arrives this late has to be ignored as well.
    slow.Release();
    Settle();
    EXPECT_EQ(host.log, c.log);
    // The log alone would not show a fetch that went on in silence; a request for the playlist's
    // entry would.
    EXPECT_FALSE(Requested(server, "/stale.ts"));
  }
}

TEST_F(MediaPlayerTest, DestroyingTheControlDuringAFetchEndsTheFetchAtOnce) {
  server.Serve("/slow.asx", SlowPlaylist(server.Url("/clip.ts")));
  PutUrl(server.Url("/slow.asx"));
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::milliseconds(kPlayTimeoutMs)));
  // The client has to be hanging at the server at this point, or there would be no fetch for the
  // destruction to end.
  ASSERT_EQ(server.WaitingClients(), 1u);
  // The server gives its answer once the client has hung up, or else after a while; a control
  // that waited for the fetch to end by itself would get that answer first.
  bool hungUpFirst = false;
  // Needs a thread of its own, because the test's thread is inside DestroyWindow() meanwhile. It
  // looks every 10 ms, at most 500 times, and then releases the answer in any case, so that a
  // control which waits for its fetch makes the test fail after about 5 seconds and not hang.
  std::thread answer([&] {
    for (int i = 0; i < 500 && !hungUpFirst; ++i) {
      hungUpFirst = server.WaitingClients() == 0;
      if (!hungUpFirst) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    server.Release();
  });
  control.DestroyWindow();
  // The join comes before the flag is read: only then has the other thread finished writing it.
  answer.join();
  EXPECT_TRUE(hungUpFirst);
  Settle();
  // Destroying the control reports nothing, neither a stop nor an error, also not once the event
  // loop runs again.
  EXPECT_EQ(host.log, std::vector<std::string>({"state 9"}));
}

TEST_F(MediaPlayerTest, PauseAndPlayChangeTheStateInsideTheCall) {
  PutUrl(server.Url("/clip.ts"));
  ASSERT_TRUE(WaitFor("state 3")) << ::testing::PrintToString(host.log);
  IWMPControls3* controls = SubObject<IWMPControls3>(DISPID_WMPCORE_CONTROLS, IID_IWMPControls3);
  ASSERT_NE(controls, nullptr);
  host.log.clear();
  // The event comes inside the call, so the log is compared without pumping. The engine's own word
  // about the pause arrives later, and the state after Settle() shows that it changes nothing.
  controls->pause();
  EXPECT_EQ(host.log, std::vector<std::string>({"state 2"}));
  Settle();
  EXPECT_EQ(PlayState(), wmppsPaused);
  controls->play();
  EXPECT_EQ(host.log, std::vector<std::string>({"state 2", "state 3"}));
  controls->pause();
  controls->stop();
  // The log now holds 2, 3, 2, 1: pause, play, pause, stop. A stop is accepted from the paused
  // state too. The size of 4 checked below shows that the second stop adds no entry.
  EXPECT_EQ(host.log.back(), "state 1");
  // A stopped control stops again without a word.
  controls->stop();
  EXPECT_EQ(host.log.size(), 4u);
  controls->Release();
}

TEST_F(MediaPlayerTest, SettingsAndSubObjectsKeepWhatTheHostSets) {
  IWMPSettings2* settings = SubObject<IWMPSettings2>(DISPID_WMPCORE_SETTINGS, IID_IWMPSettings2);
  ASSERT_NE(settings, nullptr);
  long volume = -1;
  settings->get_volume(&volume);
  // The volume of a new control, before the host has set any.
  EXPECT_EQ(volume, 50);
  struct Case {
    // A value outside 0 to 100 is moved to the nearer end and not refused: 150 reads back as 100,
    // -5 as 0.
    long put, get;
  } volumes[] = {{0, 0}, {73, 73}, {100, 100}, {150, 100}, {-5, 0}};
  for (const Case& c : volumes) {
    settings->put_volume(c.put);
    settings->get_volume(&volume);
    EXPECT_EQ(volume, c.get) << c.put;
  }
  // Set to the opposite of the expected answer, so that a call which writes nothing fails the
  // check.
  VARIANT_BOOL mute = VARIANT_TRUE;
  settings->get_mute(&mute);
  EXPECT_EQ(mute, VARIANT_FALSE);
  settings->put_mute(VARIANT_TRUE);
  settings->get_mute(&mute);
  EXPECT_EQ(mute, VARIANT_TRUE);
  settings->Release();

  // No CD-ROM drive: the collection is there, its first item is not.
  IWMPCdromCollection* drives = SubObject<IWMPCdromCollection>(DISPID_WMPCORE_CDROMCOLLECTION, IID_IWMPCdromCollection);
  ASSERT_NE(drives, nullptr);
  // Preset to a value that is no object: the failing call has to write null itself, since a host
  // that looks only at the pointer would otherwise use whatever was in it. The media pointer below
  // is preset for the same reason, though that call succeeds.
  IWMPCdrom* drive = reinterpret_cast<IWMPCdrom*>(1);
  EXPECT_TRUE(FAILED(drives->item(0, &drive)));
  EXPECT_EQ(drive, nullptr);
  drives->Release();

  // Objects answer only to their own interface.
  EXPECT_EQ(SubObject<IWMPNetwork>(DISPID_WMPCORE_SETTINGS, IID_IWMPNetwork), nullptr);
  // Without an address there is no current media.
  LPDISPATCH media = reinterpret_cast<LPDISPATCH>(1);
  control.InvokeHelper(DISPID_WMPCORE_CURRENTMEDIA, DISPATCH_PROPERTYGET, VT_DISPATCH, &media, nullptr);
  EXPECT_EQ(media, nullptr);
}

TEST_F(MediaPlayerTest, ATestCanTakeSubObjectsAway) {
  // Both arguments are bit masks in which the bit number is the property's DISPID, so they can
  // name properties with numbers below 32. One property is taken away through each mask, and the
  // host finds no usable object in either case. Two zeros give both back, which the last check
  // confirms for the network object on the same control.
  qvtest::SetMediaSubObjectFaults(1u << DISPID_WMPCORE_ERROR, 1u << DISPID_WMPCORE_NETWORK);
  LPDISPATCH error = reinterpret_cast<LPDISPATCH>(1);
  control.InvokeHelper(DISPID_WMPCORE_ERROR, DISPATCH_PROPERTYGET, VT_DISPATCH, &error, nullptr);
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(SubObject<IWMPNetwork>(DISPID_WMPCORE_NETWORK, IID_IWMPNetwork), nullptr);
  qvtest::SetMediaSubObjectFaults(0, 0);
  IWMPNetwork* network = SubObject<IWMPNetwork>(DISPID_WMPCORE_NETWORK, IID_IWMPNetwork);
  ASSERT_NE(network, nullptr);
  network->Release();
}

TEST_F(MediaPlayerTest, TheMouseOverTheControlReachesTheHost) {
  // Events of the control in its own co-ordinates, and the buttons as messages to the host's
  // window in the host's co-ordinates, as if the control were not there.
  control.MoveWindow(20, 10, 300, 200);
  host.ShowWindow(SW_SHOWNA);
  qvtest::Pump();
  host.log.clear();
  qvtest::MouseMove(&control, 5, 6);
  // The control lies at 20,10 in the host, so a point of the control gets that added in the host's
  // messages: 30,40 becomes 50,50 and 7,8 becomes 27,18. The log shows each event of the control
  // before the window message of the same click.
  qvtest::MousePress(&control, 30, 40, true);
  qvtest::MouseRelease(&control, 30, 40, true);
  qvtest::MouseDoubleClick(&control, 7, 8);
  // A double click gives two "down" events before its own. The first press also reaches the host's
  // window, but the host has no handler for a plain left press, so only WM_LBUTTONDBLCLK is
  // listed.
  std::vector<std::string> wanted = {"move 0 5,6", "down 2 30,40", "WM_RBUTTONDOWN 50,50", "down 1 7,8",
                                     "down 1 7,8", "double click 1 7,8", "WM_LBUTTONDBLCLK 27,18"};
  std::vector<std::string> seen;
  // Keeps a move only while nothing has been kept yet. The first entry must be the move, and
  // further moves that come with the clicks do not matter; all other entries keep their order.
  for (const std::string& e : host.log)
    if (e.rfind("move", 0) != 0 || seen.empty()) seen.push_back(e);  // one move is enough
  EXPECT_EQ(seen, wanted);
}

TEST_F(MediaPlayerTest, AHandlerMayDestroyTheControlInsideItsEvent) {
  struct Case {
    const char* name;
    // The state at which the handler strikes. Transitioning is reported while PutUrl is still
    // running, so control returns into a call of a destroyed window; playing is reported from the
    // event loop.
    long state;
    std::string address;
  } cases[] = {
      {"while the command runs", wmppsTransitioning, server.Url("/clip.ts")},
      {"in a queued event", wmppsPlaying, server.Url("/clip.ts")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case has destroyed the control, so the next one needs a new one. It gets the
    // same ID, since the host's sink map knows no other.
    if (!control.m_hWnd) {
      ASSERT_TRUE(control.CreateControl(CLSID_WindowsMediaPlayer, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 64, 36),
                                        &host, kControlId));
    }
    host.log.clear();
    host.onState = [&](long state) {
      if (state == c.state) control.DestroyWindow();
    };
    PutUrl(c.address);
    // In the first case the window is gone before this wait begins. In both, the last entry has to
    // be the state that destroyed the control: nothing more of the play may reach the host
    // afterwards.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !control.m_hWnd; }, kPlayTimeoutMs));
    Settle();
    EXPECT_EQ(host.log.back(), "state " + std::to_string(c.state));
    // The handler refers to locals of this test, so it must not stay behind in the host, which
    // lives longer than they do.
    host.onState = nullptr;
  }
}

using qvtest::RtspTestServer;

TEST_F(MediaPlayerTest, AnRtspStreamPlaysAsItIs) {
  RtspTestServer rtsp;
  // Without a port the address below would be useless, so a server that did not start is named as
  // the cause, not the control.
  ASSERT_GT(rtsp.Port(), 0) << "the RTSP test server did not start";
  PutUrl("rtsp://127.0.0.1:" + std::to_string(rtsp.Port()) + "/live");
  ASSERT_TRUE(WaitFor("state 3")) << ::testing::PrintToString(host.log);
  EXPECT_EQ(host.log, std::vector<std::string>({"state 9", "state 6", "state 3"}));
  Stop();
  EXPECT_EQ(host.log.back(), "state 1");
  Settle();
  // Three states of the play and the stop. A live stream has no end to report, and stopping it
  // leaves nothing behind that arrives later.
  EXPECT_EQ(host.log.size(), 4u);
}

// ---- playlists as servers send them ----------------------------------------------------------

std::string Utf16(const std::string& ascii, bool little) {
  // The byte order mark decides how a reader takes the pairs that follow: FF FE for the low byte
  // first, FE FF for the high byte first.
  std::string out = little ? std::string("\xFF\xFE") : std::string("\xFE\xFF");
  for (char c : ascii) {
    // For ASCII the high byte is zero, so "<" becomes 3C 00 or 00 3C. Other characters would come
    // out wrong, which is why the input is limited to ASCII.
    if (little) {
      out += c;
      out += '\0';
    } else {
      out += '\0';
      out += c;
    }
  }
  return out;
}

// An ASX of one entry with these references.
std::string Asx(const std::string& refs) { return "<asx version=\"3.0\"><entry>" + refs + "</entry></asx>"; }

// One row for each form of playlist. An empty `body` means that the address itself is media:
// `file` is then served there, and `played` is the same path as `path`.
struct FormCase {
  const char* name;
  std::string path;         // where the playlist is served
  std::string body;
  std::string contentType;
  std::string played;       // the path of the clip that must play
  std::string file = kClip;  // served at the path when there is no body
};

// A clip larger than the playlist cap, its index first so that it plays as it arrives.
std::string MakeLargeClip(const std::string& path) {
  // The noise filter compresses badly and brings two seconds of picture above the playlist cap;
  // "+faststart" moves the index to the front. The path stands between single quotes in a shell
  // command, so it must not contain one. The result is empty when ffmpeg fails, which callers have
  // to check.
  std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x180:rate=25:duration=2 -f lavfi "
                    "-i sine=frequency=440:duration=2 -vf noise=alls=40:allf=t -c:v mpeg4 -q:v 6 -c:a aac "
                    "-movflags +faststart -shortest '" + path + "'";
  return std::system(cmd.c_str()) == 0 ? path : std::string();
}

TEST_F(MediaPlayerTest, EveryFormOfPlaylistPlaysItsEntryAndNothingInAComment) {
  // An address that only skipped parts of the playlists contain. It is not served at all; any
  // request for it is a mistake, and the requests are looked through once after all cases.
  const std::string trap = server.Url("/trap.ts");
  const std::string large = MakeLargeClip(Root() + "/large.mp4");
  ASSERT_FALSE(large.empty());
  // The case of the oversized media file means something only if the file really is above the cap,
  // so this is checked and not assumed from the encoder's settings.
  ASSERT_GT(std::filesystem::file_size(large), qvmedia::kMaxPlaylistBytes);
  const FormCase cases[] = {
      {"a reference relative to the playlist", "/lists/a/rel.asx", Asx("<ref href=\"../clips/rel.ts\"/>"),
       "video/x-ms-asf", "/lists/clips/rel.ts"},
      {"a BASE element", "/lists/based.asx",
       "<asx version=\"3.0\"><base href=\"" + server.Url("/based/") + "\"/><entry><ref href=\"b.ts\"/></entry></asx>",
       "video/x-ms-asf", "/based/b.ts"},
      {"values without quotes, elements in any case, attributes over lines", "/lists/loose.asx",
       "<ASX VERSION=3.0>\r\n<Entry>\r\n  <REF\r\n    HREF =\r\n    " + server.Url("/loose.ts") +
           "\r\n  /></Entry></ASX>\r\n", "video/x-ms-asf", "/loose.ts"},
      {"comments and CDATA are skipped", "/lists/comment.asx",
       "<asx><!-- <ref href=\"" + trap + "\"/> --><entry><![CDATA[<ref href=\"" + trap + "\"/>]]>" +
           "<ref href=\"" + server.Url("/commented.ts") + "\"/></entry></asx>", "video/x-ms-asf", "/commented.ts"},
      {"UTF-8 with its mark", "/lists/u8.asx", "\xEF\xBB\xBF" + Asx("<ref href=\"" + server.Url("/u8.ts") + "\"/>"),
       "video/x-ms-asf", "/u8.ts"},
      {"UTF-16 little-endian with its mark", "/lists/u16le.asx",
       Utf16(Asx("<ref href=\"" + server.Url("/u16le.ts") + "\"/>"), true), "video/x-ms-asf", "/u16le.ts"},
      {"UTF-16 big-endian with its mark", "/lists/u16be.asx",
       Utf16(Asx("<ref href=\"" + server.Url("/u16be.ts") + "\"/>"), false), "video/x-ms-asf", "/u16be.ts"},
      {"the [Reference] form", "/lists/ref.asx",
       "[Reference]\r\nRef1=" + server.Url("/reference.ts") + "\r\nRef2=" + trap + "\r\n", "video/x-ms-asf",
       "/reference.ts"},
      {"a media file named as a playlist", "/lists/media.asx", std::string(), "video/x-ms-asf", "/lists/media.asx"},
      {"a media file larger than a playlist can be, named as one", "/lists/misnamed.asx", std::string(),
       "video/x-ms-asf", "/lists/misnamed.asx", large},
      {"a script's playlist by its content type", "/list.php?id=4",
       Asx("<ref href=\"" + server.Url("/script.ts") + "\"/>"), "video/x-ms-wvx", "/script.ts"},
      {"a script's playlist by its first bytes", "/list.asp",
       Asx("<ref href=\"" + server.Url("/sniffed.ts") + "\"/>"), "application/octet-stream", "/sniffed.ts"},
      {"a script that serves media", "/stream.php", std::string(), "video/mp2t", "/stream.php"},
      {"a playlist another one names", "/lists/outer.wax", "<asx><entryref href=\"inner.asx\"/></asx>",
       "audio/x-ms-wax", "/inner.ts"},
      {"a playlist an entry's reference names", "/lists/refers.asx", Asx("<ref href=\"inner.asx\"/>"),
       "video/x-ms-asf", "/inner.ts"},
      {"an entry's own href", "/lists/own.asx",
       "<ASX VERSION=\"3.0\"><ENTRY HREF=\"" + server.Url("/own.ts") + "\"></ENTRY></ASX>", "video/x-ms-asf", "/own.ts"},
  };
  // Named by two of the cases, once through an ENTRYREF and once through an entry's plain
  // reference. Its own reference begins with a slash and so resolves to the root of the server,
  // not to /lists.
  server.Serve("/lists/inner.asx", qvtest::HttpResponse::Text(Asx("<ref href=\"/inner.ts\"/>"), "video/x-ms-asf"));
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The clip is served first and the case's own answer second. Where `path` and `played` are the
    // same, the later one has to stand, or the large file and the content type of the case would
    // never be used.
    server.ServeFile(c.played, kClip, "video/mp2t");
    if (!c.body.empty()) server.Serve(c.path, qvtest::HttpResponse::Text(c.body, c.contentType));
    else server.ServeFile(c.path, c.file, c.contentType);
    host.log.clear();
    PutUrl(server.Url(c.path));
    // Waits for either outcome, so that a form which is not understood fails at once instead of
    // using up the whole time limit.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return host.Has("state 3") || host.Has("error"); }, kPlayTimeoutMs));
    EXPECT_TRUE(host.Has("state 3")) << "failed instead";
    // Playing alone could come from a wrong address; the request shows that the expected clip was
    // the one.
    EXPECT_TRUE(Requested(server, c.played));
    Stop();
  }
  EXPECT_FALSE(Requested(server, "/trap.ts")) << "an address in a comment, CDATA or a later entry was requested";
}

TEST_F(MediaPlayerTest, AFileOfPlaylistFormsOnThisMachinePlaysToo) {
  // The same forms read from local files, as the hosts' temporary playlists are.
  struct LocalCase {
    // `played` is empty where the clip lies on this machine. The server sees nothing of such a
    // play, so only the state can be checked.
    const char* name;
    std::string file;
    std::string body;
    std::string played;
  } cases[] = {
      {"UTF-16 with its mark", "u16.asx", Utf16(Asx("<ref href=\"" + server.Url("/local16.ts") + "\"/>"), true),
       "/local16.ts"},
      {"a comment before the entry", "c.asx",
       "<asx><!-- " + server.Url("/trap.ts") + " --><entry><ref href=" + server.Url("/localc.ts") + "></entry></asx>",
       "/localc.ts"},
      {"a playlist over HTTP named by a local one", "outer.asx",
       "<asx><entryref href=\"" + server.Url("/lists/remote.asx") + "\"/></asx>", "/remote.ts"},
      {"a media file named as a playlist", "media.asx", qvtest::ReadFile(kClip), ""},
      {"a playlist beside it, by a relative reference", "rel.asx", Asx("<ref href=\"media.asx.ts\"/>"), ""},
  };
  // A real clip beside the playlists, so that the relative reference of the last case has
  // something to play. The references inside local files are resolved against the folder they lie
  // in.
  qvtest::WriteFile(Root() + "/media.asx.ts", qvtest::ReadFile(kClip));
  server.Serve("/lists/remote.asx", qvtest::HttpResponse::Text(Asx("<ref href=\"/remote.ts\"/>"), "video/x-ms-asf"));
  for (const LocalCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.played.empty()) server.ServeFile(c.played, kClip, "video/mp2t");
    qvtest::WriteFile(Root() + "/" + c.file, c.body);
    host.log.clear();
    // The literal stands for "file:" and two backslashes, the form in which a host hands over a
    // local playlist, followed by the path with normal slashes.
    PutUrl("file:\\\\" + Root() + "/" + c.file);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return host.Has("state 3") || host.Has("error"); }, kPlayTimeoutMs));
    EXPECT_TRUE(host.Has("state 3")) << "failed instead";
    if (!c.played.empty()) {
      EXPECT_TRUE(Requested(server, c.played));
    }
    Stop();
  }
  EXPECT_FALSE(Requested(server, "/trap.ts"));
}

TEST_F(MediaPlayerTest, APlaylistFromTheNetworkNamesNoLocalFileAtAnyLevel) {
  // A clip on this machine, and playlists on the server that name it in every way.
  const std::string local = Root() + "/local.ts";
  // The file must be a clip that plays. If it were missing or broken, the cases below would end in
  // an error for that reason, and the rule would go untested. The local playlist written next is
  // likewise a valid one.
  qvtest::WriteFile(local, qvtest::ReadFile(kClip));
  qvtest::WriteFile(Root() + "/local.asx", Asx("<ref href=\"" + local + "\"/>"));
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"an absolute path", Asx("<ref href=\"" + local + "\"/>")},
      {"a file address", Asx("<ref href=\"file://" + local + "\"/>")},
      {"a BASE on this machine", "<asx><base href=\"file://" + Root() + "/\"/><entry><ref href=\"local.ts\"/></entry></asx>"},
      {"a local playlist named by the remote one", "<asx><entryref href=\"file://" + Root() + "/local.asx\"/></asx>"},
      {"the [Reference] form", "[Reference]\r\nRef1=" + local + "\r\n"},
      {"a remote playlist naming one that names the file", "<asx><entryref href=\"/lists/level1.asx\"/></asx>"},
  };
  // The file is named one level down here: the first playlist names only this one on the server,
  // which is allowed, and the rule has to hold for what this one names.
  server.Serve("/lists/level1.asx", qvtest::HttpResponse::Text(Asx("<ref href=\"file://" + local + "\"/>"), "video/x-ms-asf"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same path is given a new body for each case, so every body is resolved against the same
    // address.
    server.Serve("/lists/net.asx", qvtest::HttpResponse::Text(c.body, "video/x-ms-asf"));
    host.log.clear();
    PutUrl(server.Url("/lists/net.asx"));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return host.Has("state 3") || host.Has("error"); }, kPlayTimeoutMs));
    EXPECT_FALSE(host.Has("state 3")) << "a local file played";
    // Leaving out the only reference leaves the playlist without an entry, so the host gets the
    // ordinary error, once. The short pump after it keeps late events of this case out of the next
    // log.
    EXPECT_EQ(host.Count("error"), 1u);
    qvtest::Pump(200);
  }
}

TEST_F(MediaPlayerTest, AFileWrittenFromTheNetworkIsReadUnderItsRuleWhereverItLies) {
  // Files on this machine a playlist could name, and files written from a listing's text that
  // name them beside a stream; only the stream plays from those.
  const std::string local = Root() + "/local.ts";
  qvtest::WriteFile(local, qvtest::ReadFile(kClip));
  qvtest::WriteFile(Root() + "/local.asx", Asx("<ref href=\"" + local + "\"/>"));
  server.ServeFile("/net.ts", kClip, "video/mp2t");
  struct Case {
    const char* name;
    std::string body;
    // True in one case only: there the local path stands beside a stream, and dropping the path
    // must not drop the stream as well. In the others everything in the file is local, so nothing
    // is left to play.
    bool plays;  // the stream beside them
  } cases[] = {
      {"a path", Asx("<ref href=\"" + local + "\"/><ref href=\"" + server.Url("/net.ts") + "\"/>"), true},
      {"a file address", Asx("<ref href=\"file://" + local + "\"/>"), false},
      {"a reference beside the file", Asx("<ref href=\"local.ts\"/>"), false},
      {"a local playlist", "<asx><entryref href=\"" + Root() + "/local.asx\"/></asx>", false},
      {"a local playlist as an entry", Asx("<ref href=\"" + Root() + "/local.asx\"/>"), false},
      {"media itself", qvtest::ReadFile(kClip), false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new name for each case, so that a mark set for one file cannot be what decides another.
    const std::string written = Root() + "/written" + std::to_string(++n) + ".asx";
    qvtest::WriteFile(written, c.body);
    // Set after the file is written and before it is played. Without the mark the same contents
    // count as a local playlist, which may name local files; even a clip under a playlist's name,
    // which plays unmarked, is refused here.
    qvmedia::MarkNetworkFile(written);
    host.log.clear();
    size_t before = server.RequestCount();
    PutUrl("file:\\\\" + written);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return host.Has("state 3") || host.Has("error"); }, kPlayTimeoutMs));
    EXPECT_EQ(host.Has("state 3"), c.plays);
    // Checked in both directions: a case that plays must have asked the server, which rules out
    // that the local file played in its place, and a case that fails must not have asked at all.
    EXPECT_EQ(server.RequestCount() > before, c.plays) << "only the stream is played";
    Stop();
    qvtest::Pump(200);
  }
}

TEST_F(MediaPlayerTest, EveryRequestOfThePlayersCarriesTheProgramsAgentName) {
  server.ServeFile("/agent.ts", kClip, "video/mp2t");
  server.Serve("/agent.asx", qvtest::HttpResponse::Text(Asx("<ref href=\"/agent.ts\"/>"), "video/x-ms-asf"));
  // Names the clip twice, once by a rooted path and once by its full address, so both ways of
  // writing an entry end at the same request.
  server.Serve("/agent.ram", qvtest::HttpResponse::Text("/agent.ts\r\n" + server.Url("/agent.ts") + "\r\n",
                                                        "audio/x-pn-realaudio"));
  PutUrl(server.Url("/agent.asx"));
  ASSERT_TRUE(WaitFor("state 3")) << ::testing::PrintToString(host.log);
  Stop();
  CWnd rm;
  // The next ID, so that events of this control do not enter the host's log through the map of the
  // first one.
  ASSERT_TRUE(rm.CreateControl(CLSID_RealPlayer, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 64, 36), &host, kControlId + 1));
  static const BYTE params[] = VTS_BSTR;
  rm.InvokeHelper(DISPID_RM_SOURCE, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, server.Url("/agent.ram").c_str());
  rm.InvokeHelper(DISPID_RM_DOPLAY, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
  // Counts requests for the clip itself. The first player has made one already, so waiting for two
  // makes sure that the second player has got past its playlist and asked for the media too.
  auto clipRequests = [&] {
    size_t n = 0;
    for (const qvtest::HttpRequest& r : server.Requests()) n += r.path == "/agent.ts";
    return n;
  };
  ASSERT_TRUE(qvtest::PumpUntil([&] { return clipRequests() >= 2; }, kPlayTimeoutMs));
  rm.DestroyWindow();
  const std::string agent = program_invocation_short_name;
  // Checked first, so that a wrong name is reported here and not as a list of every request. The
  // name is the running program's, taken from the C library, and not a fixed text.
  ASSERT_EQ(qvmedia::PlayerAgent(), agent);
  std::vector<std::string> others;
  // Covers playlists as well as clips, since both are fetched in this test. The offending requests
  // are collected with what they sent, so that a failure shows them all.
  for (const qvtest::HttpRequest& r : server.Requests())
    if (r.Header("User-Agent") != agent) others.push_back(r.path + ": " + r.Header("User-Agent"));
  EXPECT_TRUE(others.empty()) << ::testing::PrintToString(others);
}

// ---- the control made from a dialog template's control site ------------------------------------

const AFX_DIALOG_ITEM kItems[] = {
    {"{6BF52A52-394A-11D3-B153-00C04F79FAA6}", "", 0, kControlId, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 200,
     100, 0},
};
constexpr UINT IDD_MEDIA_HOST = 9114;
// The template holds the address of the item list, the entry that of the template, and the table
// that of the entries. All four are constants of the whole program, so the table can stay
// registered after the test.
const AFX_DIALOG_TEMPLATE kTemplate = {TRUE,    0,       0,       200,     100,
                                       WS_CHILD | DS_SETFONT, 0, nullptr, "Verdana", 9, 0, 0, 0,
                                       nullptr, 0,       nullptr, kItems,  1};
const AFX_RESOURCE_ENTRY kEntries[] = {{5, nullptr, (WORD)IDD_MEDIA_HOST, nullptr, 0, nullptr, 0, &kTemplate}};
const AFX_RESOURCE_TABLE kTable = {0, nullptr, 0, kEntries, 1};

// A dialog that gets its player from the template instead of calling CreateControl. It has a sink
// map of its own, so the events go to `states` and not to the log of the fixture's host, although
// both controls use the same ID.
class CTemplateHost : public CDialog {
 public:
  CTemplateHost() : CDialog(IDD_MEDIA_HOST) {}
  CWnd m_player;
  std::vector<long> states;
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    // Ties m_player to the window that the template made. Until this exchange has run, m_player
    // has no window and cannot take a command.
    DDX_Control(pDX, kControlId, m_player);
  }
  void OnPlayStateChange(long state) { states.push_back(state); }
  DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CTemplateHost, CDialog)
  ON_EVENT(CTemplateHost, kControlId, DISPID_WMPCOREEVENT_PLAYSTATECHANGE, OnPlayStateChange, VTS_I4)
END_EVENTSINK_MAP()

TEST_F(MediaPlayerTest, ATemplatesControlSiteOfTheClassIdIsTheControl) {
  // Registration is for the whole process; the static makes it happen once even when the test is
  // run repeatedly.
  static bool registered = AfxRegisterResourceTable(&kTable);
  ASSERT_TRUE(registered);
  CTemplateHost dlg;
  ASSERT_TRUE(dlg.Create(IDD_MEDIA_HOST, &host));
  ASSERT_NE(dlg.m_player.m_hWnd, nullptr);
  static const BYTE params[] = VTS_BSTR;
  dlg.m_player.InvokeHelper(DISPID_WMPCORE_URL, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params,
                            server.Url("/clip.ts").c_str());
  // The event arrived inside the call, as with a control made by hand. Only after that does the
  // event loop bring the state to playing.
  EXPECT_EQ(dlg.states, std::vector<long>({wmppsTransitioning}));
  ASSERT_TRUE(qvtest::PumpUntil([&] { return dlg.states.back() == wmppsPlaying; }, kPlayTimeoutMs));
  dlg.DestroyWindow();
  // A window of another class answers nothing.
  long state = -1;
  // The host is a plain window. The call does not fail loudly but writes 0 over the -1, so a
  // caller always gets a defined value.
  host.InvokeHelper(DISPID_WMPCORE_PLAYSTATE, DISPATCH_PROPERTYGET, VT_I4, &state, nullptr);
  EXPECT_EQ(state, 0);
}

// ---- addresses and playlists -----------------------------------------------------------------

TEST(MediaAddress, AddressesBecomeWhatTheEngineIsGiven) {
  using qvmedia::AddressKind;
  // The scheme is written in small letters and the rest kept as it is, since paths may depend on
  // case; "mms" becomes "mmsh". In a file address two backslashes become one slash. A query after
  // the name does not hide the ".asx" before it. Addresses without a known scheme or a full path
  // are refused.
  struct Case {
    const char* address;
    AddressKind kind;
    const char* url;
  } cases[] = {
      {"http://127.0.0.1/live.ts", AddressKind::kStream, "http://127.0.0.1/live.ts"},
      // Schemes in any case play as the engine names them.
      {"HTTPS://example.invalid/a", AddressKind::kStream, "https://example.invalid/a"},
      {"HTTP://127.0.0.1/Live.TS", AddressKind::kStream, "http://127.0.0.1/Live.TS"},
      {"Rtsp://127.0.0.1:8554/Cam", AddressKind::kStream, "rtsp://127.0.0.1:8554/Cam"},
      {"MMST://media.invalid/TV", AddressKind::kStream, "mmst://media.invalid/TV"},
      {"MMS://media.invalid/TV", AddressKind::kStream, "mmsh://media.invalid/TV"},
      {"rtsp://127.0.0.1:8554/cam", AddressKind::kStream, "rtsp://127.0.0.1:8554/cam"},
      {"mms://media.invalid/tv", AddressKind::kStream, "mmsh://media.invalid/tv"},
      {"mmst://media.invalid/tv", AddressKind::kStream, "mmst://media.invalid/tv"},
      {"mmsh://media.invalid/tv", AddressKind::kStream, "mmsh://media.invalid/tv"},
      {"file:\\\\/tmp\\\\q\\\\zqvtempasx.asx", AddressKind::kLocalPlaylist, "/tmp/q/zqvtempasx.asx"},
      {"file:\\\\/home/u/clip.mpg", AddressKind::kLocalFile, "/home/u/clip.mpg"},
      {"file:///home/u/clip.mpg", AddressKind::kLocalFile, "/home/u/clip.mpg"},
      {"/home/u/list.M3U", AddressKind::kLocalPlaylist, "/home/u/list.M3U"},
      {"http://h.invalid/tv.asx?id=3", AddressKind::kRemotePlaylist, "http://h.invalid/tv.asx?id=3"},
      {"http://h.invalid/live.m3u8", AddressKind::kStream, "http://h.invalid/live.m3u8"},  // HLS is a stream
      {"ftp://h.invalid/a.ts", AddressKind::kRefused, ""},
      {"av://lavfi:testsrc", AddressKind::kRefused, ""},
      {"clip.ts", AddressKind::kRefused, ""},
      {"file:\\\\relative\\\\x.ts", AddressKind::kRefused, ""},
      {"", AddressKind::kRefused, ""},
  };
  for (const Case& c : cases) {
    qvmedia::MediaAddress a = qvmedia::ClassifyAddress(c.address);
    EXPECT_EQ(a.kind, c.kind) << c.address;
    // For refused addresses the expected text is empty, so a caller who forgets to look at the
    // kind has nothing to play.
    EXPECT_EQ(a.url, c.url) << c.address;
  }
}

TEST(MediaAddress, PlaylistsGiveTheirEntriesInOrderAndBounded) {
  // `address` is where the text is said to come from. It serves as the base for relative
  // references, and with an empty one they are left out. Entries that cannot be played are skipped
  // without ending the list, so the ones around them stay in order.
  struct Case {
    const char* name;
    std::string text;
    std::string address;
    std::vector<std::string> entries;
  } cases[] = {
      {"asx with entries merged into one", "<ASX><ENTRY><REF HREF=\"http://a.invalid/1\"/>\n<ref href='mms://b.invalid/2'>"
       "</entry></ASX>", "/tmp/x.asx", {"http://a.invalid/1", "mmsh://b.invalid/2"}},
      {"asx entities and blanks", "<asx><entry><ref href = \" http://a.invalid/?a=1&amp;b=2 \" /></entry></asx>",
       "/tmp/x.asx", {"http://a.invalid/?a=1&b=2"}},
      {"asx refs to refused schemes and playlists are left out",
       "<asx><entry><ref href=\"ftp://x.invalid/\"/><ref href=\"http://x.invalid/more.asx\"/>"
       "<ref href=\"http://x.invalid/ok\"/></entry></asx>", "/tmp/x.asx", {"http://x.invalid/ok"}},
      {"asx tags that only begin like a reference", "<asx><entry><refresh href=\"http://no.invalid/\"/>"
       "<ref\thref=\"http://a.invalid/1\"/></entry></asx>", "/tmp/x.asx", {"http://a.invalid/1"}},
      {"asx cut off inside a tag", "<asx><entry><ref href=\"http://a.invalid/1\"/><ref href=\"http://a.inv",
       "/tmp/x.asx", {"http://a.invalid/1"}},
      {"m3u with comments and CR LF", "#EXTM3U\r\n#EXTINF:-1,one\r\nhttp://a.invalid/1\r\n\r\nrtsp://a.invalid/2\r\n",
       "http://h.invalid/l.m3u", {"http://a.invalid/1", "rtsp://a.invalid/2"}},
      {"m3u relative entries", "one.ts\nsub/two.ts\n", "http://h.invalid/p/l.m3u?x=1",
       {"http://h.invalid/p/one.ts", "http://h.invalid/p/sub/two.ts"}},
      {"m3u relative to a local folder", "one.ts\n", "/srv/media/l.m3u", {"/srv/media/one.ts"}},
      {"nothing", "", "/tmp/l.m3u", {}},
      {"relative, rooted and scheme-relative references", "<asx><entry><ref href=\"a.ts\"/><ref href=\"/b.ts\"/>"
       "<ref href=\"./c/../d.ts?x=1&amp;y=2\"/><ref href=\"//other.invalid/e.ts\"/></entry></asx>",
       "http://h.invalid/p/q/list.asx?id=1",
       {"http://h.invalid/p/q/a.ts", "http://h.invalid/b.ts", "http://h.invalid/p/q/d.ts?x=1&y=2", "http://other.invalid/e.ts"}},
      {"a BASE inside an entry applies to that entry only",
       "<asx><base href=\"http://b.invalid/all/\"/><entry><base href=\"one/\"/><ref href=\"1.ts\"/></entry>"
       "<entry><ref href=\"2.ts\"/></entry></asx>", "http://h.invalid/l.asx",
       {"http://b.invalid/all/one/1.ts", "http://b.invalid/all/2.ts"}},
      {"character references and single quotes", "<asx><entry><ref href='http://h.invalid/&#97;&#x62;.ts'/></entry></asx>",
       "", {"http://h.invalid/ab.ts"}},
      {"a processing instruction and a declaration", "<?xml version=\"1.0\"?><!DOCTYPE asx><asx><entry>"
       "<ref href=\"http://h.invalid/1\"/></entry></asx>", "", {"http://h.invalid/1"}},
      {"an unclosed comment hides the rest", "<asx><entry><ref href=\"http://h.invalid/1\"/><!-- <ref href=\"http://h.invalid/2\"/>",
       "", {"http://h.invalid/1"}},
      {"references in any case, numbered in any order", "[Reference]\r\nREF2=http://h.invalid/2\r\nref1=http://h.invalid/1\r\n"
       "Refx=http://h.invalid/no\r\nBAK=http://h.invalid/no\r\n", "http://h.invalid/l.asx", {"http://h.invalid/2", "http://h.invalid/1"}},
      {"HLS is no list of entries", "#EXTM3U\n#EXT-X-TARGETDURATION:4\nseg1.ts\n", "http://h.invalid/live.m3u", {}},
      {"a relative reference without a base is refused", "<asx><entry><ref href=\"a.ts\"/></entry></asx>", "", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qvmedia::ReadPlaylist(c.text, c.address), c.entries) << c.name;

  std::string many;
  // A thousand valid entries, of which the first 256 are kept. They count from zero, so the last
  // one is 255: the list is cut at its end, not thinned out.
  for (int i = 0; i < 1000; ++i) many += "http://a.invalid/" + std::to_string(i) + "\n";
  std::vector<std::string> entries = qvmedia::ReadPlaylist(many, "/tmp/l.m3u");
  ASSERT_EQ(entries.size(), qvmedia::kMaxPlaylistEntries);
  EXPECT_EQ(entries.back(), "http://a.invalid/255");
  // Past the size bound nothing is read.
  std::string big(qvmedia::kMaxPlaylistBytes, '#');
  big += "\nhttp://a.invalid/late\n";
  EXPECT_TRUE(qvmedia::ReadPlaylist(big, "/tmp/l.m3u").empty());
}

// No stream needs an address of more than 4 KB, and a cut one would point elsewhere: a longer one
// is refused, as a station's address and as a playlist's entry of every form. A title is cut at
// the start of a character, a parameter past an address's length left out.
TEST(MediaAddress, AddressesPastTheirBoundAreRefusedAndTitlesCut) {
  const std::string head = "http://a.invalid/";
  // Exactly as long as allowed, so with `over`, one byte longer, the bound is tested from both
  // sides.
  const std::string longest = head + std::string(qvmedia::kMaxAddressBytes - head.size(), 'x');
  const std::string over = longest + "x";
  EXPECT_EQ(qvmedia::ClassifyAddress(longest.c_str()).url, longest);
  EXPECT_EQ(qvmedia::ClassifyAddress(over.c_str()).kind, qvmedia::AddressKind::kRefused);
  const struct {
    const char* form;
    std::string text, address;
  } lists[] = {
      {"m3u", longest + "\n" + over + "\n", "/tmp/l.m3u"},
      {"reference", "[Reference]\nRef1=" + longest + "\nRef2=" + over + "\n", "/tmp/l.asx"},
      {"asx", "<asx><entry><ref href=\"" + longest + "\"/><ref href=\"" + over + "\"/></entry></asx>", "/tmp/l.asx"},
  };
  // The long address stands behind the allowed one. Had it been cut instead of refused, it would
  // show up as a second entry that looks just like the first.
  for (const auto& l : lists)
    EXPECT_EQ(qvmedia::ReadPlaylist(l.text, l.address), std::vector<std::string>{longest}) << l.form;
  EXPECT_EQ(qvmedia::ReadRam(longest + "\n" + over + "\n"), std::vector<std::string>{longest});

  const size_t title = qvmedia::kMaxPlaylistTitleBytes;
  const std::string entry = "<entry><ref href=\"http://n.invalid/1\"/></entry>";
  struct Case {
    std::string title, written;
  } cases[] = {
      {std::string(title, 't'), std::string(title, 't')},
      {std::string(title + 1, 't'), std::string(title, 't')},
      {std::string(title - 1, 't') + "\xC3\xA9", std::string(title - 1, 't')},  // a letter across the bound
      {std::string(1000000, 't'), std::string(title, 't')},
  };
  for (const Case& c : cases) {
    const std::string written =
        qvmedia::WriteNetworkAsx("<asx><title>" + c.title + "</title>" + entry + "</asx>", "http://h.invalid/l.asx", nullptr);
    EXPECT_EQ(written, "<asx version=\"3.0\">\n<title>" + c.written + "</title>\n<entry>\n<ref href=\"http://n.invalid/1\"/>\n"
                       "</entry>\n</asx>\n") << c.title.size();
  }
  // The parameter that is one byte too long goes, while the one behind it and the entry remain. A
  // null count pointer is allowed for callers who need only the text.
  const std::string params = "<asx><entry><param name=\"a\" value=\"" + std::string(qvmedia::kMaxAddressBytes + 1, 'v') +
                             "\"/><param name=\"b\" value=\"ok\"/><ref href=\"http://n.invalid/1\"/></entry></asx>";
  EXPECT_EQ(qvmedia::WriteNetworkAsx(params, "http://h.invalid/l.asx", nullptr),
            "<asx version=\"3.0\">\n<entry>\n<param name=\"b\" value=\"ok\"/>\n<ref href=\"http://n.invalid/1\"/>\n</entry>\n</asx>\n");
}

// Gives the tests below a folder of their own, whose path they use as the base when written
// playlists are read back.
class MediaPlaylistFile : public qvtest::DataRootTest {};

TEST(MediaPlaylist, PlaylistsNamedByPlaylistsAreFollowedThreeLevelsAndTwoHundredFiftySixEntries) {
  qvtest::HttpTestServer server;
  // A chain of five levels, each with an entry of its own and the next level.
  for (int i = 0; i < 5; ++i)
    server.Serve("/l" + std::to_string(i) + ".asx",
                 qvtest::HttpResponse::Text("<asx><entry><ref href=\"/e" + std::to_string(i) + ".ts\"/></entry>"
                                            "<entryref href=\"l" + std::to_string(i + 1) + ".asx\"/></asx>",
                                            "video/x-ms-asf"));
  // A playlist that names itself for ever.
  server.Serve("/loop.asx", qvtest::HttpResponse::Text("<asx><entryref href=\"loop.asx\"/><entry><ref href=\"/x.ts\"/></entry></asx>",
                                                       "video/x-ms-asf"));
  // Two playlists of 200 entries each under one.
  std::string many;
  for (int i = 0; i < 200; ++i) many += "<entry><ref href=\"/m" + std::to_string(i) + ".ts\"/></entry>";
  server.Serve("/many.asx", qvtest::HttpResponse::Text("<asx>" + many + "</asx>", "video/x-ms-asf"));
  server.Serve("/twice.asx", qvtest::HttpResponse::Text("<asx><entryref href=\"many.asx\"/><entryref href=\"many.asx\"/></asx>",
                                                        "video/x-ms-asf"));
  // Never set here: the calls run on this thread and are meant to finish by themselves.
  std::atomic<bool> cancel{false};

  qvmedia::PlaylistEntries chain = qvmedia::ResolvePlaylist(server.Url("/l0.asx"), cancel);
  // The first playlist does not count as a level. /l0 leads to /l1, /l2 and /l3, which gives four
  // entries; the reference to /l4 is found but not followed, which the requests prove.
  EXPECT_EQ(chain.entries, std::vector<std::string>({server.Url("/e0.ts"), server.Url("/e1.ts"), server.Url("/e2.ts"),
                                                     server.Url("/e3.ts")}));
  for (const qvtest::HttpRequest& r : server.Requests()) EXPECT_NE(r.path, "/l4.asx") << "a fourth level was read";
  // The same chain of entries' references that name the next playlist.
  for (int i = 0; i < 5; ++i)
    server.Serve("/r" + std::to_string(i) + ".asx",
                 qvtest::HttpResponse::Text("<asx><entry><ref href=\"/f" + std::to_string(i) + ".ts\"/></entry>"
                                            "<entry><ref href=\"r" + std::to_string(i + 1) + ".asx\"/></entry></asx>",
                                            "video/x-ms-asf"));
  qvmedia::PlaylistEntries refs = qvmedia::ResolvePlaylist(server.Url("/r0.asx"), cancel);
  // A playlist reached through an entry's reference uses up a level just as one reached through an
  // ENTRYREF does, so the bound cannot be passed by changing the form.
  EXPECT_EQ(refs.entries, std::vector<std::string>({server.Url("/f0.ts"), server.Url("/f1.ts"), server.Url("/f2.ts"),
                                                    server.Url("/f3.ts")}));
  for (const qvtest::HttpRequest& r : server.Requests()) EXPECT_NE(r.path, "/r4.asx") << "a fourth level was read";

  size_t before = server.RequestCount();
  qvmedia::PlaylistEntries loop = qvmedia::ResolvePlaylist(server.Url("/loop.asx"), cancel);
  // The playlist is read once and then three levels deep, each time adding its one entry. The
  // depth is what ends the loop, so there are four requests and the entry appears four times.
  EXPECT_EQ(loop.entries.size(), 4u);
  EXPECT_EQ(server.RequestCount() - before, 4u);

  qvmedia::PlaylistEntries twice = qvmedia::ResolvePlaylist(server.Url("/twice.asx"), cancel);
  ASSERT_EQ(twice.entries.size(), qvmedia::kMaxPlaylistEntries);
  // The bound of 256 holds for the whole tree: 200 entries come from the first playlist and 56
  // from the second, the last of them number 55.
  EXPECT_EQ(twice.entries.back(), server.Url("/m55.ts"));

  qvmedia::PlaylistEntries missing = qvmedia::ResolvePlaylist(server.Url("/none.asx"), cancel);
  // A playlist that cannot be fetched gives no entries and a text that says why, so a caller can
  // tell it from a list that was read.
  EXPECT_TRUE(missing.entries.empty());
  EXPECT_FALSE(missing.error.empty());
}


TEST_F(MediaPlaylistFile, AReferenceThatDoesNotResolveIsNotWrittenToBeReadAgainstAnotherBase) {
  // A BASE that is no address: the reference under it stays relative, and written into a local
  // file it would name a file beside it.
  const std::string asx = "<asx><base href=http:x/><entry><ref href=\"clip.ts\"/></entry>"
                          "<entry><ref href=\"http://a.invalid/ok.ts\"/></entry></asx>";
  size_t entries = 0;
  std::string kept = qvmedia::WriteNetworkAsx(asx, "http://h.invalid/l.asx", &entries);
  EXPECT_EQ(entries, 1u);
  // The written text is read as the local file it will become. Had "clip.ts" been kept as it
  // stood, it would now resolve to a file in that folder and appear as an entry.
  EXPECT_EQ(qvmedia::ReadAsx(kept, Root() + "/zqvtempasx.asx"), std::vector<std::string>({"http://a.invalid/ok.ts"}));
  // Reading the original directly leaves out the same reference, so both ways agree on what the
  // playlist contains.
  EXPECT_TRUE(qvmedia::ReadAsx(asx, "http://h.invalid/l.asx") == std::vector<std::string>({"http://a.invalid/ok.ts"}));
}

TEST(MediaPlaylistWrite, APlaylistFromTheNetworkIsWrittenAfreshFromWhatIsReadOfIt) {
  const std::string page = "http://h.invalid/p/list.asx";
  struct Case {
    const char* name;
    std::string text;
    std::string written;
  } cases[] = {
      {"title, entries, parameters and references made absolute",
       "<ASX version=\"3.0\"><TITLE>News &amp; more</TITLE><ENTRY><Title>One</Title><REF HREF=\"one.ts\"/>"
       "<PARAM NAME=\"x\" VALUE='a\"b'/></ENTRY><entry><ref href=\"mms://m.invalid/two\"/></entry></ASX>",
       "<asx version=\"3.0\">\n<title>News &amp; more</title>\n<entry>\n<title>One</title>\n"
       "<ref href=\"http://h.invalid/p/one.ts\"/>\n<param name=\"x\" value=\"a&quot;b\"/>\n</entry>\n"
       "<entry>\n<ref href=\"mms://m.invalid/two\"/>\n</entry>\n</asx>\n"},
      {"a tag cut away leaves no tag behind it",
       "<asx><entry><<ref href=\"file:///x\"/>ref href=\"/home/u/clip.mp4\"/><ref href=\"http://n.invalid/1\"/></entry></asx>",
       "<asx version=\"3.0\">\n<entry>\n<ref href=\"http://n.invalid/1\"/>\n</entry>\n</asx>\n"},
      {"a BASE is folded in, not cut out",
       "<asx><entry><<base href=\"file:///\"/>ref href=\"/home/u/clip.mp4\"/><ref href=\"http://n.invalid/1\"/></entry></asx>",
       "<asx version=\"3.0\">\n<entry>\n<ref href=\"http://n.invalid/1\"/>\n</entry>\n</asx>\n"},
      {"an ENTRYREF to a local playlist goes, one over HTTP stays",
       "<asx><<entryref href=\"file:///x.asx\"/>entryref href=\"/home/u/list.asx\"/><entryref href=\"more.asx\"/>"
       "<entry><ref href=\"http://n.invalid/1\"/></entry></asx>",
       "<asx version=\"3.0\">\n<entryref href=\"http://h.invalid/p/more.asx\"/>\n<entry>\n"
       "<ref href=\"http://n.invalid/1\"/>\n</entry>\n</asx>\n"},
      {"an entry's own href, and an entry left with nothing",
       "<asx><entry href=\"own.ts\"></entry><entry><param name=\"p\" value=\"v\"/><ref href=\"file:///a.ts\"/></entry></asx>",
       "<asx version=\"3.0\">\n<entry>\n<ref href=\"http://h.invalid/p/own.ts\"/>\n</entry>\n</asx>\n"},
      {"text that would break out of an attribute or an element is escaped",
       "<asx><title>a</title><b>&lt;ref href=\"/etc/x\"/&gt;</title><entry><ref href='http://n.invalid/?a=\"/>&lt;ref'/></entry></asx>",
       "<asx version=\"3.0\">\n<title>a</title>\n<entry>\n<ref href=\"http://n.invalid/?a=&quot;/&gt;&lt;ref\"/>\n"
       "</entry>\n</asx>\n"},
      {"only local references", "<asx><entry><ref href=\"file:///a.ts\"/></entry></asx>", ""},
      {"a zero byte ends an address and leaves a title",
       std::string("<asx><title>T \0</title><entry><ref href=\"http://n.invalid/1\n\0x\"/></entry></asx>", 79),
       "<asx version=\"3.0\">\n<title>T</title>\n<entry>\n<ref href=\"http://n.invalid/1\"/>\n</entry>\n</asx>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A value that no case has as its result, so a count that is not written is noticed, also
    // where nothing is kept and the count must be 0.
    size_t entries = 99;
    const std::string written = qvmedia::WriteNetworkAsx(c.text, page, &entries);
    EXPECT_EQ(written, c.written);
    // Reads the result back under the name of a local file, as the player will. The number of
    // items must be the number reported, and none may be local, whatever broken tags the source
    // was made of.
    const std::vector<qvmedia::PlaylistItem> items = qvmedia::ReadPlaylistItems(written, qvmedia::PlaylistForm::kAsx, "/tmp/zqvtempasx.asx");
    EXPECT_EQ(items.size(), entries);
    for (const qvmedia::PlaylistItem& item : items) EXPECT_FALSE(qvmedia::IsLocalAddress(item.url)) << item.url;
  }
  // Escaping makes text longer: what is written still reads back whole, within the bound.
  std::string wide = "<asx><title>" + std::string(300000, '<') + "</title>";
  // Each "&" is written as five bytes, so one reference of 4000 grows to about 20000 and all 200
  // to about 4 million. The writer has to count what it writes, not what it reads, and stop
  // between entries: the size stays within the bound, and the entries it reports are all readable.
  for (int i = 0; i < 200; ++i) wide += "<entry><ref href=\"http://n.invalid/" + std::string(4000, '&') + "\"/></entry>";
  size_t entries = 0;
  const std::string written = qvmedia::WriteNetworkAsx(wide + "</asx>", page, &entries);
  EXPECT_LE(written.size(), qvmedia::kMaxPlaylistBytes);
  EXPECT_GT(entries, 0u);
  EXPECT_EQ(qvmedia::ReadPlaylistItems(written, qvmedia::PlaylistForm::kAsx, "/tmp/zqvtempasx.asx").size(), entries);
}

TEST_F(MediaPlaylistFile, ReadingStaysInsideAnyInput) {
  // Puts many of the forms into one text: a mark, a declaration, a comment, a BASE, CDATA, values
  // with and without quotes, character references and a local address. Cutting it at every length
  // then ends the input in the middle of each of them.
  const std::string full = "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- c --><ASX><BASE HREF=http://b.invalid/x/>"
                           "<Entry><![CDATA[ <ref href=\"http://t.invalid/\"/> ]]><Ref Href = 'a&amp;b&#65;.ts' />"
                           "<ref href=/abs/c.ts><entryref href=\"more.asx\"/></Entry><ref href=\"file:///etc/x\"/></ASX>";
  for (size_t n = 0; n <= full.size(); ++n) {
    const std::string cut = full.substr(0, n);
    // Four is the full text's number of references outside the CDATA section, so no cut may bring
    // out more. The written form can have three at most, since the last one is local and is
    // dropped.
    EXPECT_LE(qvmedia::ReadPlaylistItems(cut, qvmedia::PlaylistForm::kAsx, "http://h.invalid/l.asx").size(), 4u) << n;
    size_t entries = 99;
    std::string kept = qvmedia::WriteNetworkAsx(cut, "http://h.invalid/l.asx", &entries);
    EXPECT_LE(entries, 3u) << n;
    // What is kept reads, as the control reads the file it is written to, without a local entry.
    for (const qvmedia::PlaylistItem& item : qvmedia::ReadPlaylistItems(kept, qvmedia::PlaylistForm::kAsx, Root()))
      EXPECT_FALSE(qvmedia::IsLocalAddress(item.url)) << n << " " << item.url;
    // UTF-16 cut anywhere, also inside a character.
    std::string wide = Utf16(cut, n % 2 == 0);
    // Up to two bytes are taken off the end, which leaves half a character in some rounds. There
    // are at most n units of 16 bits, and one takes no more than three bytes in UTF-8, which gives
    // the bound of 3 * n.
    EXPECT_LE(qvmedia::DecodePlaylistText(wide.substr(0, wide.size() - n % 3)).size(), 3 * n) << n;
  }
  // Text that only begins what it never ends, a megabyte of it, is read in moments.
  for (const char* unit : {"<", "<!--", "<ref href=\"", "<![CDATA[", "&#", "<a b=c "}) {
    // Repeats the opening up to the size cap, the longest text that is still read. A reader that
    // searched to the end again for every opening would take quadratic time here. None of the
    // texts completes a reference, so nothing may come out.
    std::string flood;
    while (flood.size() < qvmedia::kMaxPlaylistBytes) flood += unit;
    EXPECT_TRUE(qvmedia::ReadPlaylistItems(flood, qvmedia::PlaylistForm::kAsx, "http://h.invalid/l.asx").empty()) << unit;
  }
}


}  // namespace
