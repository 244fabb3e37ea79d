// Pictures loaded from streams over global memory: what decodes, what is refused and why, and
// how a picture is drawn into a DC.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cstring>

#include "gdi/GdiApi.h"
#include "gdi/GdiInternal.h"
#include "gdi/OlePicture.h"
#include "system/GlobalMemory.h"

namespace {

// Returns the image as a file of the named format held in memory; the buffer writes straight into
// the array.
QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// Copies the bytes into a new block that the caller owns. A movable block has a usable address
// only while it is locked, hence the lock and unlock around the copy.
HGLOBAL BlockOf(const QByteArray& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(h), bytes.constData(), bytes.size());
  GlobalUnlock(h);
  return h;
}

// Passing TRUE makes the stream the owner of the block, so the block is not freed here a second
// time. The stream is gone before the caller sees the picture, which means a loaded picture must
// not depend on it for its size or its pixels.
HRESULT LoadFrom(const QByteArray& bytes, LONG size, const IID& iid, IPicture** ppPicture) {
  HGLOBAL h = BlockOf(bytes);
  IStream* stream = nullptr;
  EXPECT_EQ(CreateStreamOnHGlobal(h, TRUE, &stream), S_OK);
  HRESULT hr = OleLoadPicture(stream, size, FALSE, iid, (void**)ppPicture);
  stream->Release();  // frees the block
  return hr;
}

