// Skin bitmaps: the key-colour band, regions cut from pictures, loading and drawing, image strips.
#include <gtest/gtest.h>

#include <vector>

#include "gdi/BitmapResource.h"
#include "gdi/Gdi.h"
#include "helpers/Bitmaps.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinImageStrip.h"
#include "ui/Wnd.h"

namespace {

using qvtest::MakeBmp24;

// A bitmap of a picture given top row first.
HBITMAP Picture(int w, int h, const std::vector<COLORREF>& px) {
  // The caller owns the returned handle and must free it with DeleteObject; the file bytes it was
  // made from are gone on return.
  auto bmp = MakeBmp24(w, h, px);
  return qvgdi::BitmapFromBmpData(bmp.data(), bmp.size(), TRUE);
}

// Registers a bitmap resource for the life of the object.
struct Resource {
  UINT id;
  // The id is taken until the end of the scope, so a test that uses several pictures gives each
  // its own id.
  Resource(UINT i, const std::vector<BYTE>& data) : id(i) { qvgdi::RegisterBitmapResource(id, data); }
  ~Resource() { qvgdi::UnregisterBitmapResource(id); }
};

// Whether a region the code under test made is empty; the region is deleted.
bool IsEmptyRegion(HRGN h) {
  RECT box{};
  // ERROR is 0 and NULLREGION is 1, so a null handle or a failed call counts as empty too.
  bool empty = GetRgnBox(h, &box) <= NULLREGION;
  ::DeleteObject(h);
  return empty;
}

// The union of the rectangles.
HRGN RegionOfRects(const std::vector<RECT>& rects) {
  // CombineRgn needs an existing region as its destination. Starting from an empty one also gives
  // the right answer for an empty list, which the picture made of key colour alone relies on.
  HRGN all = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : rects) {
    HRGN one = CreateRectRgnIndirect(&r);
    // The destination may be one of the sources, and the result keeps no link to the part, so the
    // part can be deleted in each round.
    CombineRgn(all, all, one, RGN_OR);
    ::DeleteObject(one);
  }
  return all;
}

TEST(SkinKeyColour, ChannelsWithinTheToleranceBandAreCutAway) {
  // The tolerance counts for each channel by itself and includes its limit: against a key channel
  // of 255, 247 is still cut and 246 is kept; against 0, 8 is cut and 9 is kept. One channel
  // outside the band is enough to keep the pixel, as in RGB(255, 9, 255).
  struct Case {
    COLORREF pixel;
    COLORREF key;
    COLORREF tolerance;
    bool cut;
  } cases[] = {
      {RGB(247, 8, 255), SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE, true},
      {RGB(255, 0, 255), SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE, true},
      {RGB(247, 8, 247), SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE, true},
      {RGB(246, 8, 255), SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE, false},
      {RGB(246, 9, 246), SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE, false},
      {RGB(255, 9, 255), SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE, false},
      {RGB(255, 0, 246), SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE, false},
      {RGB(8, 8, 8), RGB(0, 0, 0), SKIN_COLOR_TOLERANCE, true},
      {RGB(9, 0, 0), RGB(0, 0, 0), SKIN_COLOR_TOLERANCE, false},
      {RGB(0, 0, 0), RGB(255, 255, 255), SKIN_COLOR_TOLERANCE, false},  // no wrap-around at 255
      // Red is compared with red: a red key keeps a blue pixel.
      {RGB(255, 0, 0), RGB(255, 0, 0), 0, true},
      {RGB(0, 0, 255), RGB(255, 0, 0), 0, false},
      {RGB(255, 0, 255), SKIN_TRANSPARENT_COLOR, 0, true},
      {RGB(254, 0, 255), SKIN_TRANSPARENT_COLOR, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pixel << " key " << c.key << " tol " << c.tolerance);
    HBITMAP hbm = Picture(1, 1, {c.pixel});
    // With a single pixel, the region is empty exactly when that pixel was cut. The helper deletes
    // the region, so only the bitmap is left to free here.
    EXPECT_EQ(IsEmptyRegion(BitmapToRegion(hbm, c.key, c.tolerance)), c.cut);
    ::DeleteObject(hbm);
  }
}

