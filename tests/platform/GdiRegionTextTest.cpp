// Regions, fonts and text drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gdi/Gdi.h"
#include "gdi/GdiInternal.h"

namespace {

// Lays the rectangles out behind an RGNDATAHEADER in one byte block, the layout RGNDATA has, so
// that a test can pass it on or change the header first. The size and bounds fields stay zero.
std::vector<BYTE> RgnData(const std::vector<RECT>& rects) {
  std::vector<BYTE> block(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  RGNDATAHEADER h{sizeof(RGNDATAHEADER), RDH_RECTANGLES, (DWORD)rects.size(), 0, {0, 0, 0, 0}};
  std::memcpy(block.data(), &h, sizeof(h));
  // An empty vector may return a null data(), which memcpy must not be given even for zero bytes.
  if (!rects.empty()) std::memcpy(block.data() + sizeof(h), rects.data(), rects.size() * sizeof(RECT));
  return block;
}

TEST(GdiRegion, ExtCreateRegionTakesAnyNumberOfRectangles) {
  std::vector<RECT> rects;
  // One-pixel rectangles, 100 to a row in 50 rows, with a free column between neighbours so that a
  // row cannot merge into one rectangle. The last, i = 4999, is (198, 49)-(199, 50).
  for (int i = 0; i < 5000; ++i) rects.push_back({2 * (i % 100), i / 100, 2 * (i % 100) + 1, i / 100 + 1});
  auto block = RgnData(rects);
  CRgn all;
  ASSERT_TRUE(all.CreateFromData(nullptr, (int)block.size(), reinterpret_cast<RGNDATA*>(block.data())));
  CRgn built;
  built.CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : rects) {
    CRgn one;
    one.CreateRectRgnIndirect(&r);
    built.CombineRgn(&built, &one, RGN_OR);
  }
  EXPECT_TRUE(all.EqualRgn(&built));
  CRect box;
  EXPECT_EQ(all.GetRgnBox(&box), COMPLEXREGION);
  EXPECT_EQ(box, CRect(0, 0, 199, 50));
  EXPECT_TRUE(all.PtInRegion(198, 49));
  // Right and bottom edges are exclusive: column 199 is the box's right edge and already outside.
  EXPECT_FALSE(all.PtInRegion(199, 49));
}

TEST(GdiRegion, ExtCreateRegionRefusesCountsBeyondTheBlock) {
  auto block = RgnData({{0, 0, 1, 1}, {2, 0, 3, 1}});
  // The header now claims a million rectangles where the block holds two, so the call has to
  // compare the count with the byte size before it reads them.
  reinterpret_cast<RGNDATAHEADER*>(block.data())->nCount = 1000000;
  EXPECT_EQ(ExtCreateRegion(nullptr, (DWORD)block.size(), reinterpret_cast<RGNDATA*>(block.data())), nullptr);
  EXPECT_EQ(ExtCreateRegion(nullptr, 8, reinterpret_cast<RGNDATA*>(block.data())), nullptr);
}

TEST(GdiRegion, CombineModesBoxesAndOffsets) {
  // Two 10 by 10 squares overlap in (5, 5)-(10, 10). RGN_DIFF leaves an L that still touches each
  // side of the first square, so its box stays (0, 0)-(10, 10) although (7, 7) is gone.
  struct Case {
    int mode;
    int result;
    CRect box;
    POINT in, out;
  } cases[] = {
      {RGN_OR, COMPLEXREGION, CRect(0, 0, 15, 15), {12, 12}, {2, 12}},
      {RGN_AND, SIMPLEREGION, CRect(5, 5, 10, 10), {7, 7}, {2, 2}},
      {RGN_DIFF, COMPLEXREGION, CRect(0, 0, 10, 10), {2, 2}, {7, 7}},
      {RGN_XOR, COMPLEXREGION, CRect(0, 0, 15, 15), {12, 12}, {7, 7}},
      {RGN_COPY, SIMPLEREGION, CRect(0, 0, 10, 10), {7, 7}, {12, 12}},
  };
  CRgn a, b;
  a.CreateRectRgn(0, 0, 10, 10);
  b.CreateRectRgn(5, 5, 15, 15);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CRgn d;
    d.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(d.CombineRgn(&a, &b, c.mode), c.result);
    CRect box;
    d.GetRgnBox(&box);
    EXPECT_EQ(box, c.box);
    EXPECT_TRUE(d.PtInRegion(c.in));
    EXPECT_FALSE(d.PtInRegion(c.out));
  }
  CRgn e;
  e.CreateRectRgn(0, 0, 0, 0);
  CRect box(1, 1, 1, 1);
  EXPECT_EQ(e.GetRgnBox(&box), NULLREGION);
  EXPECT_EQ(box, CRect(0, 0, 0, 0));
  a.OffsetRgn(100, 50);
  a.GetRgnBox(&box);
  EXPECT_EQ(box, CRect(100, 50, 110, 60));
  EXPECT_EQ(qvgdi::RegionOf((HRGN)a.m_hObject).boundingRect(), QRect(100, 50, 10, 10));
}

