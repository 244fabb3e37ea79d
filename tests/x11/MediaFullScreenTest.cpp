// Full screen and back leave the stream alone: in both controls of the layer on libmpv, every kind
// of stream (servers that say nothing of ranges, refuse them or serve them, a live MPEG-TS stream
// that cannot seek at all, HLS, RTSP, a local clip) goes on through the move of its picture to
// the whole screen and back, with no new request at its server, no repeated one, no change of
// state, and its picture moving on the screen in both places.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "helpers/HttpTestServer.h"
#include "helpers/RtspTestServer.h"
#include "media/Rm.h"
#include "media/Wmp.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Ui.h"
#include "x11/ProgramScreen.h"

namespace {

constexpr UINT kControlId = 1011;
const std::string kMedia = QV_BINARY_DIR "/test-media/";

// Holds one control and writes down its state changes and failures.
class CStreamHost : public CWnd {
 public:
  std::vector<std::string> log;
  void OnWmpState(long s) { log.push_back("state " + std::to_string(s)); }
  void OnWmpError() { log.push_back("error"); }
  void OnRmState(long s) { log.push_back("state " + std::to_string(s)); }
  void OnRmError(short, long code, long, LPCSTR, LPCSTR, LPCSTR) { log.push_back("error " + std::to_string(code)); }
  DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CStreamHost, CWnd)
  ON_EVENT(CStreamHost, kControlId, DISPID_WMPCOREEVENT_PLAYSTATECHANGE, OnWmpState, VTS_I4)
  ON_EVENT(CStreamHost, kControlId, DISPID_WMPCOREEVENT_ERROR, OnWmpError, VTS_NONE)
  ON_EVENT(CStreamHost, kControlId, DISPID_RMEVENT_STATECHANGE, OnRmState, VTS_I4)
  ON_EVENT(CStreamHost, kControlId, DISPID_RMEVENT_ERROR, OnRmError,
           VTS_I2 VTS_I4 VTS_I4 VTS_BSTR VTS_BSTR VTS_BSTR)
END_EVENTSINK_MAP()

// One of the two controls, driven through its dispatch as its host drives it.
struct ControlKind {
  const char* name;
  const CLSID* clsid;
  bool wmp;
};
const ControlKind kControls[] = {{"Windows Media", &CLSID_WindowsMediaPlayer, true},
                                 {"RealPlayer", &CLSID_RealPlayer, false}};

class MediaFullScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(qvtest::PlatformName(), "offscreen");
    qvtest::ResetUiState();
    std::filesystem::create_directories(QV_BINARY_DIR "/screenshots");
    using Ranges = qvtest::HttpResponse::Ranges;
    qvtest::HttpResponse refused, served, live;
    refused.ranges = Ranges::kRefused;
    served.ranges = Ranges::kServed;
    // No length, paced at about twice its own rate, again and again: a live stream.
    live.endless = true;
    live.bodyChunkSize = 8192;
    live.bodyChunkDelayMs = 25;
    server.ServeFile("/unsaid/clip.mp4", kMedia + "clip.mp4", "video/mp4");
    server.ServeFile("/refused/clip.mp4", kMedia + "clip.mp4", "video/mp4", refused);
    server.ServeFile("/served/clip.mp4", kMedia + "clip.mp4", "video/mp4", served);
    server.ServeFile("/live.ts", kMedia + "live.ts", "video/mp2t", live);
    for (const auto& e : std::filesystem::directory_iterator(kMedia + "hls")) {
      const std::string name = e.path().filename().string();
      server.ServeFile("/hls/" + name, e.path().string(),
                       name.ends_with(".m3u8") ? "application/vnd.apple.mpegurl" : "video/mp2t");
    }
  }
  void TearDown() override {
    if (control.GetSafeHwnd()) control.DestroyWindow();
    if (host.GetSafeHwnd()) host.DestroyWindow();
    server.Stop();
    qvtest::ResetUiState();
  }

  // A pop-up at the screen's right edge with the control in it; the RealPlayer control's picture
  // keeps clear of its border and console strip, as in its host.
  void Create(const ControlKind& kind) {
    const int w = kind.wmp ? 320 : 324, h = kind.wmp ? 180 : 242;
    x0 = qvtest::ScreenSize().cx - w - 40;
    ASSERT_TRUE(host.CreateEx(WS_EX_TOOLWINDOW, nullptr, "stream", WS_POPUP, x0, y0, w, h, nullptr, nullptr));
    ASSERT_TRUE(control.CreateControl(*kind.clsid, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, w, h), &host, kControlId));
    host.ShowWindow(SW_SHOWNA);
    host.log.clear();
    qvtest::Pump(100);
    pictureRect = kind.wmp ? CRect(x0, y0, x0 + w, y0 + h) : CRect(x0 + 2, y0 + 2, x0 + w - 2, y0 + h - 60);
  }
  void Destroy() {
    control.DestroyWindow();
    host.DestroyWindow();
    qvtest::ResetUiState();
  }

  void Play(const ControlKind& kind, const std::string& url) {
    static const BYTE text[] = VTS_BSTR;
    if (kind.wmp) {
      control.InvokeHelper(DISPID_WMPCORE_URL, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, text, url.c_str());
    } else {
      control.InvokeHelper(DISPID_RM_SOURCE, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, text, url.c_str());
      control.InvokeHelper(DISPID_RM_DOPLAY, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
    }
  }
  void SetFullScreen(const ControlKind& kind, BOOL on) {
    if (kind.wmp) {
      static const BYTE flag[] = VTS_BOOL;
      control.InvokeHelper(DISPID_WMPOCX_FULLSCREEN, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, flag, on);
    } else {
      control.InvokeHelper(on ? DISPID_RM_ENTERFULLSCREEN : DISPID_RM_LEAVEFULLSCREEN, DISPATCH_METHOD, VT_EMPTY,
                           nullptr, nullptr);
    }
  }
  // The Windows Media control's position in the stream, in seconds; -1 for the other one.
  double Position(const ControlKind& kind) {
    if (!kind.wmp) return -1;
    LPDISPATCH object = nullptr;
    control.InvokeHelper(DISPID_WMPCORE_CONTROLS, DISPATCH_PROPERTYGET, VT_DISPATCH, &object, nullptr);
    if (!object) return 0;
    void* p = nullptr;
    object->QueryInterface(IID_IWMPControls3, &p);
    object->Release();
    double position = 0;
    if (auto* controls = static_cast<IWMPControls3*>(p)) {
      controls->get_currentPosition(&position);
      controls->Release();
    }
    return position;
  }

  qvtest::HttpTestServer server;
  CStreamHost host;
  CWnd control;
  int x0 = 0, y0 = 300;
  CRect pictureRect;
};

