// Bitmaps and DIB sections: pixel layout, loading stored bitmaps, block transfers.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cstring>
#include <functional>
#include <vector>

#include "gdi/Gdi.h"
#include "gdi/GdiInternal.h"
#include "helpers/Bitmaps.h"

namespace {

// A 32-bit DIB section selected into its own memory DC.
struct Dib {
  // Destroyed after the destructor's body has run, so the bitmap can still be taken out of it
  // there.
  CDC dc;
  HBITMAP hbm = nullptr;
  // Points into the bitmap's own memory and is not freed separately. It must not be used once hbm
  // is deleted.
  BYTE* bits = nullptr;
  // The bitmap the DC held at first, put back before hbm is deleted.
  HGDIOBJ old = nullptr;
  // h keeps the sign it was given: negative means the top row comes first in memory.
  int w, h;
  Dib(int width, int height, int bpp = 32) : w(width), h(height) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = (WORD)bpp;
    void* p = nullptr;
    hbm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<BYTE*>(p);
    dc.CreateCompatibleDC(nullptr);
    old = dc.SelectObject((HGDIOBJ)hbm);
  }
  ~Dib() {
    // A selected bitmap stays alive through DeleteObject, so it is deselected first.
    dc.SelectObject(old);
    DeleteObject(hbm);
  }
  // The drawing area needs a positive height, also for a top-down section.
  void Fill(COLORREF c) { dc.FillSolidRect(0, 0, w, std::abs(h), c); }
  COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
};

using qvtest::MakeBmp;

TEST(GdiDibSection, PixelsAreBgrRowsBottomUpUnlessHeightIsNegative) {
  struct Case {
    int height;
    int memoryRowOfTop;  // where picture row 0 lies in memory
  } cases[] = {{2, 1}, {-2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    Dib d(3, c.height);
    ASSERT_NE(d.bits, nullptr);
    d.Fill(RGB(0, 0, 0));
    d.dc.SetPixel(1, 0, RGB(10, 20, 30));
    // A row is 3 pixels of 4 bytes, 12 in all, and pixel 1 starts 4 bytes in. Bottom-up, picture
    // row 0 is memory row 1, so px is at byte 16; top-down it is at byte 4.
    const BYTE* px = d.bits + c.memoryRowOfTop * 12 + 4;
    EXPECT_EQ(px[0], 30);  // blue
    EXPECT_EQ(px[1], 20);  // green
    EXPECT_EQ(px[2], 10);  // red
    // Bytes written by the program read back as the same colour.
    BYTE* other = d.bits + (1 - c.memoryRowOfTop) * 12;
    // These go into the other memory row, which is picture row 1 in both layouts, so At(0, 1) must
    // find them.
    other[0] = 0x56, other[1] = 0x34, other[2] = 0x12;
    EXPECT_EQ(d.At(0, 1), RGB(0x12, 0x34, 0x56));
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(d.hbm, sizeof(ds), &ds), (int)sizeof(DIBSECTION));
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    // GetObject must hand out the same memory that CreateDIBSection returned, not a copy.
    EXPECT_EQ(ds.dsBm.bmBits, d.bits);
  }
}

TEST(GdiDibSection, DrawingLooksTheSameBottomUpAndTopDown) {
  Dib up(40, 20), down(40, -20);
  CFont font;
  font.CreatePointFont(90, "Verdana");
  for (Dib* d : {&up, &down}) {
    d->Fill(RGB(255, 255, 255));
    CFont* old = d->dc.SelectObject(&font);
    d->dc.SetBkMode(TRANSPARENT);
    d->dc.TextOut(1, 1, CString("Ag"));
    // The line rises from bottom left to top right, so a flipped picture would slope the other way
    // and differ.
    d->dc.MoveTo(0, 19);
    d->dc.LineTo(39, 0);
    // The font is destroyed before both sections, so neither DC may keep it selected.
    d->dc.SelectObject(old);
  }
  int inked = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      ASSERT_EQ(up.At(x, y), down.At(x, y)) << x << "," << y;
      inked += up.At(x, y) != RGB(255, 255, 255);
    }
  // Two blank pictures would also compare equal, so some pixels must have been drawn.
  EXPECT_GT(inked, 20);
  // The text is upright: its ink starts near the top.
  bool topInk = false;
  for (int x = 0; x < 20; ++x) topInk |= up.At(x, 3) != RGB(255, 255, 255);
  EXPECT_TRUE(topInk);
}

TEST(GdiDibSection, TwentyFourBitRowsArePaddedToFourBytes) {
  Dib d(3, 2, 24);
  d.Fill(RGB(1, 2, 3));
  BITMAP bm{};
  ::GetObject(d.hbm, sizeof(bm), &bm);
  // Three pixels of 3 bytes make 9, rounded up to 12.
  EXPECT_EQ(bm.bmWidthBytes, 12);
  // The bottom row first; bytes 9 to 11 of each row are padding.
  EXPECT_EQ(d.bits[0], 3);
  // Byte 8 is the red of the third pixel, the last byte of the row that holds colour.
  EXPECT_EQ(d.bits[8], 1);
  // The second row starts after the padding, at byte 12 and not at 9.
  EXPECT_EQ(d.bits[12], 3);
}

