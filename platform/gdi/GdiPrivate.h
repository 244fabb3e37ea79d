// The objects behind the drawing handles. Private to platform/gdi.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <functional>
#include <memory>
#include <vector>

#include "gdi/DC.h"
#include "gdi/GdiObject.h"
#include "gdi/GdiTypes.h"

namespace qvgdi {

struct GdiObj {
  explicit GdiObj(DWORD t) : type(t) {}
  virtual ~GdiObj();
  DWORD type;                 // OBJ_PEN, OBJ_BRUSH, ...
  bool stock = false;         // never deleted
  int selected = 0;           // references from DCs (current and saved states)
  bool deletePending = false; // DeleteObject while selected: freed when the last DC lets go
  CGdiObject* owner = nullptr;
  std::unique_ptr<CGdiObject> wrapper;
};

struct PenObj : GdiObj {
  PenObj() : GdiObj(OBJ_PEN) {}
  LOGPEN lp{};
};

struct BrushObj : GdiObj {
  BrushObj() : GdiObj(OBJ_BRUSH) {}
  LOGBRUSH lb{};
  QImage pattern;  // BS_PATTERN
};

struct FontObj : GdiObj {
  FontObj() : GdiObj(OBJ_FONT) {}
  LOGFONTA lf{};
  // Made on first use: fonts can be created before the Qt application exists.
  const QFont& Font();

 private:
  QFont font;
  bool made = false;
};

struct PaletteObj : GdiObj {
  PaletteObj() : GdiObj(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
};

struct RegionObj : GdiObj {
  RegionObj() : GdiObj(OBJ_REGION) {}
  QRegion region;
};

// Pixel memory, sized once. It starts out zero unless its maker fills every byte at once (a
// bitmap read from stored data): zeroed memory comes from calloc, so a large bitmap gets pages the
// system clears when they are first touched, instead of a fill of every byte when the bitmap is
// made: a bitmap never drawn into (a list's background that is never shown) costs no memory, and
// one that is drawn into is written once, not twice.
//
// Memory can also be shared: the bitmaps read from one stored picture (the frame's pages show one
// background, a button one picture in several states) read one block, which none of them changes;
// the first that asks for its pixels to write gets a copy of its own. Reading goes through the
// const members, writing through the others.
class CPixelBytes {
 public:
  struct CBlock {
    explicit CBlock(size_t n, bool zeroed);
    ~CBlock() { std::free(data); }
    CBlock(const CBlock&) = delete;
    CBlock& operator=(const CBlock&) = delete;
    BYTE* data;
    size_t size;
  };

  void Allocate(size_t n, bool zeroed = true) {
    m_block = std::make_shared<CBlock>(n, zeroed);
    m_shared = false;
  }
  // Pixels of its own with the n bytes of p.
  void CopyFrom(const BYTE* p, size_t n) {
    Allocate(n, false);
    std::memcpy(m_block->data, p, n);
  }
  // Reads the block from now on, with every other bitmap that shares it.
  void Share(std::shared_ptr<CBlock> block) {
    m_block = std::move(block);
    m_shared = true;
  }
  // The block to share with another bitmap; this one is sharing it from now on.
  std::shared_ptr<CBlock> ShareBlock() {
    m_shared = true;
    return m_block;
  }
  BYTE* data() {
    if (m_shared) Unshare();
    return m_block->data;
  }
  const BYTE* data() const { return m_block->data; }
  size_t size() const { return m_block ? m_block->size : 0; }

 private:
  void Unshare();
  std::shared_ptr<CBlock> m_block;
  bool m_shared = false;
};

// Pixels are kept in the Windows layout: rows padded to 4 bytes, bottom-up when bottomUp.
struct BitmapObj : GdiObj {
  BitmapObj() : GdiObj(OBJ_BITMAP) {}
  int width = 0;
  int height = 0;
  int bpp = 32;
  bool dib = false;
  bool bottomUp = false;
  int stride = 0;
  DWORD compression = BI_RGB;
  DWORD masks[3] = {0, 0, 0};
  CPixelBytes bits;
  std::vector<RGBQUAD> colors;  // for bpp <= 8
  SIZE dimension{0, 0};
  BYTE* Row(int y) { return bits.data() + (size_t)(bottomUp ? height - 1 - y : y) * stride; }
  const BYTE* Row(int y) const { return bits.data() + (size_t)(bottomUp ? height - 1 - y : y) * stride; }
};

enum class DcKind { Memory, Painter, Image, Info };

struct DcAttrs {
  HGDIOBJ pen = nullptr;
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ bitmap = nullptr;
  HGDIOBJ palette = nullptr;
  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  UINT textAlign = 0;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  POINT pos{0, 0};
  POINT vpOrg{0, 0};
  POINT winOrg{0, 0};
  bool hasClip = false;
  QRegion clip;  // device coordinates
};

struct DcObj {
  DcKind kind = DcKind::Info;
  DcAttrs a;
  std::vector<DcAttrs> saved;
  QPainter* painter = nullptr;
  QImage* image = nullptr;
  QSize size;
  bool screen = false;
  CDC* owner = nullptr;
  std::unique_ptr<CDC> wrapper;
  ~DcObj();
};

// Handle registry.
GdiObj* Lookup(HGDIOBJ h);
template <class T>
T* LookupAs(HGDIOBJ h, DWORD type) {
  GdiObj* o = Lookup(h);
  return o && o->type == type ? static_cast<T*>(o) : nullptr;
}
HGDIOBJ Register(GdiObj* obj);  // takes ownership
void AddRef(HGDIOBJ h);
void Release(HGDIOBJ h);
DcObj* LookupDC(HDC h);
HDC RegisterDC(DcObj* dc);
HGDIOBJ StockBitmap();

// Picture conversions: a top-down 32-bit copy of a bitmap (B, G, R and the fourth byte as stored for
// 32-bit bitmaps, 0xFF otherwise) and back into the stored format.
QImage PictureOf(const BitmapObj& bm);
// n pixels of row y from x0 as 32-bit words.
void ConvertRow(const BitmapObj& bm, int y, int x0, int n, QRgb* out);
// Writes the picture into the bitmap with its top left corner at the point.
void StorePicture(BitmapObj& bm, const QImage& picture, QPoint at = QPoint());
// Zeroed pixels, unless allocate is false: then the caller gives the bitmap its pixels itself.
BitmapObj* NewBitmap(int width, int height, int bpp, bool dib, bool bottomUp, bool allocate = true);

inline QRgb ColorRefToRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF RgbToColorRef(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

QFont MakeQFont(const LOGFONTA& lf);

}  // namespace qvgdi