TEST_F(MediaFullScreen, EveryKindOfStreamGoesOnUntouchedThroughFullScreenAndBack) {
  qvtest::RtspTestServer rtsp;
  ASSERT_GT(rtsp.Port(), 0) << "the RTSP test server did not start";
  struct Stream {
    const char* what;
    std::string url;
    enum { kNoNewRequest, kNoRequestAgain, kNotCounted } requests;  // at the HTTP test server
  } streams[] = {
      {"a server that says nothing of ranges and answers 200 to one", server.Url("/unsaid/clip.mp4"), Stream::kNoNewRequest},
      {"a server that refuses ranges", server.Url("/refused/clip.mp4"), Stream::kNoNewRequest},
      {"a server that serves ranges", server.Url("/served/clip.mp4"), Stream::kNoNewRequest},
      {"a live MPEG-TS stream, which cannot seek at all", server.Url("/live.ts"), Stream::kNoNewRequest},
      {"HLS, whose pieces come one by one", server.Url("/hls/clip.m3u8"), Stream::kNoRequestAgain},
      {"RTSP", rtsp.Url(), Stream::kNotCounted},
      {"a local clip", kMedia + "clip.mp4", Stream::kNotCounted},
  };
  const SIZE screen = qvtest::ScreenSize();
  const CRect whole(0, 0, screen.cx, screen.cy);
  for (const ControlKind& kind : kControls) {
    for (const Stream& s : streams) {
      SCOPED_TRACE(std::string(kind.name) + ", " + s.what);
      ASSERT_NO_FATAL_FAILURE(Create(kind));
      const size_t first = server.RequestCount();
      Play(kind, s.url);
      ASSERT_TRUE(qvtest::PumpUntil([&] { return !host.log.empty() && host.log.back() == "state 3"; }, 20000))
          << ::testing::PrintToString(host.log);
      qvtest::Pump(1000);
      ASSERT_TRUE(qvtest::PictureKeepsMoving(pictureRect)) << "the picture plays";
      const std::vector<std::string> states = host.log;
      const size_t requests = server.RequestCount();
      const double before = Position(kind);

      SetFullScreen(kind, TRUE);
      EXPECT_TRUE(qvtest::PictureKeepsMoving(whole)) << "the picture goes on over the whole screen";
      qvtest::Pump(1000);
      if (s.url == streams[0].url) {
        EXPECT_TRUE(qvtest::GrabScreen().Save(QV_BINARY_DIR "/screenshots/media-full-screen-" +
                                              std::string(kind.wmp ? "wmp" : "rm") + ".png"));
      }
      SetFullScreen(kind, FALSE);
      EXPECT_TRUE(qvtest::PictureKeepsMoving(pictureRect)) << "the picture goes on in the control";

      EXPECT_EQ(host.log, states) << "no state changes, no failure";
      if (kind.wmp) EXPECT_GT(Position(kind), before + 0.5) << "the stream went on from where it was";
      // Each request the stream made since the move began is its first for what it asks.
      const std::vector<qvtest::HttpRequest> asked = server.Requests();
      if (s.requests == Stream::kNoNewRequest) EXPECT_EQ(asked.size(), requests) << "no new request";
      std::set<std::string> targets;
      for (size_t i = first; i < asked.size(); ++i) {
        const bool again = !targets.insert(asked[i].target).second;
        if (again && i >= requests) ADD_FAILURE() << asked[i].target << " is asked for again";
      }
      Destroy();
    }
  }
}

}  // namespace