TEST(GdiDibSection, ChangesToPartOfAnyLayoutKeepTheRestOfTheBitmap) {
  // Colours every layout here stores exactly (5 bits a channel included).
  const COLORREF kA = RGB(0x84, 0, 0xFF), kB = RGB(0, 0xFF, 0x84), kK = RGB(0xFF, 0x84, 0);
  // The source for both transfers below: kK everywhere but kB at (1, 1), so the copied block shows
  // its orientation and the keyed one leaves a single pixel.
  Dib other(2, 2);
  other.Fill(kK);
  other.dc.SetPixel(1, 1, kB);
  struct Case {
    int bpp, height;
  } cases[] = {{32, 5}, {32, -5}, {24, 5}, {24, -5}, {16, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bpp << " bits, height " << c.height);
    Dib dib(6, c.height, c.bpp);
    // A model of the picture, indexed [y][x] and updated beside each drawing call, so that damage
    // to untouched pixels shows as well.
    COLORREF expected[5][6];
    for (auto& row : expected)
      for (COLORREF& px : row) px = kA;
    dib.Fill(kA);
    // With the origin at (1, 1) the logical square from 0 to 1 covers device pixels 1 to 2 in both
    // directions.
    dib.dc.SetViewportOrg(1, 1);
    dib.dc.FillSolidRect(0, 0, 2, 2, kB);
    dib.dc.SetViewportOrg(0, 0);
    expected[1][1] = expected[1][2] = expected[2][1] = expected[2][2] = kB;
    // SetPixel returns the colour really stored, which equals the one asked for only because kK is
    // exact in each layout.
    EXPECT_EQ(dib.dc.SetPixel(5, 4, kK), kK);
    expected[4][5] = kK;
    EXPECT_TRUE(dib.dc.BitBlt(3, 0, 2, 2, &other.dc, 0, 0, SRCCOPY));
    expected[0][3] = expected[0][4] = expected[1][3] = kK;
    // Source pixel (1, 1) lands at (3 + 1, 0 + 1).
    expected[1][4] = kB;
    EXPECT_TRUE(dib.dc.TransparentBlt(0, 3, 2, 2, &other.dc, 0, 0, 2, 2, kK));
    // kK is the key, so only source pixel (1, 1) is copied, to (0 + 1, 3 + 1).
    expected[4][1] = kB;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(dib.At(x, y), expected[y][x]) << x << "," << y;
  }
}

TEST(GdiBitBlt, RasterOperationsCombineSourceDestinationAndBrush) {
  const COLORREF S = RGB(0xF0, 0x0F, 0xAA), Dst = RGB(0x3C, 0x3C, 0x55), P = RGB(0x11, 0x22, 0x33);
  // Expected values are worked out on whole COLORREF words. Inverting also sets the unused top
  // byte, which the mask 0xFFFFFF clears again.
  struct Case {
    DWORD rop;
    COLORREF expected;
  } cases[] = {
      {SRCCOPY, S},
      {SRCAND, S & Dst},
      {SRCPAINT, S | Dst},
      {SRCINVERT, S ^ Dst},
      {NOTSRCCOPY, ~S & 0xFFFFFF},
      {DSTINVERT, ~Dst & 0xFFFFFF},
      {SRCERASE, S & ~Dst & 0xFFFFFF},
      {BLACKNESS, 0},
      {WHITENESS, 0xFFFFFF},
      {PATCOPY, P},
      {PATINVERT, P ^ Dst},
      {MERGECOPY, S & P},
  };
  Dib src(1, 1), dst(1, 1);
  src.Fill(S);
  CBrush brush(P);
  // The pattern codes take their colour from the brush selected in the destination DC.
  dst.dc.SelectObject(&brush);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.rop);
    // Several codes read the destination, so each case starts again from Dst.
    dst.Fill(Dst);
    EXPECT_TRUE(dst.dc.BitBlt(0, 0, 1, 1, &src.dc, 0, 0, c.rop));
    EXPECT_EQ(dst.At(0, 0), c.expected);
  }
  // The brush is destroyed before dst, so the DC has to let go of it first.
  dst.dc.SelectStockObject(WHITE_BRUSH);
}

