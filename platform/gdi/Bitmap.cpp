/*
 * Creates bitmaps, reads and writes their pixels in GDI layouts, and converts between those
 * layouts and Qt pictures. NewBitmap checks size and depth and makes the object, Register turns it
 * into the handle that callers hold, and functions that take a handle find the object again
 * through LookupAs. DIB transfers go through a 32-bit picture: PictureOf expands the stored rows
 * and StorePicture writes them back at the bitmap's own depth. GetBitmapBits and SetBitmapBits
 * copy raw rows instead. The CBitmap methods wrap the handle functions.
 */
#include "gdi/Bitmap.h"

#include <climits>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "gdi/BitmapResource.h"
#include "gdi/DC.h"
#include "gdi/GdiApi.h"
#include "gdi/GdiInternal.h"
#include "gdi/GdiPrivate.h"

using namespace qvgdi;

namespace qvgdi {

namespace {
// 268,435,456 bytes: an 8192 x 8192 bitmap at 32 bits is exactly at the limit and still allowed.
// The limit also keeps stride times height within an int.
constexpr int64_t kMaxBitmapBytes = 1LL << 28;

// Rows are rounded up to 4 bytes: 5 pixels at 24 bits are 120 bits, which take 16 bytes. The
// product is 64-bit so that it cannot overflow.
int StrideOf(int width, int bpp) { return (int)((((int64_t)width * bpp + 31) / 32) * 4); }

QRgb Quad(const RGBQUAD& q) { return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue); }
}  // namespace

// An empty block still asks for one byte, because malloc(0) may return null and that would be
// taken for lack of memory. size keeps the length asked for.
CPixelBytes::CBlock::CBlock(size_t n, bool zeroed)
    : data(static_cast<BYTE*>(zeroed ? std::calloc(n ? n : 1, 1) : std::malloc(n ? n : 1))), size(n) {
  if (!data) throw std::bad_alloc();
}

// The local pointer keeps the old block alive until its bytes are copied; without it, the last
// holder would free the bytes it is about to read.
void CPixelBytes::Unshare() {
  const std::shared_ptr<CBlock> shared = std::move(m_block);
  CopyFrom(shared->data, shared->size);
}

// Returns null for a size or depth it does not accept. The object is not registered yet: the
// caller owns it until it passes it to Register or deletes it. With allocate false the caller must
// supply the bits itself. A 1-bit bitmap starts with black at index 0 and white at 1; at 4 and 8
// bits the colour table is left empty for the caller to fill.
BitmapObj* NewBitmap(int width, int height, int bpp, bool dib, bool bottomUp, bool allocate) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  int stride = StrideOf(width, bpp);
  if ((int64_t)stride * height > kMaxBitmapBytes) return nullptr;
  auto* b = new BitmapObj;
  b->width = width;
  b->height = height;
  b->bpp = bpp;
  b->dib = dib;
  b->bottomUp = bottomUp;
  b->stride = stride;
  if (allocate) b->bits.Allocate((size_t)stride * height);
  if (bpp == 1) b->colors = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  return b;
}

