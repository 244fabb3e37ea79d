/*
 * Turns image bytes from a stream into a reference-counted picture that draws itself into a DC.
 * OleLoadPicture reads the data under a size bound, picks the decoder from the leading bytes,
 * checks the dimensions before decoding, and cuts a GIF to its first image's rectangle. The pixels
 * then stay unchanged in a CDecodedPicture, which reports its size in HIMETRIC and converts source
 * rectangles back to pixels when drawing.
 */
#include "gdi/OlePicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <atomic>
#include <cstring>
#include <optional>

#include "gdi/GdiApi.h"
#include "gdi/GdiInternal.h"

namespace {

constexpr int kScreenPixelsPerInch = 96;
constexpr int kHimetricPerInch = 2540;

// MulDiv rounds to nearest, so a pixel size survives the round trip: 100 pixels give 2646, and
// ToPixels(2646) gives 100 again.
LONG ToHimetric(int pixels) { return MulDiv(pixels, kHimetricPerInch, kScreenPixelsPerInch); }
int ToPixels(LONG himetric) { return MulDiv(himetric, kScreenPixelsPerInch, kHimetricPerInch); }

// Little-endian, and without a bounds check: the caller makes sure that at + 1 lies inside the
// data.
int Le16(const QByteArray& d, qsizetype at) { return (BYTE)d[at] | ((BYTE)d[at + 1] << 8); }

// The rectangle of a GIF's first image inside its logical screen. The decoder draws that image on
// a canvas of the screen's size; a frame of an animation is wanted at its own size.
std::optional<QRect> FirstGifImageRect(const QByteArray& d) {
  if (d.size() < 13 || !d.startsWith("GIF")) return std::nullopt;
  // The 6-byte signature and the 7-byte logical screen descriptor come first; byte 10 holds the
  // flags of the global colour table.
  qsizetype pos = 13;
  BYTE packed = (BYTE)d[10];
  // The table has 2^(n+1) entries of 3 bytes: n = 7 skips 768 bytes.
  if (packed & 0x80) pos += 3 * (qsizetype(1) << ((packed & 7) + 1));
  while (pos < d.size()) {
    BYTE kind = (BYTE)d[pos];
    if (kind == 0x2C) {
      if (pos + 9 > d.size()) return std::nullopt;
      return QRect(Le16(d, pos + 1), Le16(d, pos + 3), Le16(d, pos + 5), Le16(d, pos + 7));
    }
    if (kind != 0x21 || pos + 2 > d.size()) return std::nullopt;
    // Skips the extension's introducer and label, then its sub-blocks, each led by its length, up
    // to the zero length that ends them. Truncated data runs pos past the end and yields nullopt.
    pos += 2;
    while (pos < d.size() && (BYTE)d[pos] != 0) pos += (BYTE)d[pos] + 1;
    ++pos;
  }
  return std::nullopt;
}

class CDecodedPicture : public IPicture {
 public:
  explicit CDecodedPicture(QImage image) : m_image(std::move(image)) {}
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT get_Width(OLE_XSIZE_HIMETRIC* pWidth) override {
    if (!pWidth) return E_POINTER;
    *pWidth = ToHimetric(m_image.width());
    return S_OK;
  }
  HRESULT get_Height(OLE_YSIZE_HIMETRIC* pHeight) override {
    if (!pHeight) return E_POINTER;
    *pHeight = ToHimetric(m_image.height());
    return S_OK;
  }
  HRESULT Render(HDC hdc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                 OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, LPCRECT) override {
    if (!hdc || cx <= 0 || cy <= 0 || cxSrc == 0 || cySrc == 0) return E_INVALIDARG;
    // HIMETRIC y runs upwards: a negative height from the bottom edge is the upright picture.
    bool flip = cySrc > 0;
    LONG top = flip ? ySrc : ySrc + cySrc;
    LONG height = flip ? cySrc : -cySrc;
    int h = m_image.height();
    // The rows are counted from the top in QImage, hence the subtraction. For a 96-pixel-high
    // picture, ySrc = 2540 and cySrc = -2540 give top 0 and height 2540, so the source starts at
    // row 96 - 96 = 0.
    QRect src(ToPixels(xSrc), h - ToPixels(top + height), ToPixels(cxSrc), ToPixels(height));
    src = src.intersected(m_image.rect());
    if (src.isEmpty()) return E_INVALIDARG;
    QImage part = m_image.copy(src);
    if (flip) part = part.mirrored(false, true);
    HDC hsrc = qvgdi::CreateImageDC(&part);
    if (!hsrc) return E_FAIL;
    // Constant alpha 255 leaves the blending to each pixel's own alpha.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    BOOL ok = AlphaBlend(hdc, x, y, cx, cy, hsrc, 0, 0, part.width(), part.height(), blend);
    // The DC was made over part by pointer, so it goes before part does.
    DeleteDC(hsrc);
    return ok ? S_OK : E_FAIL;
  }