TEST(GdiBitBlt, CopiesBetweenBottomUpAndTopDownWithoutFlipping) {
  Dib bottomUp(2, 2), topDown(2, -2);
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap ddb;
  // On Windows a bitmap made compatible with a fresh memory DC is monochrome. Here it must hold
  // colours, since red and blue are read back from it below.
  ddb.CreateCompatibleBitmap(&mem, 2, 2);
  CBitmap* old = mem.SelectObject(&ddb);
  bottomUp.Fill(0);
  // Red at top left and blue at bottom right: a vertical flip would bring the blue to (1, 0),
  // which is expected to stay black.
  bottomUp.dc.SetPixel(0, 0, RGB(255, 0, 0));
  bottomUp.dc.SetPixel(1, 1, RGB(0, 0, 255));
  for (CDC* target : {&topDown.dc, &mem}) {
    target->BitBlt(0, 0, 2, 2, &bottomUp.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(target->GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(target->GetPixel(1, 1), RGB(0, 0, 255));
    EXPECT_EQ(target->GetPixel(1, 0), RGB(0, 0, 0));
  }
  // A source offset and a destination offset.
  bottomUp.Fill(RGB(9, 9, 9));
  // mem still holds the picture copied in the loop, with red at (0, 0).
  bottomUp.dc.BitBlt(1, 0, 1, 1, &mem, 0, 0, SRCCOPY);
  EXPECT_EQ(bottomUp.At(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(bottomUp.At(0, 0), RGB(9, 9, 9));
  mem.SelectObject(old);
}

TEST(GdiBitBlt, MonochromeSourceTakesTargetTextAndBackgroundColours) {
  CDC mono;
  mono.CreateCompatibleDC(nullptr);
  // Rows padded to 2 bytes, most significant bit first: row 0 sets pixel 1, row 1 pixel 0.
  BYTE raw[4] = {0x40, 0, 0x80, 0};
  CBitmap mask;
  ASSERT_TRUE(mask.CreateBitmap(2, 2, 1, 1, raw));
  CBitmap* old = mono.SelectObject(&mask);
  Dib dst(2, 2);
  // The two colours are set on the target and not on mono, because the transfer takes them from
  // the destination DC.
  dst.dc.SetTextColor(RGB(1, 2, 3));
  dst.dc.SetBkColor(RGB(200, 100, 50));
  dst.dc.BitBlt(0, 0, 2, 2, &mono, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), RGB(1, 2, 3));      // 0 bit: text colour
  EXPECT_EQ(dst.At(1, 0), RGB(200, 100, 50));  // 1 bit: background colour
  // Row 1 starts at raw[2], as each row fills 2 bytes; the top bit of 0x80 is its pixel 0.
  EXPECT_EQ(dst.At(0, 1), RGB(200, 100, 50));
  mono.SelectObject(old);
}

TEST(GdiStretchBlt, NearestPixelsAndMirroring) {
  Dib src(2, 1), dst(4, 2);
  src.dc.SetPixel(0, 0, RGB(255, 0, 0));
  src.dc.SetPixel(1, 0, RGB(0, 255, 0));
  // This mode drops or repeats pixels without mixing them, so the results can be compared exactly.
  dst.dc.SetStretchBltMode(COLORONCOLOR);
  // Each source pixel becomes a 2 x 2 block: columns 0 and 1 are red, 2 and 3 green.
  ASSERT_TRUE(dst.dc.StretchBlt(0, 0, 4, 2, &src.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(dst.At(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(dst.At(2, 0), RGB(0, 255, 0));
  EXPECT_EQ(dst.At(3, 1), RGB(0, 255, 0));
  // A negative source width mirrors.
  ASSERT_TRUE(dst.dc.StretchBlt(0, 0, 4, 2, &src.dc, 2, 0, -2, 1, SRCCOPY));
  // Starting at 2 with width -2 covers source pixels 1 and 0 in that order, so green comes first.
  EXPECT_EQ(dst.At(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(dst.At(3, 0), RGB(255, 0, 0));
}

TEST(GdiTransparentBlt, KeyColouredPixelsLeaveTheTargetAlone) {
  Dib src(3, 1), dst(6, 1);
  src.dc.SetPixel(0, 0, RGB(255, 0, 255));
  src.dc.SetPixel(1, 0, RGB(10, 20, 30));
  src.dc.SetPixel(2, 0, RGB(254, 0, 255));  // one off the key: copied
  dst.Fill(RGB(7, 7, 7));
  // Three pixels stretch over six, so target x takes source x / 2: 0 and 1 meet the key, 2 and 3
  // the second pixel, 4 and 5 the third.
  ASSERT_TRUE(dst.dc.TransparentBlt(0, 0, 6, 1, &src.dc, 0, 0, 3, 1, RGB(255, 0, 255)));
  EXPECT_EQ(dst.At(0, 0), RGB(7, 7, 7));
  EXPECT_EQ(dst.At(1, 0), RGB(7, 7, 7));
  EXPECT_EQ(dst.At(2, 0), RGB(10, 20, 30));
  EXPECT_EQ(dst.At(3, 0), RGB(10, 20, 30));
  EXPECT_EQ(dst.At(4, 0), RGB(254, 0, 255));
}

TEST(GdiAlphaBlend, ConstantAndPerPixelAlpha) {
  Dib src(1, 1), dst(1, 1);
  // With format 0 only the constant alpha counts: at 128, black over red 200 leaves 200 * 127 /
  // 255, about 100.
  struct Case {
    BYTE alpha;
    BYTE format;
    DWORD srcPixel;  // B, G, R, A as a little-endian word
    COLORREF dstColor;
    int expectedRed;
  } cases[] = {
      {255, 0, 0x00FF0000u, RGB(0, 0, 0), 255},
      {0, 0, 0x00FF0000u, RGB(100, 0, 0), 100},
      {128, 0, 0x00FF0000u, RGB(0, 0, 0), 128},
      {128, 0, 0x00000000u, RGB(200, 0, 0), 100},
      // Premultiplied source red 128 at alpha 128 over red 200: 128 + 200 * 127 / 255.
      {255, AC_SRC_ALPHA, 0x80800000u, RGB(200, 0, 0), 128 + 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.alpha) << "/" << int(c.format));
    // The word is written straight into memory because a COLORREF has no place for the alpha byte.
    std::memcpy(src.bits, &c.srcPixel, 4);
    dst.Fill(c.dstColor);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, c.alpha, c.format};
    ASSERT_TRUE(dst.dc.AlphaBlend(0, 0, 1, 1, &src.dc, 0, 0, 1, 1, bf));
    // The blend divides by 255, so a difference of one is allowed for rounding.
    EXPECT_NEAR(GetRValue(dst.At(0, 0)), c.expectedRed, 1);
  }
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, 0};
  // Two source columns are asked of a bitmap one pixel wide, and the call has to fail.
  EXPECT_FALSE(dst.dc.AlphaBlend(0, 0, 1, 1, &src.dc, 0, 0, 2, 1, bf)) << "source outside its bitmap";
}

TEST(GdiPainterDC, TransfersOnAWidgetPainterUseItsRasterOperations) {
  QPixmap target(2, 1);
  target.fill(QColor(0x3C, 0x3C, 0x55));
  Dib src(2, 1);
  src.dc.SetPixel(0, 0, RGB(0xF0, 0x0F, 0xAA));
  src.dc.SetPixel(1, 0, RGB(255, 0, 255));
  {
    // The inner scope destroys the DC and then the painter, so drawing has ended before the pixmap
    // is read.
    QPainter p(&target);
    CDC dc;
    ASSERT_TRUE(dc.Attach(qvgdi::CreatePainterDC(&p, QSize(2, 1))));
    EXPECT_TRUE(dc.BitBlt(0, 0, 1, 1, &src.dc, 0, 0, SRCAND));
    // The source pixel has the key colour, so the target keeps its fill at (1, 0).
    EXPECT_TRUE(dc.TransparentBlt(1, 0, 1, 1, &src.dc, 1, 0, 1, 1, RGB(255, 0, 255)));
    // An empty rectangle must paint nothing; the two pixels checked below would show it.
    dc.FillSolidRect(0, 0, 0, 0, RGB(1, 1, 1));
  }
  QImage img = target.toImage();
  // SRCAND channel by channel: 0xF0 & 0x3C = 0x30, 0x0F & 0x3C = 0x0C, 0xAA & 0x55 = 0.
  EXPECT_EQ(qvgdi::ToColorRef(img.pixelColor(0, 0)), RGB(0x30, 0x0C, 0x00));
  EXPECT_EQ(qvgdi::ToColorRef(img.pixelColor(1, 0)), RGB(0x3C, 0x3C, 0x55));
}

// A colour for every source position, so that a pixel taken from the wrong place shows.
COLORREF Marker(int x, int y) { return RGB(40 + x * 20, 30 + y * 30, 200); }

// An 8 x 6 source of marker colours in a 24-bit DIB section.
struct MarkerSource : Dib {
  // Red and green reach at most 180 here, so no channel overflows and all 48 colours differ.
  MarkerSource() : Dib(8, 6, 24) {
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) dc.SetPixel(x, y, Marker(x, y));
  }
};

TEST(GdiPainterDC, ClippedTransfersTakeEachPixelFromItsOwnSourcePlace) {
  const COLORREF kGrey = RGB(0x3C, 0x3C, 0x3C);
  struct Case {
    const char* name;
    QRect painterClip;  // empty: none
    RECT dcClip;        // logical; empty: none
    POINT viewport;
    POINT dest, source;
    bool keyed;  // keyed on the colour of source (3, 2)
  } cases[] = {
      {"plain copy", {}, {}, {0, 0}, {0, 0}, {0, 0}, false},
      {"painter clip", QRect(1, 1, 6, 4), {}, {0, 0}, {0, 0}, {0, 0}, false},
      {"dc clip, origin and offsets", {}, {0, 1, 4, 5}, {1, 0}, {1, 0}, {2, 1}, false},
      {"both clips", QRect(2, 0, 5, 6), {-1, 2, 3, 6}, {2, 0}, {0, 1}, {1, 0}, false},
      {"keyed", QRect(0, 1, 7, 4), {0, 0, 6, 6}, {0, 0}, {1, 1}, {1, 0}, true},
  };
  MarkerSource src;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPixmap target(8, 6);
    target.fill(qvgdi::ToQColor(kGrey));
    {
      QPainter p(&target);
      // Set on the painter before the DC is attached, in device pixels; the DC's own clip has to
      // be combined with it.
      if (!c.painterClip.isEmpty()) p.setClipRect(c.painterClip);
      CDC dc;
      ASSERT_TRUE(dc.Attach(qvgdi::CreatePainterDC(&p, QSize(8, 6))));
      dc.SetViewportOrg(c.viewport.x, c.viewport.y);
      // The rectangle is logical and is placed by the current origin, so the viewport has to be
      // set before it. With viewport (1, 0), columns 0 to 3 become device columns 1 to 4.
      if (c.dcClip.right > c.dcClip.left) dc.IntersectClipRect(&c.dcClip);
      if (c.keyed)
        EXPECT_TRUE(dc.TransparentBlt(c.dest.x, c.dest.y, 8, 6, &src.dc, c.source.x, c.source.y, 8, 6, Marker(3, 2)));
      else
        EXPECT_TRUE(dc.BitBlt(c.dest.x, c.dest.y, 8, 6, &src.dc, c.source.x, c.source.y, SRCCOPY));
    }
    QImage img = target.toImage();
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) {
        // The device pixel (x, y) is logical (x - viewport) and takes source (logical - dest + source).
        const int lx = x - c.viewport.x, ly = y - c.viewport.y;
        // In the third case device pixel (3, 2) is logical (2, 2) and takes source (2 - 1 + 2, 2 -
        // 0 + 1) = (3, 3).
        const int sx = lx - c.dest.x + c.source.x, sy = ly - c.dest.y + c.source.y;
        // With a source offset, the 8 x 6 block asked for runs past the source's edge. Those
        // pixels stay grey, though the transfer still reports success.
        bool drawn = lx >= c.dest.x && ly >= c.dest.y && sx < 8 && sy < 6;
        // The painter's clip is tested with device coordinates, the DC's clip below with logical
        // ones.
        if (!c.painterClip.isEmpty()) drawn = drawn && c.painterClip.contains(x, y);
        if (c.dcClip.right > c.dcClip.left)
          drawn = drawn && lx >= c.dcClip.left && lx < c.dcClip.right && ly >= c.dcClip.top && ly < c.dcClip.bottom;
        // Marker colours are unique, so the key removes a single source pixel.
        if (c.keyed && sx == 3 && sy == 2) drawn = false;
        EXPECT_EQ(qvgdi::ToColorRef(img.pixelColor(x, y)), drawn ? Marker(sx, sy) : kGrey) << x << "," << y;
      }
    }
  }
}

// A widget that paints the whole source through a painter DC, as a skinned window paints its skin.
class SourcePainter : public QWidget {
 public:
  // The size matches the marker sources, so the whole source fits the window without scaling.
  explicit SourcePainter(CDC* src) : m_src(src) { resize(8, 6); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    CDC dc;
    // The DC draws through the painter, so it is declared after it and is destroyed first.
    if (!dc.Attach(qvgdi::CreatePainterDC(&p, size()))) return;
    dc.BitBlt(0, 0, 8, 6, m_src, 0, 0, SRCCOPY);
  }
  // Borrowed: the source DC has to outlive the widget.
  CDC* m_src;
};

// A 32-bit source holds no alpha in its fourth byte: it is 0 here, and the window still shows
// its colours opaque.
struct MarkerSource32 : Dib {
  MarkerSource32() : Dib(8, 6, 32) {
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) dc.SetPixel(x, y, Marker(x, y));
    // Runs after the pixels are set, so nothing drawn later can fill the byte. Rows of 8 * 4 = 32
    // bytes have no padding, so one index runs through the whole bitmap.
    for (int i = 0; i < 8 * 6; ++i) bits[i * 4 + 3] = 0;
  }
};

TEST(GdiPainterDC, RenderingPartOfAWindowShowsThatPartOfWhatItPaints) {
  MarkerSource src24;
  MarkerSource32 src32;
  struct Case {
    std::vector<QRect> part;  // the region rendered, in the window
    CDC* source;
    QImage::Format format;
  } cases[] = {
      {{QRect(0, 0, 8, 6)}, &src24.dc, QImage::Format_RGB32},
      {{QRect(2, 1, 4, 3)}, &src24.dc, QImage::Format_RGB32},
      {{QRect(5, 4, 3, 2)}, &src24.dc, QImage::Format_RGB32},
      {{QRect(0, 3, 1, 1)}, &src24.dc, QImage::Format_RGB32},
      {{QRect(1, 0, 2, 2), QRect(4, 3, 3, 3)}, &src24.dc, QImage::Format_RGB32},
      {{QRect(0, 0, 8, 6)}, &src32.dc, QImage::Format_ARGB32_Premultiplied},
      {{QRect(0, 2, 3, 1), QRect(6, 0, 2, 6)}, &src32.dc, QImage::Format_ARGB32_Premultiplied},
  };
  for (const Case& c : cases) {
    QRegion region;
    for (const QRect& r : c.part) region += r;
    // The image is only as large as the region's bounds, so the painting has to be shifted when
    // the region does not start at the window's corner.
    const QRect bounds = region.boundingRect();
    SCOPED_TRACE(testing::Message() << bounds.x() << "," << bounds.y() << " " << bounds.width() << "x"
                                    << bounds.height() << " in " << c.part.size() << " parts, format " << c.format);
    SourcePainter widget(c.source);
    QImage img(bounds.size(), c.format);
    // Black marks what was not rendered: the marker colours all have blue 200.
    img.fill(Qt::black);
    widget.render(&img, QPoint(), region, QWidget::DrawWindowBackground);
    for (int y = 0; y < bounds.height(); ++y)
      for (int x = 0; x < bounds.width(); ++x) {
        // Image pixel (x, y) shows window pixel topLeft + (x, y): for the part at (2, 1), image
        // (0, 0) is window (2, 1).
        const QPoint at = bounds.topLeft() + QPoint(x, y);
        const QColor px = img.pixelColor(x, y);
        EXPECT_EQ(px.alpha(), 255) << x << "," << y;
        // Pixels inside the bounds but in none of the parts must stay black, such as window pixel
        // (3, 0) in the case with parts at (1, 0) and (4, 3).
        EXPECT_EQ(qvgdi::ToColorRef(px), region.contains(at) ? Marker(at.x(), at.y()) : RGB(0, 0, 0)) << x << "," << y;
      }
  }
}

TEST(GdiLoadImage, KeepsStoredDepthAsDibSectionAndConvertsOtherwise) {
  // 2 x 2, 8 bits: bottom row index 0 (red), top row index 1 (blue).
  std::vector<RGBQUAD> pal = {{0, 0, 255, 0}, {255, 0, 0, 0}};
  // Palette entries are stored blue, green, red, so {0, 0, 255, 0} is red. Rows are given bottom
  // first.
  auto bmp = MakeBmp(2, 2, 8, pal, {{0, 0}, {1, 1}});
  qvgdi::RegisterBitmapResource(9001, bmp);
  // LR_CREATEDIBSECTION keeps the 8 stored bits, while LoadBitmap converts the same picture to 32.
  HBITMAP dib = (HBITMAP)LoadImage(nullptr, MAKEINTRESOURCE(9001), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  HBITMAP ddb = LoadBitmap(nullptr, MAKEINTRESOURCE(9001));
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(ddb, nullptr);
  BITMAP a{}, b{};
  GetObject(dib, sizeof(a), &a);
  GetObject(ddb, sizeof(b), &b);
  EXPECT_EQ(a.bmBitsPixel, 8);
  EXPECT_EQ(b.bmBitsPixel, 32);
  for (HBITMAP h : {dib, ddb}) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject((HGDIOBJ)h);
    // The top row holds index 1, blue, so swapped rows or swapped channels would show red here.
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 0, 0));
    dc.SelectObject(old);
    DeleteObject(h);
  }
  EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(9002)), nullptr);
  // The registration is not tied to this test's scope, so it is taken back by hand.
  qvgdi::UnregisterBitmapResource(9001);
}