// A white 32-bit picture in a memory DC, and where its non-white pixels lie.
struct Canvas {
  CDC dc;
  CBitmap bm;
  // The bitmap the DC held at first. The destructor selects it again before bm is destroyed,
  // because GDI does not delete a bitmap that is still selected into a DC.
  CBitmap* old;
  int w, h;
  Canvas(int width, int height) : w(width), h(height) {
    dc.CreateCompatibleDC(nullptr);
    bm.CreateCompatibleBitmap(&dc, w, h);
    old = dc.SelectObject(&bm);
    dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
  }
  ~Canvas() { dc.SelectObject(old); }
  CRect Ink() {
    // Inverted at the start, so an untouched canvas gives left > right. One dark pixel at (3, 4)
    // gives (3, 4)-(4, 5), right and bottom being exclusive.
    CRect r(w, h, -1, -1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (dc.GetPixel(x, y) != RGB(255, 255, 255)) {
          r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
};

struct DialogFont : CFont {
  // The size is in tenths of a point: 80 is 8 points.
  DialogFont() { CreatePointFont(80, "MS Sans Serif"); }
};

TEST(GdiFont, PointFontsConvertAtNinetySixDotsAnInch) {
  DialogFont f;
  LOGFONT lf{};
  f.GetLogFont(&lf);
  // 8 points * 96 / 72 = 10.67, rounded to 11; the minus sign asks for character height instead of
  // cell height.
  EXPECT_EQ(lf.lfHeight, -11);
  EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
  EXPECT_EQ(qvgdi::FontOf((HFONT)f.m_hObject).family(), "DejaVu Sans");
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
  CFont* old = dc.SelectObject(&f);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  EXPECT_EQ(tm.tmHeight, 13);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  dc.SelectObject(old);
}

TEST(GdiDrawText, CalcRectMeasuresLinesAsTheFlagsBreakThem) {
  Canvas c(10, 10);
  DialogFont f;
  c.dc.SelectObject(&f);
  TEXTMETRIC tm{};
  c.dc.GetTextMetrics(&tm);
  const CString text = "Channels by Genre\nand Country";
  // Without DT_WORDBREAK lines end at the line feed alone, whatever the width; DT_SINGLELINE
  // ignores even that. At width 60 the words wrap as well, giving 4 lines.
  struct Case {
    UINT flags;
    int width;
    int lines;
  } cases[] = {
      {DT_SINGLELINE, 40, 1},
      {0, 40, 2},
      {DT_WORDBREAK, 1000, 2},
      {DT_WORDBREAK, 60, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    CRect r(0, 0, k.width, 0);
    int hgt = c.dc.DrawText(text, &r, k.flags | DT_CALCRECT);
    EXPECT_EQ(hgt, k.lines * tm.tmHeight);
    EXPECT_EQ(r.Height(), hgt);
  }
  CRect one(5, 5, 5, 5);
  c.dc.DrawText("Online", &one, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(one.Width(), c.dc.GetTextExtent("Online").cx);
  // Prefix characters: "&&" is one ampersand, a single "&" is dropped, unless DT_NOPREFIX.
  CRect p1(0, 0, 0, 0), p2(0, 0, 0, 0);
  c.dc.DrawText("R&&D &Save", &p1, DT_SINGLELINE | DT_CALCRECT);
  c.dc.DrawText("R&&D &Save", &p2, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(p1.Width(), c.dc.GetTextExtent("R&D Save").cx);
  EXPECT_EQ(p2.Width(), c.dc.GetTextExtent("R&&D &Save").cx);
  // f is destroyed before c, so the DC has to let go of it first.
  c.dc.SelectStockObject(SYSTEM_FONT);
}

TEST(GdiDrawText, AlignmentEllipsisAndClipping) {
  DialogFont f;
  // The canvas is wider than the box, so text that overflows leaves ink past column 110.
  const CRect box(10, 10, 110, 40);
  struct Case {
    const char* text;
    UINT flags;
    bool inside;  // ink within the box's columns
  } cases[] = {
      {"Live", DT_SINGLELINE | DT_CENTER | DT_VCENTER, true},
      {"Live", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, true},
      {"Currently Off Air and a lot more text than fits", DT_SINGLELINE | DT_NOCLIP, false},
      {"Currently Off Air and a lot more text than fits", DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS, true},
      {"Currently Off Air and a lot more text than fits", DT_SINGLELINE, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    Canvas c(200, 50);
    c.dc.SelectObject(&f);
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.SetTextColor(RGB(0, 0, 0));
    CRect r = box;
    c.dc.DrawText(k.text, -1, &r, k.flags);
    CRect ink = c.Ink();
    // The ink of a blank canvas runs from 200 to -1, which would pass the column test below as
    // inside the box.
    ASSERT_LT(ink.left, ink.right);
    EXPECT_EQ(ink.left >= box.left && ink.right <= box.right, k.inside) << ink.left << ".." << ink.right;
    if (k.flags & DT_CENTER) {
      // The slack allows for ink not filling the text cell evenly.
      EXPECT_NEAR(ink.CenterPoint().x, box.CenterPoint().x, 2);
      EXPECT_NEAR(ink.CenterPoint().y, box.CenterPoint().y, 3);
    }
    if (k.flags & DT_RIGHT) {
      EXPECT_GE(ink.right, box.right - 3);
      EXPECT_GE(ink.bottom, box.bottom - 4);
    }
    c.dc.SelectStockObject(SYSTEM_FONT);
  }
}

TEST(GdiTextOut, OpaqueModeFillsTheTextCellTransparentDoesNot) {
  DialogFont f;
  for (int mode : {OPAQUE, TRANSPARENT}) {
    Canvas c(100, 30);
    c.dc.SelectObject(&f);
    c.dc.SetBkMode(mode);
    c.dc.SetBkColor(RGB(0, 128, 0));
    c.dc.SetTextColor(RGB(255, 255, 255));
    c.dc.TextOut(2, 2, CString("Go"));
    CSize ext = c.dc.GetTextExtent("Go");
    // (2, 2) is the corner of the text cell and 2 + ext.cx the first column past it, so the fill
    // must reach the one and stop before the other.
    EXPECT_EQ(c.dc.GetPixel(2, 2) == RGB(0, 128, 0), mode == OPAQUE);
    EXPECT_EQ(c.dc.GetPixel(2 + ext.cx, 2), RGB(255, 255, 255));
    c.dc.SelectStockObject(SYSTEM_FONT);
  }
}

}  // namespace