// Expands n pixels of row y from column x0 on. Nothing is clipped here: the range must lie inside
// the row and d must have room for n pixels.
void ConvertRow(const BitmapObj& bm, int y, int x0, int n, QRgb* d) {
  const BYTE* s = bm.Row(y);
  // A green mask of 0x07E0 has six bits, which marks the 5-6-5 layout; any other 16-bit bitmap is
  // read as 5-5-5.
  const bool is565 = bm.bpp == 16 && bm.compression == BI_BITFIELDS && bm.masks[1] == 0x07E0;
  switch (bm.bpp) {
    case 32:
      // The fourth byte is copied as stored, so a caller that needs a fixed value there must set
      // it afterwards, as ImageOf does.
      std::memcpy(d, s + (size_t)x0 * 4, (size_t)n * 4);
      break;
    case 24:
      for (int i = 0, x = x0; i < n; ++i, ++x) d[i] = qRgb(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
      break;
    case 16:
      for (int i = 0, x = x0; i < n; ++i, ++x) {
        unsigned v = s[2 * x] | (s[2 * x + 1] << 8);
        int r, g, b;
        if (is565) {
          r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
          // The top bits are repeated at the bottom so that the full range is reached: 31 becomes
          // 248 | 7 = 255, and 0 stays 0.
          d[i] = qRgb(r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2);
        } else {
          r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
          d[i] = qRgb(r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2);
        }
      }
      break;
    default:
      // The leftmost pixel is in the highest bits. At 4 bits x = 3 is the low half of byte 1; at 1
      // bit x = 10 is bit 5 of byte 1.
      for (int i = 0, x = x0; i < n; ++i, ++x) {
        unsigned idx;
        if (bm.bpp == 8) idx = s[x];
        else if (bm.bpp == 4) idx = (s[x / 2] >> ((x & 1) ? 0 : 4)) & 15;
        else idx = (s[x / 8] >> (7 - (x & 7))) & 1;
        // The colour table may be shorter than the depth allows; an index past its end gives
        // black.
        d[i] = idx < bm.colors.size() ? Quad(bm.colors[idx]) : qRgb(0, 0, 0);
      }
  }
}

QImage PictureOf(const BitmapObj& bm) {
  QImage out(bm.width, bm.height, QImage::Format_RGB32);
  for (int y = 0; y < bm.height; ++y) ConvertRow(bm, y, 0, bm.width, reinterpret_cast<QRgb*>(out.scanLine(y)));
  return out;
}

// Writes the picture with its top left corner at the given point, cut off at the right and bottom
// edges of the bitmap. A negative coordinate writes nothing.
void StorePicture(BitmapObj& bm, const QImage& pictureIn, QPoint at) {
  // The rows are read as QRgb below, which both 32-bit formats allow; other formats are converted
  // first.
  QImage picture = pictureIn.format() == QImage::Format_RGB32 || pictureIn.format() == QImage::Format_ARGB32
                       ? pictureIn
                       : pictureIn.convertToFormat(QImage::Format_RGB32);
  if (at.x() < 0 || at.y() < 0) return;
  const int w = std::min(bm.width - at.x(), picture.width());
  const int h = std::min(bm.height - at.y(), picture.height());
  const int x0 = at.x();
  const bool is565 = bm.bpp == 16 && bm.compression == BI_BITFIELDS && bm.masks[1] == 0x07E0;
  // Saves the table search for colours that repeat. It lasts for one call only, so a later change
  // to the colour table cannot leave stale entries.
  std::unordered_map<QRgb, unsigned> cache;
  auto nearest = [&](QRgb c) -> unsigned {
    // With the top byte fixed, colours that differ only there share one cache entry.
    c |= 0xFF000000u;
    auto it = cache.find(c);
    if (it != cache.end()) return it->second;
    unsigned best = 0;
    int bestD = INT_MAX;
    for (unsigned i = 0; i < bm.colors.size(); ++i) {
      const RGBQUAD& q = bm.colors[i];
      int dr = q.rgbRed - qRed(c), dg = q.rgbGreen - qGreen(c), db = q.rgbBlue - qBlue(c);
      int dd = dr * dr + dg * dg + db * db;
      // The strict comparison gives a tie to the lowest index. Between black and white, grey 128
      // is 49152 from black and 48387 from white, so it becomes white.
      if (dd < bestD) bestD = dd, best = i;
    }
    cache[c] = best;
    return best;
  };
  for (int y = 0; y < h; ++y) {
    BYTE* d = bm.Row(y + at.y());
    const auto* s = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    switch (bm.bpp) {
      case 32:
        std::memcpy(d + (size_t)x0 * 4, s, (size_t)w * 4);
        break;
      case 24:
        for (int x = x0; x < x0 + w; ++x) {
          d[3 * x] = (BYTE)qBlue(s[x - x0]);
          d[3 * x + 1] = (BYTE)qGreen(s[x - x0]);
          d[3 * x + 2] = (BYTE)qRed(s[x - x0]);
        }
        break;
      case 16:
        for (int x = x0; x < x0 + w; ++x) {
          // Each channel keeps its top bits: a green of 255 becomes 63 << 5 = 0x07E0 in 5-6-5 and
          // 31 << 5 = 0x03E0 in 5-5-5.
          unsigned v = is565 ? ((qRed(s[x - x0]) >> 3) << 11) | ((qGreen(s[x - x0]) >> 2) << 5) | (qBlue(s[x - x0]) >> 3)
                             : ((qRed(s[x - x0]) >> 3) << 10) | ((qGreen(s[x - x0]) >> 3) << 5) | (qBlue(s[x - x0]) >> 3);
          d[2 * x] = (BYTE)(v & 0xFF);
          d[2 * x + 1] = (BYTE)(v >> 8);
        }
        break;
      default:
        for (int x = x0; x < x0 + w; ++x) {
          unsigned idx = nearest(s[x - x0]);
          if (bm.bpp == 8) {
            d[x] = (BYTE)idx;
          } else if (bm.bpp == 4) {
            int sh = (x & 1) ? 0 : 4;
            // Two pixels share the byte, so only this pixel's four bits are cleared and set; the
            // neighbour keeps its value.
            d[x / 2] = (BYTE)((d[x / 2] & ~(15 << sh)) | ((idx & 15) << sh));
          } else {
            int sh = 7 - (x & 7);
            d[x / 8] = (BYTE)((d[x / 8] & ~(1 << sh)) | ((idx & 1) << sh));
          }
        }
    }
  }
}

// An independent copy of the pixels; a handle that is not a bitmap gives a null image.
QImage ImageOf(HBITMAP hbm) {
  auto* b = LookupAs<BitmapObj>(hbm, OBJ_BITMAP);
  if (!b) return QImage();
  QImage pic = PictureOf(*b);
  // The fourth byte of a 32-bit bitmap is not alpha; the copy is opaque.
  for (int y = 0; y < pic.height(); ++y) {
    auto* p = reinterpret_cast<QRgb*>(pic.scanLine(y));
    for (int x = 0; x < pic.width(); ++x) p[x] |= 0xFF000000u;
  }
  return pic;
}

// Makes a 32-bit top-down bitmap. Null comes back for a null image or a size that NewBitmap
// refuses.
HBITMAP CreateBitmapFrom(const QImage& image) {
  if (image.isNull()) return nullptr;
  BitmapObj* b = NewBitmap(image.width(), image.height(), 32, false, false);
  if (!b) return nullptr;
  StorePicture(*b, image.convertToFormat(QImage::Format_RGB32));
  return (HBITMAP)Register(b);
}

}  // namespace qvgdi