// DIB sections read from one stored picture share its pixels until one of them is changed: every
// way of writing to one leaves the others and every later reading as stored, and each keeps its
// pixels when the others go.
TEST(GdiLoadImage, DibSectionsOfOnePictureKeepTheirOwnPixelsWhateverWritesToOne) {
  const int w = 64, h = 48;  // large enough to be shared
  std::vector<COLORREF> pixels((size_t)w * h);
  // Red counts to 250 and green then goes up by one, reaching 12 at the last of the 3072 pixels,
  // so each pixel has its own colour.
  for (int i = 0; i < w * h; ++i) pixels[i] = RGB(i % 251, i / 251, 7);
  const auto bmp = qvtest::MakeBmp24(w, h, pixels);
  auto load = [&] { return qvgdi::BitmapFromBmpData(bmp.data(), bmp.size(), TRUE); };
  // Compares every pixel through a memory DC and puts the old bitmap back, so that the caller can
  // still delete hbm.
  auto isStored = [&](HBITMAP hbm) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject((HGDIOBJ)hbm);
    bool same = true;
    for (int y = 0; y < h && same; ++y)
      for (int x = 0; x < w && same; ++x) same = dc.GetPixel(x, y) == pixels[(size_t)y * w + x];
    dc.SelectObject(old);
    return same;
  };
  struct Case {
    const char* name;
    std::function<void(HBITMAP)> write;
  } cases[] = {
      {"drawing through a DC",
       [&](HBITMAP hbm) {
         CDC dc;
         dc.CreateCompatibleDC(nullptr);
         HGDIOBJ old = dc.SelectObject((HGDIOBJ)hbm);
         dc.FillSolidRect(3, 4, 5, 6, RGB(1, 2, 3));
         dc.SelectObject(old);
       }},
      {"the pixels GetObject hands out",
       [&](HBITMAP hbm) {
         DIBSECTION ds{};
         ASSERT_EQ(GetObject(hbm, sizeof(ds), &ds), (int)sizeof(ds));
         // One byte changed through the raw pointer, which no drawing call sees. Sharing has to
         // end by the time the pointer is handed out.
         static_cast<BYTE*>(ds.dsBm.bmBits)[100] ^= 0xFF;
       }},
      {"SetBitmapBits",
       [&](HBITMAP hbm) {
         // A row is 64 * 3 = 192 bytes, already a multiple of four, so the buffer needs no
         // padding.
         std::vector<BYTE> zeros((size_t)w * 3 * h);
         EXPECT_GT(SetBitmapBits(hbm, (DWORD)zeros.size(), zeros.data()), 0);
       }},
      {"deleting it", [&](HBITMAP hbm) { DeleteObject(hbm); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both are loaded before the write, so they can still share pixels when it happens.
    HBITMAP a = load(), b = load();
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(isStored(a));
    c.write(a);
    // After the deleting case the handle is no longer a bitmap, so there is nothing to compare.
    if (GetObjectType(a) == OBJ_BITMAP) EXPECT_FALSE(isStored(a)) << "the write reached the written bitmap";
    EXPECT_TRUE(isStored(b));
    // Loaded after the write, to show that the stored picture itself was not changed.
    HBITMAP later = load();
    EXPECT_TRUE(isStored(later));
    for (HBITMAP hbm : {a, b, later})
      if (GetObjectType(hbm) == OBJ_BITMAP) DeleteObject(hbm);
  }
}

TEST(GdiLoadImage, EveryDepthLoadsAsACompatibleBitmapWithThePixelsOfItsDibSection) {
  // 3 x 2 pictures, bottom row stored first; each depth with pixels that tell the rows apart.
  const std::vector<RGBQUAD> pal = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}};
  // Packed depths start at the high bits: 0xA0 at 1 bit gives indices 1, 0, 1, and 0x12, 0x30 at 4
  // bits give 1, 2, 3. At 32 bits the fourth bytes vary, which must make no difference between the
  // two bitmaps.
  struct Case {
    int bpp;
    std::vector<std::vector<BYTE>> rows;
  } cases[] = {
      {1, {{0xA0}, {0x40}}},
      {4, {{0x12, 0x30}, {0x21, 0x00}}},
      {8, {{1, 2, 3}, {3, 0, 1}}},
      {24, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {90, 80, 70, 60, 50, 40, 30, 20, 10}}},
      {32, {{1, 2, 3, 0xFF, 4, 5, 6, 0x80, 7, 8, 9, 0}, {90, 80, 70, 1, 60, 50, 40, 2, 30, 20, 10, 3}}},
  };
  for (const Case& c : cases) {
    // Only depths up to 8 bits store palette indices; the others hold their colours directly.
    auto bmp = MakeBmp(3, 2, c.bpp, c.bpp <= 8 ? pal : std::vector<RGBQUAD>{}, c.rows);
    HBITMAP dib = qvgdi::BitmapFromBmpData(bmp.data(), bmp.size(), TRUE);
    HBITMAP ddb = qvgdi::BitmapFromBmpData(bmp.data(), bmp.size(), FALSE);
    ASSERT_NE(dib, nullptr) << c.bpp;
    ASSERT_NE(ddb, nullptr) << c.bpp;
    CDC a, b;
    a.CreateCompatibleDC(nullptr);
    b.CreateCompatibleDC(nullptr);
    HGDIOBJ oldA = a.SelectObject((HGDIOBJ)dib), oldB = b.SelectObject((HGDIOBJ)ddb);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(b.GetPixel(x, y), a.GetPixel(x, y)) << c.bpp << " bits at " << x << "," << y;
    a.SelectObject(oldA);
    b.SelectObject(oldB);
    DeleteObject(dib);
    DeleteObject(ddb);
  }
}