 private:
  // Private, so that the object can end only through Release.
  ~CDecodedPicture() override = default;
  QImage m_image;  // premultiplied ARGB, as AlphaBlend takes it
  std::atomic<ULONG> m_refs{1};
};

}  // namespace

namespace qvgdi {

const char* PictureFormatOf(const void* data, size_t size) {
  const auto* b = static_cast<const unsigned char*>(data);
  // The length is tested first, so memcmp stays inside short data.
  auto starts = [&](const char* magic, size_t n) { return size >= n && std::memcmp(b, magic, n) == 0; };
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "gif";
  if (starts("\x89PNG\r\n\x1a\n", 8)) return "png";
  if (starts("BM", 2)) return "bmp";
  if (starts("\xff\xd8\xff", 3)) return "jpeg";
  // An icon or a cursor directory: reserved 0, type 1 (icon) or 2 (cursor), then its count.
  if (size >= 6 && b[0] == 0 && b[1] == 0 && (b[2] == 1 || b[2] == 2) && b[3] == 0 && (b[4] | b[5]) != 0) return "ico";
  return "";
}

}  // namespace qvgdi

HRESULT OleLoadPicture(LPSTREAM lpstream, LONG lSize, BOOL, REFIID riid, void** lplpvObj) {
  if (!lplpvObj) return E_POINTER;
  *lplpvObj = nullptr;
  if (!lpstream) return E_POINTER;
  if (!(riid == IID_IPicture)) return E_NOINTERFACE;
  if (lSize < 0 || lSize > kMaxPictureDataBytes) return E_FAIL;
  // Read one byte past the bound so that a stream longer than it is refused, not cut.
  ULONG want = lSize ? (ULONG)lSize : (ULONG)kMaxPictureDataBytes + 1;
  QByteArray data(want, Qt::Uninitialized);
  ULONG got = 0;
  // S_FALSE passes as success: a stream shorter than lSize is decoded from what it gave.
  if (FAILED(lpstream->Read(data.data(), want, &got))) return E_FAIL;
  if (got == 0 || (!lSize && got > (ULONG)kMaxPictureDataBytes)) return E_FAIL;
  data.truncate(got);

  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, qvgdi::PictureFormatOf(data.constData(), (size_t)data.size()));
  // The size comes from the header, so an oversized picture is refused before its pixels are
  // decoded.
  QSize size = reader.size();
  if (!size.isValid() || size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) return E_FAIL;
  const bool bGif = reader.format() == "gif";  // known only before the read
  QImage image;
  if (!reader.read(&image) || image.isNull()) return E_FAIL;
  if (bGif) {
    std::optional<QRect> rect = FirstGifImageRect(data);
    if (rect) {
      // A first image wholly outside the canvas fails the load; without a rectangle the whole
      // canvas is kept.
      QRect r = rect->intersected(image.rect());
      if (r.isEmpty()) return E_FAIL;
      if (r != image.rect()) image = image.copy(r);
    }
  }
  *lplpvObj = static_cast<IPicture*>(new CDecodedPicture(image.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
  return S_OK;
}