TEST(OlePicture, LoadsWhatDecodesWithinItsBoundsAndRefusesTheRest) {
  QImage small(5, 3, QImage::Format_RGB32);
  small.fill(qRgb(10, 20, 30));
  const QByteArray png = Encoded(small, "PNG");
  // The id of IUnknown, so something other than IPicture: even good picture data must then end in
  // E_NOINTERFACE.
  const IID other = {0x00000000, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  // One pixel over the limit in width and only one pixel high, so that the side is what gets it
  // refused and not the amount of data.
  QImage wide(kMaxPictureSide + 1, 1, QImage::Format_RGB32);
  wide.fill(0);
  struct Case {
    const char* name;
    QByteArray data;
    LONG size;
    const IID* iid;
    HRESULT result;
  } cases[] = {
      {"png", png, (LONG)png.size(), &IID_IPicture, S_OK},
      {"size 0 reads the whole stream", png, 0, &IID_IPicture, S_OK},
      {"another interface", png, (LONG)png.size(), &other, E_NOINTERFACE},
      {"not a picture", QByteArray("not a picture at all"), 20, &IID_IPicture, E_FAIL},
      {"cut short", png.left(20), 20, &IID_IPicture, E_FAIL},
      {"more data than a picture may have", png, kMaxPictureDataBytes + 1, &IID_IPicture, E_FAIL},
      {"wider than a picture may be", Encoded(wide, "PNG"), 0, &IID_IPicture, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IPicture* picture = nullptr;
    EXPECT_EQ(LoadFrom(c.data, c.size, *c.iid, &picture), c.result);
    // The out pointer is set exactly when loading succeeds. The size checks below can use fixed
    // numbers because the only picture that loads here is the 5 x 3 one.
    EXPECT_EQ(picture != nullptr, c.result == S_OK);
    if (!picture) continue;
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    // Sizes come in hundredths of a millimetre, 2540 to the inch, at 96 pixels to the inch. 5
    // pixels are 12700 / 96, rounded to 132, and 3 pixels are 7620 / 96, rounded to 79.
    EXPECT_EQ(w, MulDiv(5, 2540, 96));
    EXPECT_EQ(h, MulDiv(3, 2540, 96));
    picture->Release();
  }
}

TEST(OlePicture, EachStoredFormatIsNamedByItsFirstBytesAndLoads) {
  QImage small(5, 3, QImage::Format_RGB32);
  small.fill(qRgb(10, 20, 30));
  // A 1 x 1 GIF: header, screen, a two-colour table, a control block, the image, the end.
  const QByteArray gif = QByteArray::fromHex(
      "47494638396101000100800000000000ffffff21f90401000000002c000000000100010000020144003b");
  QByteArray cursor = Encoded(small, "ICO");
  // The type sits at offset 2 as a little-endian word and is 1 for an icon, so changing this one
  // byte is enough. The result is still named "ico".
  cursor[2] = 2;  // a cursor directory has type 2
  struct Case {
    const char* name;
    QByteArray data;
    const char* format;
    bool loads;
  } cases[] = {
      {"png", Encoded(small, "PNG"), "png", true},
      {"bmp", Encoded(small, "BMP"), "bmp", true},
      {"jpeg", Encoded(small, "JPEG"), "jpeg", true},
      {"gif", gif, "gif", true},
      {"icon", Encoded(small, "ICO"), "ico", true},
      {"cursor", cursor, "ico", true},
      {"an empty icon directory", QByteArray("\0\0\1\0\0\0", 6), "", false},
      {"text", QByteArray("GIF is a word"), "", false},
      {"nothing", QByteArray(), "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty name means that no format fits. The text starts with GIF but lacks the rest of the
    // signature, and the empty directory has an icon's type but a count of 0 images.
    EXPECT_STREQ(qvgdi::PictureFormatOf(c.data.constData(), (size_t)c.data.size()), c.format);
    // With no bytes there is nothing to put into a block, so this case ends with the check of the
    // name.
    if (c.data.isEmpty()) continue;
    IPicture* picture = nullptr;
    EXPECT_EQ(LoadFrom(c.data, 0, IID_IPicture, &picture) == S_OK, c.loads);
    if (picture) picture->Release();
  }
}

TEST(OlePicture, RendersUprightStretchedAndLeavesTransparentPixels) {
  QImage image(2, 2, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgb(255, 0, 0));
  image.setPixel(1, 0, qRgb(0, 255, 0));
  image.setPixel(0, 1, qRgb(0, 0, 255));
  image.setPixel(1, 1, qRgba(0, 0, 0, 0));
  IPicture* picture = nullptr;
  ASSERT_EQ(LoadFrom(Encoded(image, "PNG"), 0, IID_IPicture, &picture), S_OK);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(dc, 4, 4);
  HGDIOBJ old = SelectObject(dc, bm);
  RECT all{0, 0, 4, 4};
  HBRUSH grey = CreateSolidBrush(RGB(90, 90, 90));
  FillRect(dc, &all, grey);
  DeleteObject(grey);
  OLE_XSIZE_HIMETRIC w = 0;
  OLE_YSIZE_HIMETRIC h = 0;
  picture->get_Width(&w);
  picture->get_Height(&h);
  // The source starts at y = h and has the height -h because its vertical axis runs upwards; this
  // pair is what makes the picture come out upright.
  ASSERT_EQ(picture->Render(dc, 0, 0, 4, 4, 0, h, w, -h, nullptr), S_OK);
  // Each source pixel covers 2 x 2 pixels of the 4 x 4 bitmap, so (0, 0) and (1, 1) are both red.
  // At (3, 3) the source is transparent and the grey filled in before must still be there.
  struct Probe {
    int x, y;
    COLORREF colour;
  } probes[] = {{0, 0, RGB(255, 0, 0)}, {1, 1, RGB(255, 0, 0)}, {3, 0, RGB(0, 255, 0)},
                {0, 3, RGB(0, 0, 255)}, {3, 3, RGB(90, 90, 90)}};
  for (const Probe& p : probes) EXPECT_EQ(GetPixel(dc, p.x, p.y), p.colour) << p.x << "," << p.y;
  EXPECT_EQ(picture->Render(dc, 0, 0, 0, 4, 0, h, w, -h, nullptr), E_INVALIDARG);
  picture->Release();
  // The bitmap has to be out of the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}

TEST(GlobalMemory, FreedAndForeignHandlesAreRefused) {
  HGLOBAL h = GlobalAlloc(GHND, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 16u);
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_EQ(p[15], 0);
  // FALSE here means that the lock count has come down to zero, not that the call failed.
  EXPECT_FALSE(GlobalUnlock(h));
  // GlobalFree returns null on success and the handle itself on failure, which is why the second
  // free below gives h back.
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalFree(h), h);
  IStream* stream = nullptr;
  EXPECT_EQ(CreateStreamOnHGlobal(h, FALSE, &stream), E_INVALIDARG);
  EXPECT_EQ(stream, nullptr);
}

}  // namespace