TEST(GdiBitmaps, ANewBitmapIsBlackAlsoWhereAnEarlierOneLeftItsPixels) {
  // Small bitmaps come from the heap, large ones from fresh pages: both start black, also in the
  // memory an earlier bitmap painted white.
  for (int side : {4, 64, 1024}) {
    // The second round is the one that can get back the memory painted white in the first.
    for (int round = 0; round < 2; ++round) {
      CDC dc;
      dc.CreateCompatibleDC(nullptr);
      CBitmap bm;
      ASSERT_TRUE(bm.CreateCompatibleBitmap(&dc, side, side));
      CBitmap* old = dc.SelectObject(&bm);
      EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 0)) << side << " round " << round;
      EXPECT_EQ(dc.GetPixel(side - 1, side - 1), RGB(0, 0, 0)) << side << " round " << round;
      EXPECT_EQ(dc.GetPixel(side / 2, side / 3), RGB(0, 0, 0)) << side << " round " << round;
      dc.FillSolidRect(0, 0, side, side, RGB(255, 255, 255));
      // bm is destroyed at the end of each round. Deselecting it first lets its memory really be
      // released for the next.
      dc.SelectObject(old);
    }
  }
}

TEST(GdiLoadImage, HeaderSizesAndHostileData) {
  std::vector<RGBQUAD> pal = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  // The last argument asks for the old 12-byte core header, which has a different layout from
  // BITMAPINFOHEADER.
  auto core = MakeBmp(2, 1, 1, pal, {{0x40}}, 12);
  BITMAPINFOHEADER h{};
  ASSERT_TRUE(qvgdi::ReadBmpHeader(core.data(), core.size(), &h, nullptr));
  // The fields arrive in the larger structure, but biSize still tells which header was stored.
  EXPECT_EQ(h.biSize, 12u);
  HBITMAP hb = qvgdi::BitmapFromBmpData(core.data(), core.size(), TRUE);
  ASSERT_NE(hb, nullptr);
  DeleteObject(hb);
  // Truncated pixel data, a huge width and a colour count beyond the data all fail cleanly.
  auto good = MakeBmp(4, 4, 24, {}, {});
  // The picture needs 4 rows of 12 bytes, 48 in all, and ten of them are cut off.
  std::vector<BYTE> truncated(good.begin(), good.end() - 10);
  EXPECT_EQ(qvgdi::BitmapFromBmpData(truncated.data(), truncated.size(), TRUE), nullptr);
  auto wide = good;
  uint32_t big = 0x7FFFFFFF;
  // The width lies 4 bytes into the info header, after the 14-byte file header. At 3 bytes a pixel
  // this value overflows 32 bits.
  std::memcpy(&wide[18], &big, 4);
  EXPECT_EQ(qvgdi::BitmapFromBmpData(wide.data(), wide.size(), TRUE), nullptr);
  auto colours = MakeBmp(2, 1, 8, pal, {{1, 0}});
  // Offset 46 is the count of colours used, 32 bytes into the info header. A palette that long
  // would run far past the data.
  std::memcpy(&colours[46], &big, 4);
  EXPECT_EQ(qvgdi::BitmapFromBmpData(colours.data(), colours.size(), TRUE), nullptr);
}

