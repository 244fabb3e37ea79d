// The Windows Media control of the layer draws its video into its own window on the X server:
// the pixels there show a picture, and the picture moves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
  void OnPlayStateChange(long s) { state = s; }
  DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CVideoHost, CWnd)
  ON_EVENT(CVideoHost, kControlId, DISPID_WMPCOREEVENT_PLAYSTATECHANGE, OnPlayStateChange, VTS_I4)
END_EVENTSINK_MAP()

// Pixels of the area that differ between two pictures.
int Changed(const qvtest::Picture& a, const qvtest::Picture& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

TEST(MediaVideo, TheVideoMovesInTheControlsWindow) {
  ASSERT_NE(qvtest::PlatformName(), "offscreen");
  SIZE screen = qvtest::ScreenSize();
  const int w = 320, h = 180;
  const int x0 = screen.cx - w - 40, y0 = 40;
  CVideoHost host;
  ASSERT_TRUE(host.CreateEx(WS_EX_TOOLWINDOW, nullptr, "video", WS_POPUP, x0, y0, w, h, nullptr, nullptr));
  CWnd control;
  ASSERT_TRUE(
      control.CreateControl(CLSID_WindowsMediaPlayer, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, w, h), &host, kControlId));
  host.ShowWindow(SW_SHOWNA);
  qvtest::Pump(100);
  qvtest::Picture blank = qvtest::GrabScreen().Copy(x0, y0, w, h);

  static const BYTE params[] = VTS_BSTR;
  const std::string clip = QV_BINARY_DIR "/test-media/clip.ts";
  control.InvokeHelper(DISPID_WMPCORE_URL, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, clip.c_str());
  ASSERT_TRUE(qvtest::PumpUntil([&] { return host.state == wmppsPlaying; }, 20000));

  // The first picture on the screen, then a later one: both differ from the empty window, and
  // from each other.
  qvtest::Picture first;
  ASSERT_TRUE(qvtest::PumpUntil(
      [&] {
        first = qvtest::GrabScreen().Copy(x0, y0, w, h);
        return Changed(first, blank) > w * h / 4;
      },
      5000));
  qvtest::Picture later;
  EXPECT_TRUE(qvtest::PumpUntil(
      [&] {
        later = qvtest::GrabScreen().Copy(x0, y0, w, h);
        return Changed(first, later) > 200;
      },
      5000));
  std::filesystem::create_directories(QV_BINARY_DIR "/screenshots");
  later.Save(QV_BINARY_DIR "/screenshots/media-control-playing.png");

  control.DestroyWindow();
  host.DestroyWindow();
  qvtest::ResetUiState();
}

TEST(MediaVideo, FullScreenShowsThePictureOverTheScreenAndComesBack) {
  ASSERT_NE(qvtest::PlatformName(), "offscreen");
  SIZE screen = qvtest::ScreenSize();
  const int w = 160, h = 90;
  const int x0 = screen.cx - w - 40, y0 = 300;
  CVideoHost host;
  ASSERT_TRUE(host.CreateEx(WS_EX_TOOLWINDOW, nullptr, "video", WS_POPUP, x0, y0, w, h, nullptr, nullptr));
  CWnd control;
  ASSERT_TRUE(
      control.CreateControl(CLSID_WindowsMediaPlayer, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, w, h), &host, kControlId));
  host.ShowWindow(SW_SHOWNA);
  qvtest::Pump(100);
  // A stretch of the screen's middle, away from the control.
  const int cx = screen.cx / 2 - 100, cy = screen.cy / 2 - 50;
  qvtest::Picture before = qvtest::GrabScreen().Copy(cx, cy, 200, 100);

  static const BYTE text[] = VTS_BSTR;
  static const BYTE flag[] = VTS_BOOL;
  const std::string clip = QV_BINARY_DIR "/test-media/clip.ts";
  control.InvokeHelper(DISPID_WMPCORE_URL, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, text, clip.c_str());
  ASSERT_TRUE(qvtest::PumpUntil([&] { return host.state == wmppsPlaying; }, 20000));
  control.InvokeHelper(DISPID_WMPOCX_FULLSCREEN, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, flag, TRUE);
  BOOL full = FALSE;
  control.InvokeHelper(DISPID_WMPOCX_FULLSCREEN, DISPATCH_PROPERTYGET, VT_BOOL, &full, nullptr);
  EXPECT_TRUE(full);
  qvtest::Picture middle;
  EXPECT_TRUE(qvtest::PumpUntil(
      [&] {
        middle = qvtest::GrabScreen().Copy(cx, cy, 200, 100);
        return Changed(before, middle) > 200 * 100 / 4;
      },
      5000));
  std::filesystem::create_directories(QV_BINARY_DIR "/screenshots");
  qvtest::GrabScreen().Save(QV_BINARY_DIR "/screenshots/media-control-full-screen.png");

  control.InvokeHelper(DISPID_WMPOCX_FULLSCREEN, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, flag, FALSE);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return Changed(before, qvtest::GrabScreen().Copy(cx, cy, 200, 100)) == 0; },
                                5000));
  control.DestroyWindow();
  host.DestroyWindow();
  qvtest::ResetUiState();
}

}  // namespace