TEST(SkinRegion, RunsOfVisiblePixelsTopRowFirst) {
  const COLORREF K = SKIN_TRANSPARENT_COLOR, V = RGB(20, 30, 40);
  // Right and bottom edges are exclusive: the row K V V K gives {1, 0, 3, 1}, covering columns 1
  // and 2. The first row of each list is the top of the picture, so a region built upside down
  // fails the uneven cases.
  struct Case {
    int w, h;
    std::vector<COLORREF> px;
    std::vector<RECT> expected;
  } cases[] = {
      {3, 2, {V, V, V, V, V, V}, {{0, 0, 3, 2}}},
      {4, 2, {K, V, V, K, V, K, K, V}, {{1, 0, 3, 1}, {0, 1, 1, 2}, {3, 1, 4, 2}}},
      {3, 3, {V, V, V, V, K, V, V, V, V}, {{0, 0, 3, 1}, {0, 1, 1, 2}, {2, 1, 3, 2}, {0, 2, 3, 3}}},
      {2, 1, {K, K}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w * 10 + c.h);
    HBITMAP hbm = Picture(c.w, c.h, c.px);
    HRGN h = BitmapToRegion(hbm, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
    // A picture without a visible pixel must still give a region, though an empty one; null is the
    // answer to a null bitmap, checked at the end.
    ASSERT_NE(h, nullptr);
    HRGN expected = RegionOfRects(c.expected);
    RECT box{};
    GetRgnBox(h, &box);
    // EqualRgn compares the covered area, not how it is divided, so the full 3 x 2 picture matches
    // one rectangle even if it was built row by row.
    EXPECT_TRUE(EqualRgn(h, expected)) << box.right - box.left << "x" << box.bottom - box.top;
    ::DeleteObject(expected);
    ::DeleteObject(h);
    ::DeleteObject(hbm);
  }
  EXPECT_EQ(BitmapToRegion(nullptr, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE), nullptr);
}

TEST(SkinRegion, MoreThanTwoThousandRunsEqualTheRegionBuiltInOneCall) {
  // Two rows of alternating pixels: 2 x 2,501 runs, flushed in blocks of 2,000.
  const int w = 5001, h = 2;
  std::vector<COLORREF> px;
  std::vector<RECT> runs;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // In this checkerboard no two visible pixels share an edge, so every visible pixel is a run
      // of its own and none can be merged to lower the count.
      bool visible = (x + y) % 2 == 0;
      px.push_back(visible ? RGB(0, 0, 0) : SKIN_TRANSPARENT_COLOR);
      if (visible) runs.push_back({x, y, x + 1, y + 1});
    }
  ASSERT_GT(runs.size(), 2000u * 2);
  // Region data is a header followed directly by the rectangles. The loops above add them top to
  // bottom and left to right.
  std::vector<BYTE> block(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
  RGNDATAHEADER hdr{sizeof(RGNDATAHEADER), RDH_RECTANGLES, (DWORD)runs.size(), 0, {0, 0, w, h}};
  memcpy(block.data(), &hdr, sizeof(hdr));
  memcpy(block.data() + sizeof(hdr), runs.data(), runs.size() * sizeof(RECT));
  HRGN once = ExtCreateRegion(nullptr, (DWORD)block.size(), reinterpret_cast<RGNDATA*>(block.data()));
  HBITMAP hbm = Picture(w, h, px);
  HRGN cut = BitmapToRegion(hbm, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
  ASSERT_NE(cut, nullptr);
  EXPECT_TRUE(EqualRgn(once, cut));
  // The far end of the rows shows whether the late runs arrived: 5000 + 0 is even and visible,
  // 4999 + 0 is odd and cut, 4999 + 1 is even again.
  EXPECT_TRUE(PtInRegion(cut, 5000, 0));
  EXPECT_FALSE(PtInRegion(cut, 4999, 0));
  EXPECT_TRUE(PtInRegion(cut, 4999, 1));
  ::DeleteObject(once);
  ::DeleteObject(cut);
  ::DeleteObject(hbm);
}

// A 32-bit memory picture to draw on.
struct Target {
  // The destructor first selects the old bitmap back, because a bitmap can't be deleted while a
  // device context holds it; then the members go in reverse order, the bitmap before the context.
  // RGB(1, 2, 3) marks pixels that nothing has drawn on.
  CDC dc;
  CBitmap bm;
  CBitmap* old;
  Target(int w, int h) {
    dc.CreateCompatibleDC(nullptr);
    bm.CreateCompatibleBitmap(&dc, w, h);
    old = dc.SelectObject(&bm);
    dc.FillSolidRect(0, 0, w, h, RGB(1, 2, 3));
  }
  ~Target() { dc.SelectObject(old); }
};

TEST(SkinBitmapLoad, ReadyBitmapsDrawAndShortHeadersNever) {
  const COLORREF A = RGB(200, 10, 10), B = RGB(10, 200, 10);
  Resource full(7001, MakeBmp24(2, 2, {A, B, B, A}));
  std::vector<RGBQUAD> mono = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  // The last argument asks for a 12-byte header. Such a picture loads and returns a handle but is
  // not ready, so a handle alone does not mean that Draw will paint.
  Resource core(7002, qvtest::MakeBmp(2, 1, 1, mono, {{0x40}}, 12));
  std::vector<RGBQUAD> pal(16, RGBQUAD{0, 0, 0, 0});
  // RGBQUAD stores blue first, so this entry is RGB(10, 20, 30). The byte 0x33 holds two 4-bit
  // pixels, both with index 3.
  pal[3] = {30, 20, 10, 0};
  Resource indexed(7003, qvtest::MakeBmp(2, 1, 4, pal, {{0x33}}));

  {
    CSkinBitmap skin;
    ASSERT_NE(skin.LoadFromResource(7001), nullptr);
    EXPECT_TRUE(skin.IsReady());
    EXPECT_EQ(skin.GetWidth(), 2);
    EXPECT_EQ(skin.GetHeight(), 2);
    Target t(4, 4);
    skin.Draw(&t.dc, 0, 0);
    EXPECT_EQ(t.dc.GetPixel(0, 0), A);
    EXPECT_EQ(t.dc.GetPixel(1, 0), B);
    EXPECT_EQ(t.dc.GetPixel(2, 2), RGB(1, 2, 3));
    // Here the numbers are the size to cover, not a position: pixels (3, 0) and (3, 3) lay outside
    // the 2 x 2 drawing above and are now painted.
    skin.Draw(&t.dc, 4, 4);
    EXPECT_EQ(t.dc.GetPixel(3, 0), B);
    EXPECT_EQ(t.dc.GetPixel(3, 3), A);
  }
  {
    CSkinBitmap skin;
    EXPECT_NE(skin.LoadFromResource(7002), nullptr);
    EXPECT_FALSE(skin.IsReady());
    Target t(2, 2);
    skin.Draw(&t.dc, 0, 0);
    EXPECT_EQ(t.dc.GetPixel(0, 0), RGB(1, 2, 3));
  }
  {
    CSkinBitmap skin;
    HBITMAP h = skin.LoadFromResource(7003);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(skin.IsReady());
    BITMAP bm{};
    skin.GetBitmap(&bm);
    EXPECT_EQ(bm.bmBitsPixel, 4);
    Target t(2, 1);
    skin.Draw(&t.dc, 0, 0);
    EXPECT_EQ(t.dc.GetPixel(1, 0), RGB(10, 20, 30));
  }
  CSkinBitmap missing;
  EXPECT_EQ(missing.LoadFromResource(7999), nullptr);
  EXPECT_FALSE(missing.IsReady());
}

TEST(SkinBitmapLoad, SkinsComeFromTheProgramAndStripsFromTheCurrentResourceModule) {
  // Both modules hold the same id with different greys, so the colour drawn tells which one was
  // searched. The data is static because the entries keep pointers into it.
  static const std::vector<BYTE> own = MakeBmp24(1, 1, {RGB(10, 10, 10)});
  static const std::vector<BYTE> language = MakeBmp24(1, 1, {RGB(200, 200, 200)});
  static const AFX_RESOURCE_ENTRY ownEntry{2, nullptr, 7401, nullptr, 0, own.data(), (DWORD)own.size(), nullptr};
  static const AFX_RESOURCE_ENTRY langEntry{2, nullptr, 7401, nullptr, 0, language.data(), (DWORD)language.size(),
                                            nullptr};
  static const AFX_RESOURCE_TABLE ownTable{0, nullptr, 0, &ownEntry, 1};
  static const AFX_RESOURCE_TABLE langTable{0, nullptr, 0, &langEntry, 1};
  static const bool registered = AfxRegisterResourceTable(&ownTable);
  ASSERT_TRUE(registered);
  HINSTANCE lang = AfxCreateResourceModule("QuovanteroDEU.dll", &langTable);
  HINSTANCE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(lang);
  {
    CSkinBitmap skin;
    ASSERT_NE(skin.LoadFromResource(7401), nullptr);
    Target t(1, 1);
    skin.Draw(&t.dc, 0, 0);
    EXPECT_EQ(t.dc.GetPixel(0, 0), RGB(10, 10, 10));
    CSkinImageStrip strip(7401, 0, 0, FALSE);
    ASSERT_EQ(strip.GetFrameCount(), 1);
    EXPECT_EQ(strip.GetMemDC()->GetPixel(0, 0), RGB(200, 200, 200));
  }
  // The previous module goes back before the language module is freed, so the current handle never
  // refers to a freed one.
  AfxSetResourceHandle(previous);
  AfxFreeResourceModule(lang);
}

TEST(SkinBitmapDraw, ClippedDrawingFollowsTheWindowsRegion) {
  const COLORREF A = RGB(200, 10, 10);
  Resource res(7201, MakeBmp24(2, 2, {A, A, A, A}));
  CSkinBitmap skin;
  ASSERT_NE(skin.LoadFromResource(7201), nullptr);
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "clip", WS_POPUP, 0, 0, 2, 2, nullptr, nullptr));
  {
    Target t(2, 2);
    skin.DrawClipped(&t.dc, CRect(0, 0, 2, 2), &wnd);
    EXPECT_EQ(t.dc.GetPixel(0, 0), RGB(1, 2, 3)) << "a window without a region gets nothing";
  }
  // Only the right column belongs to the window now. The system owns the region after this call,
  // so it is not deleted here.
  wnd.SetWindowRgn(CreateRectRgn(1, 0, 2, 2), FALSE);
  {
    Target t(2, 2);
    skin.DrawClipped(&t.dc, CRect(0, 0, 2, 2), &wnd);
    EXPECT_EQ(t.dc.GetPixel(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(t.dc.GetPixel(1, 1), A);
    // The clipping ends with the drawing.
    t.dc.FillSolidRect(0, 0, 1, 1, RGB(9, 9, 9));
    EXPECT_EQ(t.dc.GetPixel(0, 0), RGB(9, 9, 9));
  }
  wnd.DestroyWindow();
}

TEST(SkinImageStrip, FramesFollowTheImageShape) {
  std::vector<COLORREF> wide(100 * 20), tall(20 * 100);
  // Five frames of 20 pixels, told apart by colour: the integer division comes first, so columns
  // 40 to 59 give 2 * 40 = 80. The tall picture does the same with green, downwards.
  for (int x = 0; x < 100; ++x)
    for (int y = 0; y < 20; ++y) wide[y * 100 + x] = RGB(x / 20 * 40, 0, 0);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 20; ++x) tall[y * 20 + x] = RGB(0, y / 20 * 40, 0);
  Resource a(7101, MakeBmp24(100, 20, wide));
  Resource b(7102, MakeBmp24(20, 100, tall));
  // A size of 0 for both sides makes the whole picture one frame, and the direction then follows
  // its longer side. A remainder is dropped: 100 / 30 gives 3 frames. A missing picture gives
  // none.
  struct Case {
    UINT id;
    int fw, fh;
    int frames;
    bool vertical;
  } cases[] = {
      {7101, 20, 0, 5, false},
      {7102, 0, 20, 5, true},
      {7101, 0, 0, 1, false},
      {7102, 0, 0, 1, true},
      {7101, 30, 20, 3, false},
      {7999, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id * 100 + c.fw + c.fh);
    CSkinImageStrip strip(c.id, c.fw, c.fh, FALSE);
    EXPECT_EQ(strip.GetFrameCount(), c.frames);
    EXPECT_EQ(strip.IsVertical(), c.vertical);
  }
  CSkinImageStrip strip(7101, 20, 20, TRUE);
  Target t(40, 20);
  POINT at{20, 0};
  EXPECT_TRUE(strip.DrawFrameAt(&t.dc, 2, FALSE, &at));
  EXPECT_EQ(t.dc.GetPixel(25, 5), RGB(80, 0, 0));
  EXPECT_EQ(t.dc.GetPixel(5, 5), RGB(1, 2, 3));
  // Frames count from 0, so 5 is the first index past the end; it is refused, as is a null device
  // context.
  EXPECT_FALSE(strip.DrawFrameAt(&t.dc, 5, FALSE, &at));
  EXPECT_FALSE(strip.DrawFrameAt(nullptr, 0, FALSE, &at));
  // Centred in a wider box: x becomes (cx - image width) / 2.
  Target wideTarget(120, 20);
  EXPECT_TRUE(strip.DrawFrame(&wideTarget.dc, 0, 0, 120, 20, 0, 0, FALSE, TRUE));
  // (120 - 100) / 2 is 10, so column 9 keeps the background and column 10 shows the black first
  // frame. Column 109 is picture column 99, in the last frame: 4 * 40 = 160.
  EXPECT_EQ(wideTarget.dc.GetPixel(9, 5), RGB(1, 2, 3));
  EXPECT_EQ(wideTarget.dc.GetPixel(10, 5), RGB(0, 0, 0));
  EXPECT_EQ(wideTarget.dc.GetPixel(109, 5), RGB(160, 0, 0));
}

}  // namespace