// Only 1-bit bitmaps keep their depth; every other bit count gives a 32-bit bitmap.
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
  if (nPlanes != 1) return nullptr;
  int bpp = nBitCount == 1 ? 1 : 32;
  BitmapObj* b = NewBitmap(nWidth, nHeight, bpp, false, false);
  if (!b) return nullptr;
  if (lpBits) {
    // Device-dependent rows are padded to 2 bytes.
    int srcStride = (int)((((int64_t)nWidth * nBitCount + 15) / 16) * 2);
    const BYTE* src = static_cast<const BYTE*>(lpBits);
    if ((int)nBitCount == bpp) {
      // The source and stored rows are padded differently, so the shorter length is copied: 9
      // monochrome pixels take 2 bytes in the source and 4 in the bitmap.
      for (int y = 0; y < nHeight; ++y)
        std::memcpy(b->Row(y), src + (size_t)y * srcStride, std::min(srcStride, b->stride));
    }
  }
  return (HBITMAP)Register(b);
}

HBITMAP CreateBitmapIndirect(const BITMAP* pbm) {
  return pbm ? CreateBitmap(pbm->bmWidth, pbm->bmHeight, pbm->bmPlanes, pbm->bmBitsPixel, pbm->bmBits) : nullptr;
}

HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) {
  // Always a colour bitmap, also for a memory DC that still holds its 1 x 1 monochrome default.
  BitmapObj* b = NewBitmap(std::max(cx, 1), std::max(cy, 1), 32, false, false);
  return b ? (HBITMAP)Register(b) : nullptr;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD) {
  // Cleared before the checks, so the caller finds null here after any failure.
  if (ppvBits) *ppvBits = nullptr;
  if (!pbmi || hSection) return nullptr;
  const BITMAPINFOHEADER& h = pbmi->bmiHeader;
  // The sign of the height gives the row order, positive meaning bottom-up. INT_MIN is refused
  // because it cannot be negated below.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biHeight == 0 || h.biHeight == INT_MIN)
    return nullptr;
  bool bitfields = h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32);
  if (h.biCompression != BI_RGB && !bitfields) return nullptr;
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  BitmapObj* b = NewBitmap(h.biWidth, height, h.biBitCount, true, h.biHeight > 0);
  if (!b) return nullptr;
  b->compression = h.biCompression;
  const BYTE* after = reinterpret_cast<const BYTE*>(pbmi) + h.biSize;
  if (bitfields) {
    std::memcpy(b->masks, after, sizeof(b->masks));
  } else if (h.biBitCount == 16) {
    b->masks[0] = 0x7C00, b->masks[1] = 0x03E0, b->masks[2] = 0x001F;
  } else if (h.biBitCount >= 24) {
    b->masks[0] = 0xFF0000, b->masks[1] = 0xFF00, b->masks[2] = 0xFF;
  }
  if (h.biBitCount <= 8) {
    // A count of 0 means the full table, 16 entries at 4 bits. A larger count than the depth can
    // index is cut: 300 at 8 bits becomes 256.
    size_t n = h.biClrUsed ? std::min<size_t>(h.biClrUsed, 1u << h.biBitCount) : (1u << h.biBitCount);
    b->colors.resize(n);
    if (usage == DIB_RGB_COLORS) std::memcpy(b->colors.data(), after, n * sizeof(RGBQUAD));
  }
  HBITMAP hbm = (HBITMAP)Register(b);
  // The pointer leads into the bitmap's own storage, so the caller can set pixels without a
  // further call.
  if (ppvBits) *ppvBits = b->bits.data();
  return hbm;
}

