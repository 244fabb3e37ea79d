/*
 * Turns stored BMP data, from registered data, compiled resources or files, into bitmap handles.
 * LoadImageA finds the bytes, BitmapFromBmpData has Parse check them and locate their parts, then
 * builds a DIB section or a 32-bit copy, and Resized scales the result if a size was asked for.
 * Larger DIB sections read from equal bytes share one pixel block, found through a table of weak
 * references. That table and the table of registered data each have their own mutex.
 */
#include "gdi/BitmapResource.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <unordered_map>
#include <string>

#include "gdi/GdiApi.h"
#include "gdi/GdiInternal.h"
#include "gdi/GdiPrivate.h"
#include "system/Resources.h"

namespace qvgdi {

namespace {

std::mutex& TableMutex() {
  static std::mutex m;
  return m;
}
// To be used only with TableMutex held. The map is never freed, so it is still there while other
// statics are destroyed at exit.
std::map<UINT, std::vector<BYTE>>& Table() {
  static auto* t = new std::map<UINT, std::vector<BYTE>>;
  return *t;
}

// Read byte by byte because the data may be unaligned. The last byte is widened to unsigned first,
// as shifting it by 24 could reach the sign bit of an int.
uint32_t U32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
uint16_t U16(const BYTE* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

// The parts of stored bitmap data: header, colour table, masks, pixel rows.
struct Parsed {
  BITMAPINFOHEADER h{};
  // Set for the 12-byte header, whose colour entries have three bytes instead of four.
  bool core = false;
  std::vector<RGBQUAD> colors;
  DWORD masks[3] = {0, 0, 0};
  // Points into the caller's data, as dib does, so that data must outlive this struct.
  const BYTE* pixels = nullptr;
  size_t pixelBytes = 0;
  const BYTE* dib = nullptr;  // start of the packed DIB
  size_t dibSize = 0;
};

// Accepts a whole BMP file, known by its "BM" mark, and a packed DIB without the 14-byte file
// header. Lengths are checked before the bytes are read. What out holds may be used only after
// true.
bool Parse(const BYTE* data, size_t size, Parsed* out) {
  if (!data || size < 16) return false;
  const BYTE* dib = data;
  size_t dibSize = size;
  // Stays -1 when there is no file header; the pixels then follow the colour table directly.
  int64_t offBits = -1;
  if (data[0] == 'B' && data[1] == 'M') {
    if (size < 14 + 12) return false;
    offBits = U32(data + 10);
    dib = data + 14;
    dibSize = size - 14;
  }
  uint32_t hs = U32(dib);
  if (hs != 12 && (hs < 40 || hs > 124 || hs > dibSize)) return false;
  if (hs > dibSize) return false;
  BITMAPINFOHEADER& h = out->h;
  h.biSize = hs;
  // The short header stores its sizes as unsigned 16-bit numbers, so its height is never negative
  // and its rows are bottom-up.
  if (hs == 12) {
    out->core = true;
    h.biWidth = U16(dib + 4);
    h.biHeight = U16(dib + 6);
    h.biPlanes = U16(dib + 8);
    h.biBitCount = U16(dib + 10);
    h.biCompression = BI_RGB;
  } else {
    h.biWidth = (LONG)U32(dib + 4);
    h.biHeight = (LONG)U32(dib + 8);
    h.biPlanes = U16(dib + 12);
    h.biBitCount = U16(dib + 14);
    h.biCompression = U32(dib + 16);
    h.biSizeImage = U32(dib + 20);
    h.biXPelsPerMeter = (LONG)U32(dib + 24);
    h.biYPelsPerMeter = (LONG)U32(dib + 28);
    h.biClrUsed = U32(dib + 32);
    h.biClrImportant = U32(dib + 36);
  }
  const int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  // INT32_MIN has no positive counterpart, and BitmapFromBmpData negates negative heights.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
  size_t pos = hs;
  if (h.biCompression == BI_BITFIELDS) {
    // From 52 bytes on, the masks are part of the header. After a shorter one they follow it, and
    // pos must step over their 12 bytes to reach the colour table.
    if (hs >= 52) {
      out->masks[0] = U32(dib + 40), out->masks[1] = U32(dib + 44), out->masks[2] = U32(dib + 48);
    } else {
      if (pos + 12 > dibSize) return false;
      out->masks[0] = U32(dib + pos), out->masks[1] = U32(dib + pos + 4), out->masks[2] = U32(dib + pos + 8);
      pos += 12;
    }
  }
  size_t entry = out->core ? 3 : 4;
  // A count of 0 means a full table up to 8 bits. Deeper bitmaps may carry a table too, which is
  // skipped to reach the pixels. A 4-bit packed DIB with a 40-byte header and count 0 has 16
  // entries of 4 bytes, so its pixels start at 104.
  size_t tableEntries = bpp <= 8 ? (h.biClrUsed ? h.biClrUsed : ((size_t)1 << bpp)) : (out->core ? 0 : h.biClrUsed);
  if (tableEntries > 65536 || pos + tableEntries * entry > dibSize) return false;
  if (bpp <= 8) {
    // Entries that no pixel can index are dropped, though pos still moves past them all.
    size_t n = std::min<size_t>(tableEntries, (size_t)1 << bpp);
    for (size_t i = 0; i < n; ++i) {
      const BYTE* c = dib + pos + i * entry;
      out->colors.push_back({c[0], c[1], c[2], 0});
    }
  }
  pos += tableEntries * entry;
  if (offBits >= 0) {
    // This offset counts from the start of the file, not from the DIB header behind it.
    if (offBits < 14 || (size_t)offBits > size) return false;
    out->pixels = data + offBits;
    out->pixelBytes = size - (size_t)offBits;
  } else {
    if (pos > dibSize) return false;
    out->pixels = dib + pos;
    out->pixelBytes = dibSize - pos;
  }
  out->dib = dib;
  out->dibSize = dibSize;
  return true;
}

HBITMAP FromCompressed(const Parsed& p, const BYTE* data, size_t size, BOOL asDib) {
  // Run-length data is left to Qt's reader.
  QImage img;
  if (data[0] == 'B' && data[1] == 'M') {
    img = QImage::fromData(data, (int)std::min<size_t>(size, INT32_MAX), "BMP");
  } else {
    // Qt's reader expects a file, so a file header is put in front, with the total size at byte 2
    // and the pixel offset at byte 10. For 8 bits, a 40-byte header and a full table the offset is
    // 14 + 40 + 1024 = 1078.
    QByteArray file(14, '\0');
    uint32_t total = (uint32_t)(14 + p.dibSize);
    uint32_t off = (uint32_t)(14 + (p.pixels - p.dib));
    file[0] = 'B', file[1] = 'M';
    std::memcpy(file.data() + 2, &total, 4);
    std::memcpy(file.data() + 10, &off, 4);
    file.append(reinterpret_cast<const char*>(p.dib), (qsizetype)p.dibSize);
    img = QImage::fromData(file, "BMP");
  }
  if (img.isNull()) return nullptr;
  BitmapObj* b = NewBitmap(img.width(), img.height(), 32, asDib, asDib);
  if (!b) return nullptr;
  StorePicture(*b, img.convertToFormat(QImage::Format_RGB32));
  return (HBITMAP)Register(b);
}

}  // namespace

void RegisterBitmapResource(UINT id, std::vector<BYTE> data) {
  std::lock_guard<std::mutex> lock(TableMutex());
  Table()[id] = std::move(data);
}

void UnregisterBitmapResource(UINT id) {
  std::lock_guard<std::mutex> lock(TableMutex());
  Table().erase(id);
}

// Registered data comes before compiled resources. The returned pointer leads into the table and
// is used after the lock is released, so the id must not be registered again or removed while a
// caller still reads the data.
BOOL FindBitmapResource(HINSTANCE hInst, UINT id, const BYTE** ppData, DWORD* pcbData) {
  {
    std::lock_guard<std::mutex> lock(TableMutex());
    auto it = Table().find(id);
    // An entry without bytes counts as absent, and the search goes on to the compiled resources.
    if (it != Table().end() && !it->second.empty()) {
      if (ppData) *ppData = it->second.data();
      if (pcbData) *pcbData = (DWORD)it->second.size();
      return TRUE;
    }
  }
  // The compiled resource tables: the given module, else the current resource module and then
  // the program's own.
  HRSRC found = FindResourceA(hInst ? hInst : AfxGetResourceHandle(), MAKEINTRESOURCE(id), RT_BITMAP);
  if (!found && !hInst) found = FindResourceA(AfxGetProgramResourceModule(), MAKEINTRESOURCE(id), RT_BITMAP);
  const AFX_RESOURCE_ENTRY* e = AfxGetResourceEntry(found);
  if (!e || !e->pData || e->cbData == 0) return FALSE;
  if (ppData) *ppData = e->pData;
  if (pcbData) *pcbData = e->cbData;
  return TRUE;
}

namespace {

// The pixel blocks of the DIB sections read from stored pictures, while any bitmap holds them; a
// picture read again shares the block its bytes are already in. Small pictures are copied.
constexpr size_t kMinSharedBytes = 8 * 1024;
constexpr size_t kSweepEntries = 256;

// Weak references leave the lifetime of the pixels to the bitmaps. It is a multimap because
// different pictures can have the same key.
struct CSharedPixels {
  std::mutex mutex;
  std::unordered_multimap<uint64_t, std::weak_ptr<CPixelBytes::CBlock>> blocks;
  size_t sweepAt = kSweepEntries;
};
CSharedPixels& SharedPixels() {
  static auto* shared = new CSharedPixels;  // bitmaps may outlive the statics at exit
  return *shared;
}

// A key that tells most different pictures apart at once; equal keys are compared byte by byte.
uint64_t KeyOf(const BYTE* pixels, size_t n) {
  // The length is part of the key, and the work hardly grows with it: for 8192 bytes the step is
  // 129, which samples 64 bytes, and then the last 64 are read in full.
  uint64_t h = 1469598103934665603ull ^ n;
  const size_t step = n / 64 + 1;
  for (size_t i = 0; i < n; i += step) h = (h ^ pixels[i]) * 1099511628211ull;
  for (size_t i = n > 64 ? n - 64 : 0; i < n; ++i) h = (h ^ pixels[i]) * 1099511628211ull;
  return h;
}

// Gives the bitmap the pixels, shared with every other bitmap read from the same bytes.
void StorePixels(BitmapObj& b, const BYTE* pixels, size_t n) {
  if (n < kMinSharedBytes) return b.bits.CopyFrom(pixels, n);
  const uint64_t key = KeyOf(pixels, n);
  CSharedPixels& shared = SharedPixels();
  // Held from the search to the insertion, so two threads reading the same picture cannot each add
  // a block for it.
  std::lock_guard<std::mutex> lock(shared.mutex);
  auto [first, last] = shared.blocks.equal_range(key);
  for (auto it = first; it != last;) {
    // Taking a strong reference keeps the block alive during the comparison, even if its last
    // bitmap goes away meanwhile.
    std::shared_ptr<CPixelBytes::CBlock> block = it->second.lock();
    if (!block) {
      it = shared.blocks.erase(it);
      continue;
    }
    if (block->size == n && std::memcmp(block->data, pixels, n) == 0) {
      b.bits.Share(std::move(block));
      return;
    }
    ++it;
  }
  b.bits.CopyFrom(pixels, n);
  // The entries of blocks no bitmap holds any more go whenever the table has doubled.
  if (shared.blocks.size() >= shared.sweepAt) {
    for (auto it = shared.blocks.begin(); it != shared.blocks.end();)
      it = it->second.expired() ? shared.blocks.erase(it) : std::next(it);
    // The next sweep waits until twice the surviving entries are reached, and at least 256: with
    // 300 left it runs at 600. This keeps the average cost of an insertion low.
    shared.sweepAt = std::max(kSweepEntries, 2 * shared.blocks.size());
  }
  shared.blocks.emplace(key, b.bits.ShareBlock());
}

}  // namespace

BOOL ReadBmpHeader(const BYTE* data, size_t size, BITMAPINFOHEADER* pHeader, std::vector<RGBQUAD>* pColors) {
  Parsed p;
  if (!Parse(data, size, &p)) return FALSE;
  if (pHeader) *pHeader = p.h;
  if (pColors) *pColors = p.colors;
  return TRUE;
}

// Returns null for data it cannot use. The bitmap does not refer to data afterwards, so the caller
// may free it.
HBITMAP BitmapFromBmpData(const BYTE* data, size_t size, BOOL asDibSection) {
  Parsed p;
  if (!Parse(data, size, &p)) return nullptr;
  // Run-length rows have no fixed length, so the stride check and the direct copy below do not
  // apply to them.
  if (p.h.biCompression == BI_RLE8 || p.h.biCompression == BI_RLE4) return FromCompressed(p, data, size, asDibSection);
  if (p.h.biCompression != BI_RGB && p.h.biCompression != BI_BITFIELDS) return nullptr;
  const int width = p.h.biWidth;
  const int height = p.h.biHeight < 0 ? -p.h.biHeight : p.h.biHeight;
  const bool bottomUp = p.h.biHeight > 0;
  BitmapObj* b = NewBitmap(width, height, p.h.biBitCount, true, bottomUp, false);
  if (!b) return nullptr;
  // Every row must be present before any is copied. The bitmap has no handle yet, so it is deleted
  // directly.
  if ((uint64_t)b->stride * height > p.pixelBytes) {
    delete b;
    return nullptr;
  }
  // Only DIB sections look for a shared block; otherwise b is just a source for the conversion
  // below and is soon deleted.
  if (asDibSection) StorePixels(*b, p.pixels, (size_t)b->stride * height);
  else b->bits.CopyFrom(p.pixels, (size_t)b->stride * height);
  b->compression = p.h.biCompression;
  std::memcpy(b->masks, p.masks, sizeof(b->masks));
  if (p.h.biBitCount == 16 && p.h.biCompression == BI_RGB) b->masks[0] = 0x7C00, b->masks[1] = 0x03E0, b->masks[2] = 0x1F;
  if (p.h.biBitCount <= 8) b->colors = p.colors;
  if (!asDibSection) {
    // A device-dependent copy: 32 bits a pixel, top-down.
    BitmapObj* ddb = NewBitmap(width, height, 32, false, false, false);
    if (!ddb) {
      delete b;
      return nullptr;
    }
    ddb->bits.Allocate((size_t)ddb->stride * height, false);  // every row is converted below
    // Converted row by row straight into the copy: no picture between them.
    for (int y = 0; y < height; ++y) {
      auto* q = reinterpret_cast<QRgb*>(ddb->Row(y));
      ConvertRow(*b, y, 0, width, q);
      // ConvertRow copies the fourth byte of 32-bit pixels unchanged, so it is cleared here.
      if (b->bpp == 32)
        for (int x = 0; x < width; ++x) q[x] &= 0x00FFFFFFu;
    }
    delete b;
    return (HBITMAP)Register(ddb);
  }
  return (HBITMAP)Register(b);
}

}  // namespace qvgdi

using namespace qvgdi;

namespace {

// Takes over h: the result is h itself when nothing changes, else a new bitmap, with h deleted
// even if the new one cannot be made. The caller must go on with the result only. A size of 0
// keeps that side, so 100 x 50 with cx 200 and cy 0 becomes 200 x 50.
HBITMAP Resized(HBITMAP h, int cx, int cy, bool dib) {
  auto* b = LookupAs<BitmapObj>(h, OBJ_BITMAP);
  if (!b || ((cx == 0 || cx == b->width) && (cy == 0 || cy == b->height))) return h;
  int w = cx ? cx : b->width, hh = cy ? cy : b->height;
  QImage pic = PictureOf(*b).scaled(w, hh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  BitmapObj* n = NewBitmap(w, hh, 32, dib, dib);
  ::DeleteObject(h);
  if (!n) return nullptr;
  StorePicture(*n, pic);
  return (HBITMAP)Register(n);
}

}  // namespace

HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  if (type != IMAGE_BITMAP || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool dib = (fuLoad & LR_CREATEDIBSECTION) != 0;
  HBITMAP h = nullptr;
  if (fuLoad & LR_LOADFROMFILE) {
    if (IS_INTRESOURCE(name)) return nullptr;
    std::string path(name);
    // Lets paths written with backslashes open where only "/" separates folders.
    for (char& c : path)
      if (c == '\\') c = '/';
    QFile f(QString::fromUtf8(path.c_str()));
    if (!f.open(QIODevice::ReadOnly)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    if (f.size() > (1LL << 28)) return nullptr;
    QByteArray bytes = f.readAll();
    h = BitmapFromBmpData(reinterpret_cast<const BYTE*>(bytes.constData()), (size_t)bytes.size(), dib);
  } else {
    UINT id = 0;
    if (IS_INTRESOURCE(name)) {
      id = (UINT)(ULONG_PTR)name;
    } else if (name[0] == '#') {
      // "#123" gives 123. Any other name leaves id at 0, which is reported as not found.
      id = (UINT)std::strtoul(name + 1, nullptr, 10);
    }
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (id == 0 || !FindBitmapResource(hInst, id, &data, &size)) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    h = BitmapFromBmpData(data, size, dib);
  }
  if (!h) return nullptr;
  // LR_DEFAULTSIZE overrides cx and cy; the zeros make Resized keep the stored size.
  return Resized(h, (fuLoad & LR_DEFAULTSIZE) ? 0 : cx, (fuLoad & LR_DEFAULTSIZE) ? 0 : cy, dib);
}

// Without flags the result is a 32-bit device-dependent bitmap in its stored size.
HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) {
  return (HBITMAP)LoadImageA(hInstance, lpBitmapName, IMAGE_BITMAP, 0, 0, 0);
}
