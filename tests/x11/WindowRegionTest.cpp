// A frameless window shaped by SetWindowRgn, seen through the X server's own pixels: the root
// window shows through every cut-away pixel, the kept ones show what the window painted.
#include <gtest/gtest.h>

#include <filesystem>

#include "BuildPaths.h"
#include "gdi/Gdi.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Ui.h"

namespace {

constexpr COLORREF kPaint = RGB(200, 30, 40);

class CShapedWnd : public CWnd {
 public:
  int paints = 0;

 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, kPaint);
    ++paints;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CShapedWnd, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(WindowRegion, CutAwayPixelsShowTheWindowBeneath) {
  ASSERT_NE(qvtest::PlatformName(), "offscreen");
  // Away from where the other x11 tests put their windows: they run at the same time on one screen.
  const int x0 = 900, y0 = 700, w = 240, h = 160;
  qvtest::Picture before = qvtest::GrabScreen();
  ASSERT_FALSE(before.IsNull());

  CShapedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(WS_EX_TOOLWINDOW, nullptr, "shaped", WS_POPUP, x0, y0, w, h, nullptr, nullptr));
  // The kept part: the whole rectangle less a 40 x 20 corner and a 41 x 21 hole in the middle.
  HRGN shape = CreateRectRgn(0, 0, w, h);
  HRGN corner = CreateRectRgn(0, 0, 40, 20);
  HRGN hole = CreateRectRgn(100, 70, 141, 91);
  CombineRgn(shape, shape, corner, RGN_DIFF);
  CombineRgn(shape, shape, hole, RGN_DIFF);
  DeleteObject(corner);
  DeleteObject(hole);
  ASSERT_NE(wnd.SetWindowRgn(shape, TRUE), 0);
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(wnd.GetWindowRgn(copy), COMPLEXREGION);
  EXPECT_FALSE(PtInRegion(copy, 120, 80));
  EXPECT_TRUE(PtInRegion(copy, 60, 80));
  DeleteObject(copy);

  wnd.ShowWindow(SW_SHOWNA);
  qvtest::Picture after;
  auto painted = [&] {
    after = qvtest::GrabScreen();
    return wnd.paints > 0 && after.At(x0 + 200, y0 + 140) == RGB(200, 30, 40);
  };
  ASSERT_TRUE(qvtest::PumpUntil(painted, 5000));
  qvtest::Pump(200);
  after = qvtest::GrabScreen();
  std::filesystem::create_directories(QV_BINARY_DIR "/screenshots");
  after.Copy(x0 - 20, y0 - 20, w + 40, h + 40).Save(QV_BINARY_DIR "/screenshots/shaped-window.png");

  int kept = 0, cut = 0, wrongKept = 0, wrongCut = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bool inCorner = x < 40 && y < 20;
      bool inHole = x >= 100 && x < 141 && y >= 70 && y < 91;
      COLORREF now = after.At(x0 + x, y0 + y);
      if (inCorner || inHole) {
        ++cut;
        if (now != before.At(x0 + x, y0 + y)) ++wrongCut;
      } else {
        ++kept;
        if (now != RGB(200, 30, 40)) ++wrongKept;
      }
    }
  }
  EXPECT_EQ(cut, 40 * 20 + 41 * 21);
  EXPECT_EQ(wrongCut, 0);
  EXPECT_EQ(wrongKept, 0);
  EXPECT_EQ(kept, w * h - cut);

  // Without a region the whole rectangle is the window's again.
  wnd.SetWindowRgn(nullptr, TRUE);
  ASSERT_TRUE(qvtest::PumpUntil([&] { return qvtest::GrabScreen().At(x0 + 120, y0 + 80) == RGB(200, 30, 40); }, 5000));
  wnd.DestroyWindow();
}

}  // namespace