namespace {

// The rows [start, start + lines) of a DIB layout described by bmi, as 32-bit top-down pixels.
bool DibRowsToPicture(const void* bits, const BITMAPINFO* bmi, UINT start, UINT lines, int fullHeight,
                      QImage* out) {
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biBitCount != 24 && h.biBitCount != 32) return false;
  int w = h.biWidth;
  int stride = StrideOf(w, h.biBitCount);
  bool bottomUp = h.biHeight > 0;
  *out = QImage(w, fullHeight, QImage::Format_RGB32);
  // Rows that the caller did not supply stay zero; SetDIBits copies only the supplied ones.
  out->fill(0);
  const BYTE* src = static_cast<const BYTE*>(bits);
  for (UINT i = 0; i < lines; ++i) {
    // Scan line numbers count from the bottom for bottom-up layouts.
    int y = bottomUp ? fullHeight - 1 - (int)(start + i) : (int)(start + i);
    // With 10 rows, bottom-up and start 2, the first source row lands on y = 7. Rows that fall
    // outside the picture are skipped, and the source position still follows i.
    if (y < 0 || y >= fullHeight) continue;
    const BYTE* s = src + (size_t)i * stride;
    auto* d = reinterpret_cast<QRgb*>(out->scanLine(y));
    for (int x = 0; x < w; ++x) {
      if (h.biBitCount == 32) std::memcpy(&d[x], s + 4 * x, 4);
      else d[x] = qRgb(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
    }
  }
  return true;
}

}  // namespace

int GetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT) {
  auto* b = LookupAs<BitmapObj>(hbm, OBJ_BITMAP);
  if (!b || !lpbmi || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER& h = lpbmi->bmiHeader;
  // Without a buffer this is a query: a header whose bit count is 0 is filled in, and the bitmap's
  // height is returned.
  if (!lpvBits) {
    if (h.biBitCount == 0) {
      h.biWidth = b->width;
      h.biHeight = b->height;
      h.biPlanes = 1;
      h.biBitCount = (WORD)b->bpp;
      h.biCompression = BI_RGB;
      h.biSizeImage = (DWORD)(StrideOf(b->width, b->bpp) * b->height);
      h.biClrUsed = 0;
    }
    return b->height;
  }
  if (h.biBitCount != 24 && h.biBitCount != 32) return 0;
  // Rows are not scaled, so the widths must agree.
  if (h.biWidth != b->width) return 0;
  QImage pic = PictureOf(*b);
  int stride = StrideOf(b->width, h.biBitCount);
  bool bottomUp = h.biHeight > 0;
  BYTE* dst = static_cast<BYTE*>(lpvBits);
  int copied = 0;
  for (UINT i = 0; i < cLines; ++i) {
    int line = (int)(start + i);
    if (line >= b->height) break;
    int y = bottomUp ? b->height - 1 - line : line;
    const auto* s = reinterpret_cast<const QRgb*>(pic.constScanLine(y));
    BYTE* d = dst + (size_t)i * stride;
    // Clears the padding at the end of the row too, which the pixel loop does not reach.
    std::memset(d, 0, stride);
    for (int x = 0; x < b->width; ++x) {
      if (h.biBitCount == 32) {
        d[4 * x] = (BYTE)qBlue(s[x]);
        d[4 * x + 1] = (BYTE)qGreen(s[x]);
        d[4 * x + 2] = (BYTE)qRed(s[x]);
        d[4 * x + 3] = 0;
      } else {
        d[3 * x] = (BYTE)qBlue(s[x]);
        d[3 * x + 1] = (BYTE)qGreen(s[x]);
        d[3 * x + 2] = (BYTE)qRed(s[x]);
      }
    }
    ++copied;
  }
  return copied;
}

// Changes the given rows in a picture of the whole bitmap and stores that picture back, so the
// rows outside the range are rewritten as well. Returns the number of rows replaced, 0 when the
// widths differ.
int SetDIBits(HDC, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi, UINT) {
  auto* b = LookupAs<BitmapObj>(hbm, OBJ_BITMAP);
  if (!b || !lpBits || !lpbmi || lpbmi->bmiHeader.biWidth != b->width) return 0;
  QImage src;
  if (!DibRowsToPicture(lpBits, lpbmi, start, cLines, b->height, &src)) return 0;
  QImage pic = PictureOf(*b);
  bool bottomUp = lpbmi->bmiHeader.biHeight > 0;
  int n = 0;
  for (UINT i = 0; i < cLines; ++i) {
    int line = (int)(start + i);
    if (line >= b->height) break;
    // The same row formula as in DibRowsToPicture, so both pictures hold the row at the same y.
    int y = bottomUp ? b->height - 1 - line : line;
    std::memcpy(pic.scanLine(y), src.constScanLine(y), (size_t)b->width * 4);
    ++n;
  }
  StorePicture(*b, pic);
  return n;
}

LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits) {
  auto* b = LookupAs<BitmapObj>(hbit, OBJ_BITMAP);
  if (!b || cb <= 0 || !lpvBits) return 0;
  // Rows here are padded to 2 bytes, not 4 as in storage: 3 pixels at 24 bits take 10 bytes here
  // and 12 there.
  int rowBytes = (int)((((int64_t)b->width * b->bpp + 15) / 16) * 2);
  LONG n = 0;
  BYTE* d = static_cast<BYTE*>(lpvBits);
  // Only whole rows are copied: with rows of 10 bytes, a buffer of 25 receives 20. std::as_const
  // picks the read-only Row.
  for (int y = 0; y < b->height && n + rowBytes <= cb; ++y, n += rowBytes)
    std::memcpy(d + n, std::as_const(*b).Row(y), std::min(rowBytes, b->stride));
  return n;
}

LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits) {
  auto* b = LookupAs<BitmapObj>(hbm, OBJ_BITMAP);
  if (!b || !pvBits) return 0;
  int rowBytes = (int)((((int64_t)b->width * b->bpp + 15) / 16) * 2);
  DWORD n = 0;
  const BYTE* s = static_cast<const BYTE*>(pvBits);
  // Stops before a row that the data does not fill; the remaining rows keep their pixels.
  for (int y = 0; y < b->height && n + rowBytes <= cb; ++y, n += rowBytes)
    std::memcpy(b->Row(y), s + n, std::min(rowBytes, b->stride));
  return (LONG)n;
}

IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)

CBitmap* PASCAL CBitmap::FromHandle(HBITMAP hBitmap) {
  // The kind is checked before the cast, so the handle of a pen or font gives null instead of a
  // wrongly typed object.
  return LookupAs<BitmapObj>(hBitmap, OBJ_BITMAP) ? static_cast<CBitmap*>(CGdiObject::FromHandle(hBitmap))
                                                  : nullptr;
}

// Among names, only the form "#123" leads to a resource, since bitmaps are looked up by number.
// The null module starts the search in the current resource module.
BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName) { return Attach(::LoadBitmapA(nullptr, lpszResourceName)); }
BOOL CBitmap::LoadBitmap(UINT nIDResource) { return Attach(::LoadBitmapA(nullptr, MAKEINTRESOURCE(nIDResource))); }

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
  return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}
BOOL CBitmap::CreateBitmapIndirect(LPBITMAP lpBitmap) { return Attach(::CreateBitmapIndirect(lpBitmap)); }
// A null pDC is accepted, as the result does not depend on the device context.
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}
BOOL CBitmap::CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight) {
  return CreateCompatibleBitmap(pDC, nWidth, nHeight);
}
int CBitmap::GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
DWORD CBitmap::GetBitmapBits(DWORD dwCount, LPVOID lpBits) const {
  return (DWORD)::GetBitmapBits((HBITMAP)m_hObject, (LONG)dwCount, lpBits);
}
DWORD CBitmap::SetBitmapBits(DWORD dwCount, const void* lpBits) {
  return (DWORD)::SetBitmapBits((HBITMAP)m_hObject, dwCount, lpBits);
}
// The dimension is only kept with the bitmap and handed back; the pixel size does not change.
// Returns the previous one.
CSize CBitmap::SetBitmapDimension(int nWidth, int nHeight) {
  auto* b = LookupAs<BitmapObj>(m_hObject, OBJ_BITMAP);
  if (!b) return CSize();
  CSize old(b->dimension);
  b->dimension = SIZE{nWidth, nHeight};
  return old;
}
CSize CBitmap::GetBitmapDimension() const {
  auto* b = LookupAs<BitmapObj>(m_hObject, OBJ_BITMAP);
  return b ? CSize(b->dimension) : CSize();
}
