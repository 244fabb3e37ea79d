// The Windows Media control of the layer draws its video into its own window on the X server:
// the pixels there show a picture, the picture moves, and the host paints nothing under it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "BuildPaths.h"
#include "media/Wmp.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Ui.h"

namespace {

constexpr UINT kControlId = 1011;

class CVideoHost : public CWnd {
 public:
  long state = 0;
  CRect painted;  // the part of its last paint
  void OnPlayStateChange(long s) { state = s; }

 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    painted = dc.m_ps.rcPaint;
  }
  DECLARE_EVENTSINK_MAP()
  DECLARE_MESSAGE_MAP()
};

BEGIN_EVENTSINK_MAP(CVideoHost, CWnd)
  ON_EVENT(CVideoHost, kControlId, DISPID_WMPCOREEVENT_PLAYSTATECHANGE, OnPlayStateChange, VTS_I4)
END_EVENTSINK_MAP()

BEGIN_MESSAGE_MAP(CVideoHost, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

// A pop-up at the screen's right edge holding the control; it plays the test clip on request.
struct VideoWindow {
  CVideoHost host;
  CWnd control;
  int x0 = 0, y0 = 0, w = 0, h = 0;
  // The control fills the host, or its left part of controlWidth.
  bool Create(int width, int height, int top, int controlWidth = 0) {
    w = width, h = height, y0 = top, x0 = qvtest::ScreenSize().cx - w - 40;
    if (!host.CreateEx(WS_EX_TOOLWINDOW, nullptr, "video", WS_POPUP, x0, y0, w, h, nullptr, nullptr)) return false;
    if (!control.CreateControl(CLSID_WindowsMediaPlayer, "", WS_CHILD | WS_VISIBLE,
                               CRect(0, 0, controlWidth ? controlWidth : w, h), &host,
                               kControlId))
      return false;
    host.ShowWindow(SW_SHOWNA);
    qvtest::Pump(100);
    return true;
  }
  bool PlayClip() {
    static const BYTE params[] = VTS_BSTR;
    const std::string clip = QV_BINARY_DIR "/test-media/clip.ts";
    control.InvokeHelper(DISPID_WMPCORE_URL, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, clip.c_str());
    return qvtest::PumpUntil([&] { return host.state == wmppsPlaying; }, 20000);
  }
  qvtest::Picture Grab() { return qvtest::GrabScreen().Copy(x0, y0, w, h); }
  ~VideoWindow() {
    if (control.GetSafeHwnd()) control.DestroyWindow();
    if (host.GetSafeHwnd()) host.DestroyWindow();
    qvtest::ResetUiState();
  }
};

TEST(MediaVideo, TheVideoMovesInTheControlsWindow) {
  ASSERT_NE(qvtest::PlatformName(), "offscreen");
  VideoWindow video;
  ASSERT_TRUE(video.Create(320, 180, 40));
  const int w = video.w, h = video.h;
  qvtest::Picture blank = video.Grab();
  ASSERT_TRUE(video.PlayClip());

  // The first picture on the screen, then a later one: both differ from the empty window, and
  // from each other.
  qvtest::Picture first;
  ASSERT_TRUE(qvtest::PumpUntil(
      [&] {
        first = video.Grab();
        return first.CountChanged(blank) > w * h / 4;
      },
      5000));
  qvtest::Picture later;
  EXPECT_TRUE(qvtest::PumpUntil(
      [&] {
        later = video.Grab();
        return first.CountChanged(later) > 200;
      },
      5000));
  std::filesystem::create_directories(QV_BINARY_DIR "/screenshots");
  later.Save(QV_BINARY_DIR "/screenshots/media-control-playing.png");
}

// The engine draws every pixel of the picture's window: a host repainted while it plays paints
// only what lies beside the picture (its skin under the picture would be painted for nothing).
TEST(MediaVideo, AHostRepaintedWhileItPlaysPaintsOnlyBesideThePicture) {
  ASSERT_NE(qvtest::PlatformName(), "offscreen");
  VideoWindow video;
  ASSERT_TRUE(video.Create(240, 90, 520, 160));
  ASSERT_TRUE(video.PlayClip());
  video.host.painted = CRect();
  video.host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  qvtest::Pump(50);
  const CRect& r = video.host.painted;
  EXPECT_EQ(std::make_tuple(r.left, r.top, r.right, r.bottom), std::make_tuple(160, 0, 240, 90));
}

TEST(MediaVideo, FullScreenShowsThePictureOverTheScreenAndComesBack) {
  ASSERT_NE(qvtest::PlatformName(), "offscreen");
  SIZE screen = qvtest::ScreenSize();
  VideoWindow video;
  ASSERT_TRUE(video.Create(160, 90, 300));
  CWnd& control = video.control;
  // A stretch of the screen's middle, away from the control.
  const int cx = screen.cx / 2 - 100, cy = screen.cy / 2 - 50;
  qvtest::Picture before = qvtest::GrabScreen().Copy(cx, cy, 200, 100);

  static const BYTE flag[] = VTS_BOOL;
  ASSERT_TRUE(video.PlayClip());
  control.InvokeHelper(DISPID_WMPOCX_FULLSCREEN, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, flag, TRUE);
  BOOL full = FALSE;
  control.InvokeHelper(DISPID_WMPOCX_FULLSCREEN, DISPATCH_PROPERTYGET, VT_BOOL, &full, nullptr);
  EXPECT_TRUE(full);
  qvtest::Picture middle;
  EXPECT_TRUE(qvtest::PumpUntil(
      [&] {
        middle = qvtest::GrabScreen().Copy(cx, cy, 200, 100);
        return before.CountChanged(middle) > 200 * 100 / 4;
      },
      5000));
  std::filesystem::create_directories(QV_BINARY_DIR "/screenshots");
  qvtest::GrabScreen().Save(QV_BINARY_DIR "/screenshots/media-control-full-screen.png");

  control.InvokeHelper(DISPID_WMPOCX_FULLSCREEN, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, flag, FALSE);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return before.CountChanged(qvtest::GrabScreen().Copy(cx, cy, 200, 100)) == 0; },
                                5000));
}

}  // namespace