TEST(GdiObjects, SelectionReturnsThePreviousObjectAndSaveDCRestoresIt) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CPen red(PS_SOLID, 1, RGB(255, 0, 0)), blue(PS_SOLID, 1, RGB(0, 0, 255));
  CPen* stock = dc.SelectObject(&red);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(stock->m_hObject, GetStockObject(BLACK_PEN));
  // The very wrapper selected before comes back, so its address can be compared.
  EXPECT_EQ(dc.SelectObject(&blue), &red);
  // The saved state has the blue pen and the default black text; both are changed afterwards and
  // must return.
  int saved = dc.SaveDC();
  dc.SelectObject(&red);
  dc.SetTextColor(RGB(1, 2, 3));
  ASSERT_TRUE(dc.RestoreDC(saved));
  EXPECT_EQ(dc.GetCurrentPen(), &blue);
  EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
  // A selected object outlives DeleteObject until the DC lets it go.
  HPEN temp = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
  dc.SelectObject((HGDIOBJ)temp);
  EXPECT_TRUE(DeleteObject(temp));
  EXPECT_TRUE(qvgdi::IsValidObject(temp));
  // Selecting another pen drops the last use of temp, and the deletion asked for earlier then
  // takes effect.
  dc.SelectObject(stock);
  EXPECT_FALSE(qvgdi::IsValidObject(temp));
}

