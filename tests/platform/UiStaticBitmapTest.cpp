// A picture static (SS_BITMAP) paints the bitmap it was given: at its top left, or centred with
// SS_CENTERIMAGE; without a bitmap it paints nothing of one.
#include <gtest/gtest.h>

#include "gdi/Gdi.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Ui.h"

namespace {

// Draws one small red bitmap through a memory DC, then builds a fresh child static for each style
// case and compares two pixels of its grabbed picture with red. The host window and the bitmap are
// shared by the cases, so both are released only after the loop.
constexpr COLORREF kRed = RGB(255, 0, 0);

// A 4 x 4 red bitmap.
HBITMAP RedSquare() {
  HDC screen = ::GetDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 4, 4);
  HDC mem = ::CreateCompatibleDC(screen);
  // The DC's former bitmap is kept to be selected back before the DC is deleted, so the returned
  // bitmap is no longer selected anywhere; the caller must delete it.
  HGDIOBJ old = ::SelectObject(mem, bitmap);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) ::SetPixel(mem, x, y, kRed);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return bitmap;
}

TEST(UiStaticBitmapTest, APictureStaticPaintsItsBitmapWhereItsStyleSays) {
  qvtest::ResetUiState();
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  host.ShowWindow(SW_SHOWNA);
  HBITMAP red = RedSquare();
  const struct {
    const char* what;
    DWORD style;
    bool withBitmap;
    bool redAtCorner, redAtCentre;
  } cases[] = {
      {"top left", SS_BITMAP, true, true, false},
      {"centred", SS_BITMAP | SS_CENTERIMAGE, true, false, true},
      {"no bitmap", SS_BITMAP | SS_CENTERIMAGE, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CStatic picture;
    ASSERT_TRUE(picture.Create("", WS_CHILD | WS_VISIBLE | c.style, CRect(0, 0, 20, 20), &host));
    if (c.withBitmap) picture.SetBitmap(red);
    EXPECT_EQ(picture.GetBitmap(), c.withBitmap ? red : nullptr);
    qvtest::GrabbedWindow shot(&picture);
    ASSERT_FALSE(shot.IsNull());
    // In the 20 x 20 static the 4 x 4 bitmap covers pixels 0 to 3 at the top left, or (20 - 4) / 2
    // = 8 to 11 when centred, so each probe hits just one placement.
    EXPECT_EQ(shot.At(1, 1) == kRed, c.redAtCorner);
    EXPECT_EQ(shot.At(9, 9) == kRed, c.redAtCentre);
    picture.DestroyWindow();
  }
  ::DeleteObject(red);
  host.DestroyWindow();
  qvtest::ResetUiState();
}

}  // namespace
