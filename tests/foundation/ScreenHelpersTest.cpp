// Screen and font metrics for layout.
#include <gtest/gtest.h>

#include "foundation/ScreenHelpers.h"
#include "ui/Wnd.h"

namespace {

TEST(ScreenHelpers, DialogFontHasBaseUnitsSixByThirteen) {
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(80, "MS Sans Serif"));
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CFont* old = dc.SelectObject(&font);
  SIZE units{0, 0};
  GetFontBaseUnits(units, &dc);
  EXPECT_EQ(units.cx, 6);
  EXPECT_EQ(units.cy, 13);
  // With those units, the labels' conversion to 6 x 13 keeps every rectangle as it is.
  CRect r(12, 26, 120, 52);
  ScaleRectToFont(r, 4, 6, 13, units);
  EXPECT_EQ(r, CRect(12, 26, 120, 52));
  dc.SelectObject(old);
}

TEST(ScreenHelpers, BaseUnitsComeFromTheWindowsFont) {
  CFont dialogFont, bigFont;
  dialogFont.CreatePointFont(80, "MS Sans Serif");
  // Point sizes are given in tenths, so this is 16 points against the 8 of the dialog font.
  bigFont.CreatePointFont(160, "MS Sans Serif");
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "units", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr));
  wnd.SetFont(&dialogFont, FALSE);
  SIZE units{0, 0};
  GetFontBaseUnits(units, &wnd);
  EXPECT_EQ(units.cx, 6);
  EXPECT_EQ(units.cy, 13);
  int w = 0, h = 0;
  // The packed result carries the width in the low word and the height in the high word.
  EXPECT_EQ(GetFontBaseUnitsPacked(w, h, &wnd), MAKELONG(6, 13));
  // A label measured in a font twice as large shrinks to the 6 x 13 grid.
  wnd.SetFont(&bigFont, FALSE);
  GetFontBaseUnits(units, &wnd);
  EXPECT_GT(units.cy, 20);
  // Ten units by two, whatever the font measures, so the scaled result must be 10 x 6 by 2 x 13.
  CRect r(0, 0, units.cx * 10, units.cy * 2);
  ScaleRectToFont(r, 4, 6, 13, &wnd);
  EXPECT_EQ(r, CRect(0, 0, 60, 26));
  wnd.DestroyWindow();
}

// Going from 8 x 16 to 6 x 13 turns x 20 into 15 and y 32 into 26. Modes 1 and 5 scale only the
// position and keep the size of 12 x 16, so the right edge is 6 + 12 = 18 and the bottom 13 + 16 =
// 29. Mode 7 and the unknown mode 100 leave the rectangle alone.
TEST(ScreenHelpers, ScaleRectToFontModes) {
  const SIZE units{8, 16};
  struct Case {
    UINT mode;
    CRect expected;
  } cases[] = {
      {0, CRect(6, 13, 15, 26)},  {1, CRect(6, 13, 18, 29)}, {2, CRect(6, 13, 15, 26)},
      {3, CRect(6, 13, 15, 26)},  {4, CRect(6, 13, 15, 26)}, {5, CRect(6, 13, 18, 29)},
      {6, CRect(6, 13, 15, 26)},  {7, CRect(8, 16, 20, 32)}, {100, CRect(8, 16, 20, 32)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CRect r(8, 16, 20, 32);
    ScaleRectToFont(r, c.mode, 6, 13, units);
    EXPECT_EQ(r, c.expected);
  }
  // Mode 1 keeps the size.
  CRect moved(8, 16, 20, 32);
  ScaleRectToFont(moved, 1, 6, 13, units);
  EXPECT_EQ(moved.Size(), CSize(12, 16));
}

TEST(ScreenHelpers, ScreenResolutionAndAlphaBlend) {
  int w = 0, h = 0;
  GetScreenResolution(w, h);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  EXPECT_TRUE(IsAlphaBlendAvailable());
  CDC src, dst;
  src.CreateCompatibleDC(nullptr);
  dst.CreateCompatibleDC(nullptr);
  CBitmap a, b;
  a.CreateCompatibleBitmap(&src, 1, 1);
  b.CreateCompatibleBitmap(&dst, 1, 1);
  CBitmap* oa = src.SelectObject(&a);
  CBitmap* ob = dst.SelectObject(&b);
  src.FillSolidRect(0, 0, 1, 1, RGB(0, 0, 200));
  // A constant alpha of 128 out of 255 over a black pixel gives 200 x 128 / 255, about 100. The
  // tolerance of 1 allows for rounding.
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0};
  EXPECT_TRUE(CallAlphaBlend(dst, 0, 0, 1, 1, src, 0, 0, 1, 1, bf));
  EXPECT_NEAR(GetBValue(dst.GetPixel(0, 0)), 100, 1);
  // The bitmaps are destroyed before the device contexts, being declared later, so they must be
  // deselected first.
  src.SelectObject(oa);
  dst.SelectObject(ob);
}

}  // namespace