TEST(GdiShapes, RectanglesAndLinesLeaveOutTheirEndEdges) {
  Dib d(6, 6);
  d.Fill(RGB(255, 255, 255));
  CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
  CBrush brush(RGB(0, 0, 255));
  d.dc.SelectObject(&pen);
  d.dc.SelectObject(&brush);
  // Right and bottom are excluded: the outline runs through columns and rows 0 and 3, and 4 stays
  // white.
  d.dc.Rectangle(0, 0, 4, 4);
  EXPECT_EQ(d.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(d.At(3, 3), RGB(255, 0, 0));
  EXPECT_EQ(d.At(1, 1), RGB(0, 0, 255));
  EXPECT_EQ(d.At(4, 4), RGB(255, 255, 255));
  d.Fill(RGB(255, 255, 255));
  d.dc.MoveTo(0, 5);
  d.dc.LineTo(5, 5);
  EXPECT_EQ(d.At(0, 5), RGB(255, 0, 0));
  EXPECT_EQ(d.At(4, 5), RGB(255, 0, 0));
  EXPECT_EQ(d.At(5, 5), RGB(255, 255, 255));
  // The end point is not painted, yet it becomes the current position, so a following LineTo
  // starts by painting it.
  EXPECT_EQ(d.dc.GetCurrentPosition(), CPoint(5, 5));
  // Pen and brush are destroyed before d, so its DC must not hold them any longer.
  d.dc.SelectStockObject(BLACK_PEN);
  d.dc.SelectStockObject(WHITE_BRUSH);
}

TEST(GdiShapes, Draw3dRectPaintsAllFourEdges) {
  Dib d(4, 4);
  d.Fill(RGB(0, 0, 0));
  // The first colour goes to the top and left edges, the second to the right and bottom. The
  // corner (3, 3) belongs to the second.
  d.dc.Draw3dRect(0, 0, 4, 4, RGB(255, 255, 255), RGB(128, 128, 128));
  EXPECT_EQ(d.At(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(d.At(0, 2), RGB(255, 255, 255));
  EXPECT_EQ(d.At(3, 1), RGB(128, 128, 128));
  EXPECT_EQ(d.At(1, 3), RGB(128, 128, 128));
  EXPECT_EQ(d.At(3, 3), RGB(128, 128, 128));
  EXPECT_EQ(d.At(1, 1), RGB(0, 0, 0));
}

TEST(GdiColours, ColorRefIsRedInTheLowByte) {
  // 120 is 0x78 in the low byte, 255 is 0xFF in the next, and blue 0 leaves the third empty.
  EXPECT_EQ(RGB(120, 255, 0), 0x0000FF78u);
  QColor c = qvgdi::ToQColor(RGB(120, 255, 0));
  EXPECT_EQ(c.red(), 120);
  EXPECT_EQ(c.green(), 255);
  EXPECT_EQ(c.blue(), 0);
  // Converting to QColor and back must give the same word, with no channels swapped.
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), qvgdi::ToColorRef(qvgdi::ToQColor(GetSysColor(COLOR_BTNFACE))));
  COLORREF brushColour = 0;
  EXPECT_TRUE(qvgdi::BrushColor(GetSysColorBrush(COLOR_WINDOW), &brushColour));
  EXPECT_EQ(brushColour, GetSysColor(COLOR_WINDOW));
}

}  // namespace
