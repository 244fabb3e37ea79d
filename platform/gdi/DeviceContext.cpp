// The flat functions on device contexts: state, shapes, text and block transfers.
#include <QFontMetrics>
#include <QPaintEngine>
#include <QGuiApplication>
#include <QPainterPath>
#include <QScreen>

#include <cmath>
#include <cstring>

#include "core/String.h"
#include "gdi/DC.h"
#include "gdi/GdiApi.h"
#include "gdi/GdiInternal.h"
#include "gdi/GdiPrivate.h"

namespace qvgdi {
void UnregisterDC(DcObj* dc);
HGDIOBJ Stock(int i);
}  // namespace qvgdi

using namespace qvgdi;

namespace {

DcObj* D(HDC h) { return LookupDC(h); }

// The offset from logical to device coordinates. With viewport origin (10, 5) and window origin
// (3, 0) it is (7, 5), so logical (1, 1) is device (8, 6). Add it to go to the device and subtract
// it to come back.
QPoint Off(const DcObj* dc) { return QPoint(dc->a.vpOrg.x - dc->a.winOrg.x, dc->a.vpOrg.y - dc->a.winOrg.y); }

// Null for a DC that is not a memory DC, so the tests for monochrome bitmaps and direct copies
// made on the result fail by themselves for painters and images.
BitmapObj* SelectedBitmap(const DcObj* dc) {
  return dc->kind == DcKind::Memory ? LookupAs<BitmapObj>(dc->a.bitmap, OBJ_BITMAP) : nullptr;
}

QSize ScreenSize() {
  // The primary screen may be asked for only when the running application is a GUI one. Without
  // such an application, or without a screen, a fixed 1024 x 768 stands in.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().size();
  }
  return QSize(1024, 768);
}

// An empty size means that the DC has no known bounds. ClipBase then uses a very large rectangle,
// and the transfers skip their test against the surface.
QSize SurfaceSize(const DcObj* dc) {
  switch (dc->kind) {
    case DcKind::Memory: {
      BitmapObj* b = SelectedBitmap(dc);
      return b ? QSize(b->width, b->height) : QSize();
    }
    case DcKind::Image: return dc->image ? dc->image->size() : QSize();
    case DcKind::Painter: return dc->size;
    case DcKind::Info: return dc->screen ? ScreenSize() : QSize();
  }
  return QSize();
}

// The layouts whose pixels can be read and written as QRgb words. OpenSurface and OpenStorePixels
// refuse other formats, and the callers then go through a QPainter or fail.
bool Is32(QImage::Format f) {
  return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

// 32-bit pixels of a DC's surface, B, G, R and a fourth byte in each word. A bitmap of another
// layout is worked on through a copy of the part to touch (temp, its corner at org), written
// back when the surface closes.
struct Surface {
  // Set for memory DCs alone; it is where the destructor stores temp.
  BitmapObj* bm = nullptr;
  QImage temp;
  QPoint org;
  bool writeBack = false;
  // First stored row, which is the bottom row of the picture when flip is set.
  uchar* base = nullptr;
  qsizetype stride = 0;
  // The size of the whole surface even when temp holds just a part of it, so callers can test
  // device coordinates against it.
  int w = 0, h = 0;
  bool flip = false;
  // Address of a pixel given in device coordinates, without a bounds test. With flip and h = 100,
  // y = 0 is stored row 99. With a copy whose org is (20, 30), pixel (25, 31) is column 5 of row
  // 1.
  QRgb* Px(int x, int y) {
    return reinterpret_cast<QRgb*>(base + (flip ? h - 1 - y : y - org.y()) * stride) + (x - org.x());
  }
  // Changes to a copy reach the bitmap here, so a Surface must go out of scope before the bitmap
  // is read again. Callers that merely read clear writeBack to avoid a pointless and possibly
  // lossy store.
  ~Surface() {
    if (writeBack && bm) StorePicture(*bm, temp, org);
  }
};

// For painting, a bottom-up bitmap is drawn on a top-down copy, so that text and shapes are
// rasterised exactly as on any other surface. area (device coordinates) bounds what the caller
// touches; a copy holds only that part.
bool OpenSurface(DcObj* dc, Surface& s, bool forPainting = false, const QRect* area = nullptr) {
  if (dc->kind == DcKind::Memory) {
    BitmapObj* b = SelectedBitmap(dc);
    if (!b) return false;
    s.bm = b;
    s.w = b->width, s.h = b->height;
    // A 32-bit bitmap is used in place, with flip taking care of bottom-up rows. QPainter cannot
    // be told about flip, so painting on a bottom-up bitmap takes the copy as well.
    if (b->bpp == 32 && !(forPainting && b->bottomUp)) {
      s.base = b->bits.data();
      s.stride = b->stride;
      s.flip = b->bottomUp;
    } else {
      const QRect full(0, 0, b->width, b->height);
      QRect part = area ? area->intersected(full) : full;
      // An area wholly outside the bitmap still gets a one-pixel copy, so that temp is a real
      // image. The caller's own bounds or clip test has to keep it from addressing the pixel it
      // asked for.
      if (part.isEmpty()) part = QRect(0, 0, 1, 1);
      s.temp = QImage(part.size(), QImage::Format_RGB32);
      for (int y = part.top(); y <= part.bottom(); ++y)
        ConvertRow(*b, y, part.left(), part.width(), reinterpret_cast<QRgb*>(s.temp.scanLine(y - part.top())));
      s.org = part.topLeft();
      s.writeBack = true;
      s.base = s.temp.bits();
      s.stride = s.temp.bytesPerLine();
    }
    return true;
  }
  // Outside memory DCs there are pixels to reach only in a 32-bit QImage, either the DC's own or
  // the one its painter draws on. FALSE tells the caller to draw through Paint instead.
  QImage* img = nullptr;
  if (dc->kind == DcKind::Image) img = dc->image;
  if (dc->kind == DcKind::Painter && dc->painter && dc->painter->device() &&
      dc->painter->device()->devType() == QInternal::Image)
    img = static_cast<QImage*>(dc->painter->device());
  if (!img || !Is32(img->format())) return false;
  s.base = img->bits();
  s.stride = img->bytesPerLine();
  s.w = img->width(), s.h = img->height();
  return true;
}

// The area of the surface a DC may change, in device coordinates.
QRegion Writable(const DcObj* dc, const QRect& devRect) {
  QRegion r(devRect.intersected(QRect(QPoint(0, 0), SurfaceSize(dc))));
  if (dc->a.hasClip) r &= dc->a.clip;
  return r;
}

// The clip is set before the translation because it is kept in device coordinates, while fn draws
// in logical ones. In the other order the clip would be shifted by Off.
void Setup(DcObj* dc, QPainter& p) {
  if (dc->a.hasClip) p.setClipRegion(dc->a.clip, Qt::IntersectClip);
  p.translate(Off(dc));
  p.setRenderHint(QPainter::Antialiasing, false);
}

// area: the device rectangle the drawing stays in, when the caller knows it.
template <class F>
bool Paint(DcObj* dc, F&& fn, const QRect* area = nullptr) {
  // Runs fn with a painter that is set up for logical coordinates, whatever the DC draws on. An
  // Info DC has nothing to draw on and reports success without calling fn.
  switch (dc->kind) {
    case DcKind::Memory: {
      Surface s;
      if (!OpenSurface(dc, s, true, area)) return false;
      const bool part = s.writeBack;
      QImage img(s.base, part ? s.temp.width() : s.w, part ? s.temp.height() : s.h, s.stride, QImage::Format_RGB32);
      QPainter p(&img);
      // The copy begins at org, so device coordinates are moved back by it. This has to come
      // before Setup, whose clip is in device coordinates too.
      if (part) p.translate(-s.org);
      Setup(dc, p);
      fn(p);
      // Painting must be finished before s is destroyed on return, since that is when a copy is
      // stored in the bitmap.
      p.end();
      return true;
    }
    case DcKind::Image: {
      if (!dc->image || dc->image->isNull()) return false;
      QPainter p(dc->image);
      Setup(dc, p);
      fn(p);
      return true;
    }
    case DcKind::Painter: {
      if (!dc->painter || !dc->painter->isActive()) return false;
      QPainter& p = *dc->painter;
      // The painter belongs to the caller, so the clip, translation, pen and mode set here are
      // undone again afterwards.
      p.save();
      Setup(dc, p);
      fn(p);
      p.restore();
      return true;
    }
    case DcKind::Info: return true;
  }
  return false;
}

QColor C(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The default covers R2_COPYPEN as well as R2_BLACK and R2_WHITE. For the last two PenPaint
// replaces the pen colour, so that plain drawing gives the right result; R2_NOP does not get this
// far.
QPainter::CompositionMode Rop2Mode(int rop2) {
  switch (rop2) {
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// The pen colour with the DC's binary raster operation; FALSE when nothing is drawn.
bool PenPaint(DcObj* dc, QColor* color, QPainter::CompositionMode* mode) {
  auto* pen = LookupAs<PenObj>(dc->a.pen, OBJ_PEN);
  // On false neither output has been written, so callers either preset them or do not use them.
  if (!pen || pen->lp.lopnStyle == PS_NULL || dc->a.rop2 == R2_NOP) return false;
  *color = C(pen->lp.lopnColor);
  if (dc->a.rop2 == R2_BLACK) *color = Qt::black;
  if (dc->a.rop2 == R2_WHITE) *color = Qt::white;
  *mode = Rop2Mode(dc->a.rop2);
  return true;
}

// 0 means that there is no pen to draw with; a real pen is at least one pixel wide, so a stored
// width of 0 gives 1. Rectangle uses the difference to size its inside.
int PenWidth(DcObj* dc) {
  auto* pen = LookupAs<PenObj>(dc->a.pen, OBJ_PEN);
  if (!pen || pen->lp.lopnStyle == PS_NULL) return 0;
  return std::max<LONG>(1, pen->lp.lopnWidth.x);
}

// Turns a brush handle into a QBrush. False stands for a null brush or an unknown handle, and the
// callers then leave the fill out.
bool MakeBrush(DcObj* dc, HGDIOBJ hbr, QBrush* out) {
  auto* b = LookupAs<BrushObj>(hbr, OBJ_BRUSH);
  if (!b || b->lb.lbStyle == BS_NULL) return false;
  if (b->lb.lbStyle == BS_PATTERN) {
    *out = QBrush(b->pattern);
  } else if (b->lb.lbStyle == BS_HATCHED) {
    // Indexed by the HS_ values 0 to 5, so the order of the entries matters. The index is unsigned
    // and capped at 5: 9 and a negative value cast to ULONG_PTR both end up at the last pattern.
    static const Qt::BrushStyle kHatch[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                            Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    *out = QBrush(C(b->lb.lbColor), kHatch[std::min<ULONG_PTR>(b->lb.lbHatch, 5)]);
  } else {
    *out = QBrush(C(b->lb.lbColor));
  }
  return true;
}

void FillWithBrush(DcObj* dc, const QRect& r, HGDIOBJ hbr) {
  QBrush br;
  // Reversed rectangles come out empty from RectOf and are dropped here.
  if (r.isEmpty() || !MakeBrush(dc, hbr, &br)) return;
  auto* b = LookupAs<BrushObj>(hbr, OBJ_BRUSH);
  // Paint wants device coordinates for its area; with it, a bitmap that needs a copy has just
  // these pixels converted and stored.
  const QRect area = r.translated(Off(dc));
  Paint(
      dc,
      [&](QPainter& p) {
        // Qt leaves the gaps of a hatch transparent, so in OPAQUE mode the background colour is
        // laid down first.
        if (b->lb.lbStyle == BS_HATCHED && dc->a.bkMode == OPAQUE) p.fillRect(r, C(dc->a.bkColor));
        p.fillRect(r, br);
      },
      &area);
}

// Corners are taken as they are, so a reversed RECT becomes an empty QRect. QRect's right() and
// bottom() are the last pixels inside, one less than the RECT's edges.
QRect RectOf(const RECT* r) { return QRect(r->left, r->top, r->right - r->left, r->bottom - r->top); }
// Accepts corners in either order: (30, 0, 29, 10) becomes a rectangle one pixel wide at x = 29.
QRect NormRect(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return QRect(l, t, r - l, b - t);
}

// A DcAttrs, current or saved, holds one reference to each object it names. Whoever copies one
// must call AddRefAttrs for the copy, and whoever drops one must call ReleaseAttrs, or the counts
// drift.
void ReleaseAttrs(const DcAttrs& a) {
  Release(a.pen);
  Release(a.brush);
  Release(a.font);
  Release(a.bitmap);
  Release(a.palette);
}
void AddRefAttrs(const DcAttrs& a) {
  AddRef(a.pen);
  AddRef(a.brush);
  AddRef(a.font);
  AddRef(a.bitmap);
  AddRef(a.palette);
}

// Starts a DC with stock objects selected and takes one reference to each, which DeleteDC gives
// back. A bitmap is set for memory DCs, the kind whose drawing goes into one.
HDC NewDC(DcKind kind) {
  auto* dc = new DcObj;
  dc->kind = kind;
  dc->a.pen = Stock(BLACK_PEN);
  dc->a.brush = Stock(WHITE_BRUSH);
  dc->a.font = Stock(SYSTEM_FONT);
  dc->a.palette = Stock(DEFAULT_PALETTE);
  if (kind == DcKind::Memory) dc->a.bitmap = StockBitmap();
  AddRefAttrs(dc->a);
  return RegisterDC(dc);
}

QFont FontOfDC(const DcObj* dc) { return FontOf((HFONT)dc->a.font); }

// Where Text records the longest length seen, or null when nobody is watching.
std::atomic<std::atomic<size_t>*> g_textWatch{nullptr};

// Every text call takes its text through here.
QString Text(LPCSTR s, int c) {
  if (!s) return QString();
  // A negative count means that the string ends at its zero byte. Otherwise c counts bytes, not
  // characters, of UTF-8 text.
  if (c < 0) c = (int)std::strlen(s);
  if (std::atomic<size_t>* watch = g_textWatch.load(std::memory_order_relaxed)) {
    size_t seen = watch->load();
    // Raises the counter to c without a lock. If it held 10, c is 25 and another thread stores 30
    // first, the exchange fails, seen becomes 30 and the loop ends with the larger value kept.
    while ((size_t)c > seen && !watch->compare_exchange_weak(seen, (size_t)c)) {
    }
  }
  return QString::fromUtf8(s, c);
}

}  // namespace

namespace qvgdi {

// Text uses the pointer on later calls, so the counter must stay alive until another one or null
// is set.
void WatchTextLengths(std::atomic<size_t>* pLongest) { g_textWatch.store(pLongest); }

QColor ToQColor(COLORREF cr) { return C(cr); }
COLORREF ToColorRef(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// The DC stores just the pointer, so the painter has to outlive the drawing; Paint refuses one
// that is not active. deviceSize bounds the default clip and the transfers.
HDC CreatePainterDC(QPainter* painter, QSize deviceSize) {
  HDC h = NewDC(DcKind::Painter);
  DcObj* dc = D(h);
  dc->painter = painter;
  dc->size = deviceSize;
  return h;
}

// The image is used in place and must outlive the drawing. Shapes and text work in formats
// QPainter can draw on, whereas GetPixel needs one of the 32-bit formats.
HDC CreateImageDC(QImage* image) {
  HDC h = NewDC(DcKind::Image);
  D(h)->image = image;
  return h;
}

HDC CreateInfoDC() { return NewDC(DcKind::Info); }

HDC ScreenDC() {
  // Made on the first call and shared from then on, which is why DeleteDC refuses this handle.
  static HDC h = [] {
    HDC s = NewDC(DcKind::Info);
    D(s)->screen = true;
    return s;
  }();
  return h;
}

}  // namespace qvgdi

// Device contexts.

HDC CreateCompatibleDC(HDC) { return NewDC(DcKind::Memory); }

// The name is compared without regard to case. Unlike ScreenDC, this makes a separate DC for the
// caller to delete.
HDC CreateDCA(LPCSTR pwszDriver, LPCSTR, LPCSTR, const void*) {
  if (!pwszDriver || CString(pwszDriver).CompareNoCase("DISPLAY") != 0) return nullptr;
  HDC h = NewDC(DcKind::Info);
  D(h)->screen = true;
  return h;
}

BOOL DeleteDC(HDC hdc) {
  DcObj* dc = D(hdc);
  if (!dc || hdc == ScreenDC()) return FALSE;
  ReleaseAttrs(dc->a);
  // The states left over from SaveDC hold references of their own and have to be released along
  // with the current one.
  for (const auto& s : dc->saved) ReleaseAttrs(s);
  // The handle must be out of the table before the object is deleted. Deleting it also destroys
  // its cached wrapper, whose destructor looks up the same handle and calls DeleteDC on it once
  // more.
  UnregisterDC(dc);
  delete dc;
  return TRUE;
}

// Pushes a copy of the attributes and returns its level: 1 for the first save, 2 for the next. 0
// means that the handle is unknown.
int SaveDC(HDC hdc) {
  DcObj* dc = D(hdc);
  if (!dc) return 0;
  AddRefAttrs(dc->a);
  dc->saved.push_back(dc->a);
  return (int)dc->saved.size();
}

BOOL RestoreDC(HDC hdc, int nSavedDC) {
  DcObj* dc = D(hdc);
  if (!dc) return FALSE;
  int n = (int)dc->saved.size();
  // A positive number names a level and a negative one counts back from the latest. With three
  // saved states, 1 gives index 0 and -1 gives index 2; 0 gives -1 and is refused below.
  int idx = nSavedDC < 0 ? n + nSavedDC : nSavedDC - 1;
  if (idx < 0 || idx >= n) return FALSE;
  // The current references go first. Objects that the saved state names too stay alive through its
  // own references, which then pass to dc->a; that is why the loop below starts at idx + 1.
  ReleaseAttrs(dc->a);
  dc->a = dc->saved[idx];
  for (int i = idx + 1; i < n; ++i) ReleaseAttrs(dc->saved[i]);
  // Removes the restored state together with the newer ones, so a level can be restored once.
  dc->saved.resize(idx);
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  DcObj* dc = D(hdc);
  if (!dc) return 0;
  QSize screen = ScreenSize();
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES:
    case DESKTOPHORZRES: return screen.width();
    case VERTRES:
    case DESKTOPVERTRES: return screen.height();
    // Millimetres at a fixed 96 dots per inch: 1920 pixels * 25.4 / 96 = 508.
    case HORZSIZE: return (int)std::lround(screen.width() * 25.4 / 96.0);
    case VERTSIZE: return (int)std::lround(screen.height() * 25.4 / 96.0);
    case BITSPIXEL: return 32;  // the device's depth, whatever bitmap a memory DC holds
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case NUMBRUSHES:
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
  }
  return 0;
}

// Puts the object in the slot for its type and returns the one it replaces. A region is different:
// it becomes the clip, and the result is the region kind cast to a handle, not an object to select
// back later.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  DcObj* dc = D(hdc);
  GdiObj* o = Lookup(h);
  if (!dc || !o) return nullptr;
  HGDIOBJ* slot = nullptr;
  switch (o->type) {
    case OBJ_PEN: slot = &dc->a.pen; break;
    case OBJ_BRUSH: slot = &dc->a.brush; break;
    case OBJ_FONT: slot = &dc->a.font; break;
    case OBJ_BITMAP:
      // Bitmaps can be selected into memory DCs only, as the other kinds have a fixed target.
      if (dc->kind != DcKind::Memory) return nullptr;
      slot = &dc->a.bitmap;
      break;
    case OBJ_REGION: return (HGDIOBJ)(INT_PTR)SelectClipRgn(hdc, (HRGN)h);
    default: return nullptr;
  }
  HGDIOBJ old = *slot;
  if (old == h) return old;
  // The new object gains its reference before the old one loses its own, so the selected object is
  // counted at every moment.
  AddRef(h);
  *slot = h;
  Release(old);
  return old;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DcObj* dc = D(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->a.pen;
    case OBJ_BRUSH: return dc->a.brush;
    case OBJ_FONT: return dc->a.font;
    case OBJ_BITMAP: return dc->a.bitmap;
    case OBJ_PAL: return dc->a.palette;
  }
  return nullptr;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL) {
  DcObj* dc = D(hdc);
  if (!dc || !LookupAs<PaletteObj>(hPal, OBJ_PAL)) return nullptr;
  HGDIOBJ old = dc->a.palette;
  // The reference is added before the old one is released, so selecting the same palette again
  // cannot drop its count to zero on the way.
  AddRef(hPal);
  dc->a.palette = hPal;
  Release(old);
  return (HPALETTE)old;
}

UINT RealizePalette(HDC hdc) { return D(hdc) ? 0 : GDI_ERROR; }

// Defines a setter and getter pair for one attribute. The setter returns the previous value, or
// fail for an unknown handle. Values are stored without a range test, unlike in SetBkMode and
// SetROP2 below.
#define QV_DC_ATTR(Type, Set, Get, field, fail)   \
  Type Set(HDC hdc, Type v) {                     \
    DcObj* dc = D(hdc);                           \
    if (!dc) return fail;                         \
    Type old = (Type)dc->a.field;                 \
    dc->a.field = v;                              \
    return old;                                   \
  }                                               \
  Type Get(HDC hdc) {                             \
    DcObj* dc = D(hdc);                           \
    return dc ? (Type)dc->a.field : (Type)(fail); \
  }

QV_DC_ATTR(COLORREF, SetBkColor, GetBkColor, bkColor, CLR_INVALID)
QV_DC_ATTR(COLORREF, SetTextColor, GetTextColor, textColor, CLR_INVALID)
QV_DC_ATTR(UINT, SetTextAlign, GetTextAlign, textAlign, GDI_ERROR)
QV_DC_ATTR(int, SetStretchBltMode, GetStretchBltMode, stretchMode, 0)
#undef QV_DC_ATTR

int SetBkMode(HDC hdc, int mode) {
  DcObj* dc = D(hdc);
  // Other modes are refused and the old one stays. 0 is neither TRANSPARENT nor OPAQUE, so it can
  // signal failure.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = dc->a.bkMode;
  dc->a.bkMode = mode;
  return old;
}
int GetBkMode(HDC hdc) {
  DcObj* dc = D(hdc);
  return dc ? dc->a.bkMode : 0;
}
int SetROP2(HDC hdc, int rop2) {
  DcObj* dc = D(hdc);
  // R2_BLACK and R2_WHITE are the lowest and highest operations; a value outside them would reach
  // Rop2Mode and be drawn as a plain copy.
  if (!dc || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  int old = dc->a.rop2;
  dc->a.rop2 = rop2;
  return old;
}
int GetROP2(HDC hdc) {
  DcObj* dc = D(hdc);
  return dc ? dc->a.rop2 : 0;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DcObj* dc = D(hdc);
  if (!dc) return FALSE;
  // The old origin is handed out before the new one is stored; lppt may be null when the caller
  // does not need it.
  if (lppt) *lppt = dc->a.vpOrg;
  dc->a.vpOrg = POINT{x, y};
  return TRUE;
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt) {
  DcObj* dc = D(hdc);
  if (!dc || !lppt) return FALSE;
  *lppt = dc->a.vpOrg;
  return TRUE;
}
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DcObj* dc = D(hdc);
  if (!dc) return FALSE;
  if (lppt) *lppt = dc->a.vpOrg;
  dc->a.vpOrg.x += x;
  dc->a.vpOrg.y += y;
  return TRUE;
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DcObj* dc = D(hdc);
  if (!dc) return FALSE;
  if (lppt) *lppt = dc->a.winOrg;
  dc->a.winOrg = POINT{x, y};
  return TRUE;
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt) {
  DcObj* dc = D(hdc);
  if (!dc || !lppt) return FALSE;
  *lppt = dc->a.winOrg;
  return TRUE;
}
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c) {
  DcObj* dc = D(hdc);
  if (!dc || !lppt) return FALSE;
  // The mapping is a plain shift without scaling, so DPtoLP and LPtoDP undo each other exactly and
  // sizes do not change.
  QPoint o = Off(dc);
  for (int i = 0; i < c; ++i) lppt[i].x -= o.x(), lppt[i].y -= o.y();
  return TRUE;
}
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c) {
  DcObj* dc = D(hdc);
  if (!dc || !lppt) return FALSE;
  QPoint o = Off(dc);
  for (int i = 0; i < c; ++i) lppt[i].x += o.x(), lppt[i].y += o.y();
  return TRUE;
}

namespace {
// Classifies the clip, or the whole surface when none is set: NULLREGION when empty, SIMPLEREGION
// for one rectangle and COMPLEXREGION for more. It gives the clip functions their return value.
int ClipResult(const DcObj* dc) {
  QRegion r = dc->a.hasClip ? dc->a.clip : QRegion(QRect(QPoint(0, 0), SurfaceSize(dc)));
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
QRegion ClipBase(const DcObj* dc) {
  if (dc->a.hasClip) return dc->a.clip;
  QSize s = SurfaceSize(dc);
  // A DC without a size gets a huge rectangle instead of an empty one, so that combining it with a
  // region still works. Its edges stay far inside the int range, which leaves room for moving it
  // by the origins.
  return QRegion(s.isEmpty() ? QRect(-0x3FFFFFF, -0x3FFFFFF, 0x7FFFFFE, 0x7FFFFFE) : QRect(QPoint(0, 0), s));
}
}  // namespace

int SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode) {
  DcObj* dc = D(hdc);
  if (!dc) return ERROR;
  if (!hrgn) {
    // Without a region there is nothing to combine with, so null is accepted for RGN_COPY alone,
    // where it takes the clip away.
    if (mode != RGN_COPY) return ERROR;
    dc->a.hasClip = false;
    dc->a.clip = QRegion();
    return ClipResult(dc);
  }
  auto* r = LookupAs<RegionObj>(hrgn, OBJ_REGION);
  if (!r) return ERROR;
  // With no clip set, the modes combine with the whole surface. On a 100 x 100 bitmap, RGN_DIFF
  // with (0, 0, 50, 100) leaves the right half.
  QRegion base = ClipBase(dc);
  switch (mode) {
    case RGN_COPY: dc->a.clip = r->region; break;
    case RGN_AND: dc->a.clip = base & r->region; break;
    case RGN_OR: dc->a.clip = base | r->region; break;
    case RGN_XOR: dc->a.clip = base ^ r->region; break;
    case RGN_DIFF: dc->a.clip = base - r->region; break;
    // Leaves before hasClip is set, so an unknown mode does not change the DC.
    default: return ERROR;
  }
  dc->a.hasClip = true;
  return ClipResult(dc);
}

int GetClipRgn(HDC hdc, HRGN hrgn) {
  DcObj* dc = D(hdc);
  if (!dc || !LookupAs<RegionObj>(hrgn, OBJ_REGION)) return -1;
  // 0 means that there is no clip, and hrgn keeps its contents; 1 means that it now holds a copy
  // of the clip in device coordinates.
  if (!dc->a.hasClip) return 0;
  SetRegion(hrgn, dc->a.clip);
  return 1;
}

int GetClipBox(HDC hdc, LPRECT lprect) {
  DcObj* dc = D(hdc);
  if (!dc || !lprect) return ERROR;
  QRect b = ClipBase(dc).boundingRect().translated(-Off(dc));
  // An empty clip gives the rectangle (0, 0, 0, 0); without this line it would be an empty box
  // shifted by the origins.
  if (ClipBase(dc).isEmpty()) b = QRect();
  *lprect = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return ClipResult(dc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DcObj* dc = D(hdc);
  if (!dc) return ERROR;
  QRegion base = ClipBase(dc);
  // The rectangle is logical and the clip is in device coordinates. With an offset of (10, 10),
  // (0, 0, 20, 20) cuts the clip to device (10, 10, 30, 30).
  dc->a.clip = base & QRegion(NormRect(left, top, right, bottom).translated(Off(dc)));
  // From here on the clip is fixed and no longer follows the surface: selecting a larger bitmap
  // afterwards does not widen it.
  dc->a.hasClip = true;
  return ClipResult(dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DcObj* dc = D(hdc);
  if (!dc) return ERROR;
  QRegion base = ClipBase(dc);
  dc->a.clip = base - QRegion(NormRect(left, top, right, bottom).translated(Off(dc)));
  dc->a.hasClip = true;
  return ClipResult(dc);
}

BOOL GdiFlush() { return TRUE; }

// Shapes.

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  DcObj* dc = D(hDC);
  if (!dc || !lprc) return 0;
  // Callers may pass a system colour index plus one in place of a handle: 6 stands for index 5.
  // Values up to COLOR_MENUBAR + 1 are read that way.
  if ((ULONG_PTR)hbr <= COLOR_MENUBAR + 1) hbr = GetSysColorBrush((int)(ULONG_PTR)hbr - 1);
  FillWithBrush(dc, RectOf(lprc), hbr);
  return 1;
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  DcObj* dc = D(hDC);
  if (!dc || !lprc) return 0;
  QRect r = RectOf(lprc);
  if (r.isEmpty()) return 1;
  // Four strips one pixel thick, placed inside the rectangle. The corners are filled twice, which
  // does no harm because the brush overwrites.
  FillWithBrush(dc, QRect(r.left(), r.top(), r.width(), 1), hbr);
  FillWithBrush(dc, QRect(r.left(), r.bottom(), r.width(), 1), hbr);
  FillWithBrush(dc, QRect(r.left(), r.top(), 1, r.height()), hbr);
  FillWithBrush(dc, QRect(r.right(), r.top(), 1, r.height()), hbr);
  return 1;
}

BOOL InvertRect(HDC hDC, const RECT* lprc) {
  DcObj* dc = D(hDC);
  if (!dc || !lprc) return FALSE;
  return Paint(dc, [&](QPainter& p) {
    // The operation flips what is on the surface and ignores the fill colour, so black is just a
    // placeholder. A second call with the same rectangle restores the picture.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillRect(RectOf(lprc), Qt::black);
  });
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc) {
  DcObj* dc = D(hDC);
  if (!dc || !lprc) return FALSE;
  QRect r = RectOf(lprc);
  return Paint(dc, [&](QPainter& p) {
    // The dots are XORed with white, so drawing the same rectangle again removes them.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (int x = r.left(); x <= r.right(); x += 2) {
      p.fillRect(x, r.top(), 1, 1, Qt::white);
      p.fillRect(x, r.bottom(), 1, 1, Qt::white);
    }
    // The side dots start two rows below the top and stop before the bottom, which keeps them off
    // the rows already done; XORing a dot twice would erase it.
    for (int y = r.top() + 2; y < r.bottom(); y += 2) {
      p.fillRect(r.left(), y, 1, 1, Qt::white);
      p.fillRect(r.right(), y, 1, 1, Qt::white);
    }
  });
}

BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) {
  DcObj* dc = D(hdc);
  if (!dc || !qrc) return FALSE;
  QRect r = RectOf(qrc);
  // Draws one ring of the edge and then shrinks r by a pixel on each side, so the outer ring must
  // come before the inner one. Bottom and right are painted last and so take the corners they
  // share.
  auto band = [&](COLORREF tl, COLORREF br) {
    if (r.isEmpty()) return;
    Paint(dc, [&](QPainter& p) {
      if (grfFlags & BF_TOP) p.fillRect(r.left(), r.top(), r.width(), 1, C(tl));
      if (grfFlags & BF_LEFT) p.fillRect(r.left(), r.top(), 1, r.height(), C(tl));
      if (grfFlags & BF_BOTTOM) p.fillRect(r.left(), r.bottom(), r.width(), 1, C(br));
      if (grfFlags & BF_RIGHT) p.fillRect(r.right(), r.top(), 1, r.height(), C(br));
    });
    r.adjust(1, 1, -1, -1);
  };
  if (edge & BDR_RAISEDOUTER) band(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
  else if (edge & BDR_SUNKENOUTER) band(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  if (edge & BDR_RAISEDINNER) band(GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
  else if (edge & BDR_SUNKENINNER) band(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
  // Gives the caller what is left inside the rings. With an outer and an inner ring, (0, 0, 100,
  // 50) becomes (2, 2, 98, 48).
  if (grfFlags & 0x2000 /* BF_ADJUST */) *qrc = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DcObj* dc = D(hdc);
  if (!dc) return FALSE;
  QRect r = NormRect(left, top, right, bottom);
  if (r.width() < 2 || r.height() < 2) return TRUE;
  int pw = PenWidth(dc);
  // The brush fills the inside; without a pen the filled area ends one pixel short, as on the device.
  QRect inner = pw ? r.adjusted(pw, pw, -pw, -pw) : QRect(r.left(), r.top(), r.width() - 1, r.height() - 1);
  // With a one-pixel pen, a 10 x 10 rectangle at 0 has its pixels 1 to 8 filled, and without a pen
  // 0 to 8. A pen so thick that nothing is left gives an empty rectangle, which FillWithBrush
  // skips.
  FillWithBrush(dc, inner, dc->a.brush);
  QColor pc;
  QPainter::CompositionMode mode;
  if (pw && PenPaint(dc, &pc, &mode)) {
    Paint(dc, [&](QPainter& p) {
      // The pen's raster operation applies to the outline. The side strips run between the top and
      // bottom ones, so when the rectangle is at least two pens wide and high no pixel is hit
      // twice, which an XOR pen would show.
      p.setCompositionMode(mode);
      p.fillRect(r.left(), r.top(), r.width(), pw, pc);
      p.fillRect(r.left(), r.bottom() - pw + 1, r.width(), pw, pc);
      p.fillRect(r.left(), r.top() + pw, pw, r.height() - 2 * pw, pc);
      p.fillRect(r.right() - pw + 1, r.top() + pw, pw, r.height() - 2 * pw, pc);
    });
  }
  return TRUE;
}

namespace {

// Common part of the filled shapes: takes the DC's brush and pen, sets them on the painter and
// lets shape draw. Here the pen's raster operation is set for the fill as well as the outline.
template <class Shape>
BOOL StrokeAndFill(DcObj* dc, Shape&& shape) {
  QBrush br;
  bool fill = MakeBrush(dc, dc->a.brush, &br);
  QColor pc;
  // Preset because PenPaint leaves mode alone when there is no pen to draw with, and the fill
  // still needs one.
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  bool stroke = PenPaint(dc, &pc, &mode);
  return Paint(dc, [&](QPainter& p) {
    p.setCompositionMode(mode);
    p.setBrush(fill ? br : QBrush(Qt::NoBrush));
    if (stroke) {
      int w = PenWidth(dc);
      // Width 0 is Qt's cosmetic pen, which stays one pixel wide.
      p.setPen(QPen(pc, w <= 1 ? 0 : w));
    } else {
      p.setPen(Qt::NoPen);
    }
    shape(p);
  });
}

// The pixels of a one-pixel line without its end point.
void LinePixels(QPainter& p, QPoint a, QPoint b, const QColor& c) {
  // A horizontal line is a single fill. From x = 0 to 3 it covers 0 to 2, and from 3 to 0 it
  // covers 1 to 3, leaving out the end point each time. Equal points give x1 < x0 and draw
  // nothing.
  if (a.y() == b.y()) {
    int x0 = std::min(a.x(), b.x() + 1), x1 = std::max(a.x(), b.x() - 1);
    if (a.x() < b.x()) x0 = a.x(), x1 = b.x() - 1;
    else x0 = b.x() + 1, x1 = a.x();
    if (x1 >= x0) p.fillRect(x0, a.y(), x1 - x0 + 1, 1, c);
    return;
  }
  if (a.x() == b.x()) {
    int y0, y1;
    if (a.y() < b.y()) y0 = a.y(), y1 = b.y() - 1;
    else y0 = b.y() + 1, y1 = a.y();
    if (y1 >= y0) p.fillRect(a.x(), y0, 1, y1 - y0 + 1, c);
    return;
  }
  // Bresenham's method with dy kept negative; the loop stops on reaching b, before painting it.
  // From (0, 0) to (4, 2) err starts at 2 and the pixels are (0, 0), (1, 1), (2, 1) and (3, 2).
  int dx = std::abs(b.x() - a.x()), sx = a.x() < b.x() ? 1 : -1;
  int dy = -std::abs(b.y() - a.y()), sy = a.y() < b.y() ? 1 : -1;
  int err = dx + dy, x = a.x(), y = a.y();
  while (!(x == b.x() && y == b.y())) {
    p.fillRect(x, y, 1, 1, c);
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

BOOL DrawLine(DcObj* dc, QPoint a, QPoint b) {
  QColor pc;
  QPainter::CompositionMode mode;
  // A null pen or R2_NOP draws nothing, which still counts as success.
  if (!PenPaint(dc, &pc, &mode)) return TRUE;
  int w = PenWidth(dc);
  return Paint(dc, [&](QPainter& p) {
    p.setCompositionMode(mode);
    if (w <= 1) {
      LinePixels(p, a, b, pc);
    } else {
      // Wider pens are left to Qt, whose line includes its end point and rounded caps, unlike
      // LinePixels.
      p.setPen(QPen(pc, w, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(a, b);
    }
  });
}

}  // namespace

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  DcObj* dc = D(hdc);
  if (!dc) return FALSE;
  QRect r = NormRect(left, top, right, bottom);
  // Qt's outline reaches one pixel past the right and bottom of the rectangle it is given, so the
  // rectangle is made a pixel smaller to stay within the excluded edges. RoundRect does the same.
  return StrokeAndFill(dc, [&](QPainter& p) { p.drawEllipse(r.adjusted(0, 0, -1, -1)); });
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  DcObj* dc = D(hdc);
  if (!dc) return FALSE;
  QRect r = NormRect(left, top, right, bottom);
  // width and height are those of the corner ellipse, while Qt asks for its radii, hence the
  // halves.
  return StrokeAndFill(dc, [&](QPainter& p) { p.drawRoundedRect(r.adjusted(0, 0, -1, -1), width / 2.0, height / 2.0); });
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
  DcObj* dc = D(hdc);
  if (!dc || !apt || cpt < 2) return FALSE;
  QPolygon poly;
  for (int i = 0; i < cpt; ++i) poly << QPoint(apt[i].x, apt[i].y);
  return StrokeAndFill(dc, [&](QPainter& p) { p.drawPolygon(poly); });
}

BOOL Polyline(HDC hdc, const POINT* apt, int cpt) {
  DcObj* dc = D(hdc);
  if (!dc || !apt || cpt < 2) return FALSE;
  // With a thin pen each segment leaves out its end point and the next one begins there, so joints
  // are painted once and an XOR pen does not cancel itself. The current position is neither used
  // nor moved.
  for (int i = 1; i < cpt; ++i)
    DrawLine(dc, QPoint(apt[i - 1].x, apt[i - 1].y), QPoint(apt[i].x, apt[i].y));
  return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DcObj* dc = D(hdc);
  if (!dc) return FALSE;
  if (lppt) *lppt = dc->a.pos;
  dc->a.pos = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  DcObj* dc = D(hdc);
  if (!dc) return FALSE;
  QPoint a(dc->a.pos.x, dc->a.pos.y);
  // The position moves on before the drawing, so it advances even when the pen draws nothing, and
  // the next LineTo continues from here.
  dc->a.pos = POINT{x, y};
  return DrawLine(dc, a, QPoint(x, y));
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
  DcObj* dc = D(hdc);
  auto* r = LookupAs<RegionObj>(hrgn, OBJ_REGION);
  QBrush br;
  if (!dc || !r || !MakeBrush(dc, hbr, &br)) return FALSE;
  return Paint(dc, [&](QPainter& p) {
    // The region is read in device coordinates. Setup has moved the painter by Off, so each
    // rectangle is moved back by the same amount.
    for (const QRect& q : r->region) p.fillRect(q.translated(-Off(dc)), br);
  });
}

BOOL PaintRgn(HDC hdc, HRGN hrgn) {
  DcObj* dc = D(hdc);
  return dc ? FillRgn(hdc, hrgn, (HBRUSH)dc->a.brush) : FALSE;
}

BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h) {
  DcObj* dc = D(hdc);
  auto* r = LookupAs<RegionObj>(hrgn, OBJ_REGION);
  QBrush br;
  if (!dc || !r || !MakeBrush(dc, hbr, &br) || w < 0 || h < 0) return FALSE;
  // The frame is the region less the region shrunk by w and h.
  QRegion inner = r->region;
  // A pixel stays in inner when its neighbours w to the left and right and h above and below are
  // in the region too. A 10 x 10 square with w = h = 1 has an 8 x 8 inner part; w = 0 leaves just
  // the top and bottom edges to frame.
  inner &= r->region.translated(w, 0);
  inner &= r->region.translated(-w, 0);
  inner &= r->region.translated(0, h);
  inner &= r->region.translated(0, -h);
  QRegion frame = r->region - inner;
  return Paint(dc, [&](QPainter& p) {
    for (const QRect& q : frame) p.fillRect(q.translated(-Off(dc)), br);
  });
}

BOOL InvertRgn(HDC hdc, HRGN hrgn) {
  DcObj* dc = D(hdc);
  auto* r = LookupAs<RegionObj>(hrgn, OBJ_REGION);
  if (!dc || !r) return FALSE;
  return Paint(dc, [&](QPainter& p) {
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    // The rectangles of a QRegion do not overlap, so each pixel is inverted once.
    for (const QRect& q : r->region) p.fillRect(q.translated(-Off(dc)), Qt::black);
  });
}

// Pixels.

COLORREF GetPixel(HDC hdc, int x, int y) {
  DcObj* dc = D(hdc);
  if (!dc) return CLR_INVALID;
  Surface s;
  const QPoint d = QPoint(x, y) + Off(dc);
  // Limits a possible copy to the single pixel that is wanted.
  const QRect at(d, QSize(1, 1));
  if (!OpenSurface(dc, s, false, &at)) return CLR_INVALID;
  // Nothing is changed, so the copy must not be stored back.
  s.writeBack = false;
  // This test has to come before Px, which does not check its coordinates. s.w and s.h are the
  // full size even when just one pixel was copied.
  if (d.x() < 0 || d.y() < 0 || d.x() >= s.w || d.y() >= s.h) return CLR_INVALID;
  if (dc->a.hasClip && !dc->a.clip.contains(d)) return CLR_INVALID;
  return RgbToColorRef(*s.Px(d.x(), d.y()));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DcObj* dc = D(hdc);
  if (!dc) return CLR_INVALID;
  QPoint d = QPoint(x, y) + Off(dc);
  if (dc->a.hasClip && !dc->a.clip.contains(d)) return CLR_INVALID;
  Surface s;
  const QRect at(d, QSize(1, 1));
  if (!OpenSurface(dc, s, false, &at)) {
    // Without reachable pixels the point is painted as a 1 x 1 rectangle, in logical coordinates
    // because Paint applies the offset. An Info DC reports success here too.
    bool ok = Paint(dc, [&](QPainter& p) { p.fillRect(x, y, 1, 1, C(color)); });
    return ok ? color & 0x00FFFFFFu : CLR_INVALID;
  }
  if (d.x() < 0 || d.y() < 0 || d.x() >= s.w || d.y() >= s.h) {
    s.writeBack = false;
    return CLR_INVALID;
  }
  // The fourth byte of the pixel is kept and just the colour is replaced.
  QRgb* px = s.Px(d.x(), d.y());
  *px = (*px & 0xFF000000u) | (ColorRefToRgb(color) & 0x00FFFFFFu);
  if (s.writeBack) {
    // The colour the bitmap's format keeps.
    StorePicture(*s.bm, s.temp, s.org);
    // The pixel is stored by now; without this the destructor would store it a second time.
    s.writeBack = false;
    QRgb kept = 0;
    ConvertRow(*s.bm, d.y(), d.x(), 1, &kept);
    return RgbToColorRef(kept);
  }
  return color & 0x00FFFFFFu;
}

// Takes the same path as SetPixel and reduces the resulting colour to a yes or no.
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

// Block transfers.

namespace {

// How source and target pixels are joined: by a raster operation, by leaving out one key colour,
// or by blending.
enum class Op { Rop, Keyed, Blend };

// Describes one transfer: rop is read for Op::Rop, key for Op::Keyed, and alpha and srcAlpha for
// Op::Blend.
struct Transfer {
  Op op = Op::Rop;
  DWORD rop = SRCCOPY;
  // Colour without the fourth byte; pixels are masked the same way before they are compared with
  // it.
  QRgb key = 0;
  BYTE alpha = 255;
  bool srcAlpha = false;
};

// The operation code in bits 16 to 23 is a truth table. If its halves for source 1 and source 0
// agree, the source has no influence. SRCCOPY has 0xCC: 0xCC ^ 0x33 is 0xFF, masked 0x33, so it
// does. PATCOPY has 0xF0: 0xF0 ^ 0x3C is 0xCC, masked 0, so it does not.
bool RopUsesSource(DWORD rop) { return (((rop >> 2) ^ rop) & 0x00330000u) != 0; }
// The same test for the pattern, whose two halves lie four bits apart: 0xF0 ^ 0x0F leaves 0x0F
// after the mask, while 0xCC ^ 0x0C leaves 0.
bool RopUsesPattern(DWORD rop) { return (((rop >> 4) ^ rop) & 0x000F0000u) != 0; }

inline uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  switch (code) {
    case 0xCC: return s;
    case 0xEE: return s | d;
    case 0x88: return s & d;
    case 0x66: return s ^ d;
    case 0x33: return ~s;
    case 0xF0: return p;
    case 0x55: return ~d;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
  }
  // Bit i of the code is the result for pattern, source and target bits equal to the binary digits
  // of i, worked on 32 bits at once. For 0x5A bits 1, 3, 4 and 6 are set, which adds up to p ^ d.
  // The cases above are shortcuts for common codes.
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r;
}

// Source pixels in device coordinates; pixels outside the source surface read as black. opaque
// tells whether every pixel's fourth byte is 0xFF already (a colour bitmap of fewer than 32 bits
// a pixel covering the whole rectangle), so that no pass has to set it.
bool ReadPixels(DcObj* src, const QRect& r, QImage* out, bool* opaque) {
  *opaque = false;
  *out = QImage(r.size(), QImage::Format_RGB32);
  if (src->kind == DcKind::Memory) {
    BitmapObj* b = SelectedBitmap(src);
    if (!b) return false;
    QRect in = r.intersected(QRect(0, 0, b->width, b->height));
    // Filling is needed only when part of the rectangle lies outside the bitmap; otherwise the
    // rows below overwrite the whole picture.
    if (in != r) out->fill(0);
    if (in.isEmpty()) return true;
    // A 1-bit DIB has a colour table of its own and is read like a colour bitmap; a 1-bit device
    // bitmap has none and gets marks for ApplyMono instead.
    const bool monoDevice = b->bpp == 1 && !b->dib;
    *opaque = in == r && b->bpp < 32 && !monoDevice;
    for (int y = in.top(); y <= in.bottom(); ++y) {
      QRgb* d = reinterpret_cast<QRgb*>(out->scanLine(y - r.top())) + (in.left() - r.left());
      ConvertRow(*b, y, in.left(), in.width(), d);
      // A monochrome device bitmap is coloured by the target's text (0) and background (1) colours.
      if (monoDevice)
        for (int i = 0; i < in.width(); ++i) d[i] = (d[i] & 0xFFFFFF) ? 0x01FFFFFFu : 0x00000000u;
    }
    return true;
  }
  out->fill(0);
  Surface s;
  if (!OpenSurface(src, s, false, &r)) return false;
  s.writeBack = false;
  QRect in = r.intersected(QRect(0, 0, s.w, s.h));
  // An empty intersection has its bottom above its top, so the loop does not run and the picture
  // stays black.
  for (int y = in.top(); y <= in.bottom(); ++y)
    std::memcpy(out->scanLine(y - r.top()) + (in.left() - r.left()) * 4, s.Px(in.left(), y), (size_t)in.width() * 4);
  return true;
}

// Settles the colours when a monochrome device bitmap is on either side. Colour to colour is left
// as it is.
void ApplyMono(const DcObj* src, const DcObj* dst, QImage& pic) {
  const BitmapObj* sb = SelectedBitmap(src);
  const BitmapObj* db = SelectedBitmap(dst);
  bool srcMono = sb && sb->bpp == 1 && !sb->dib;
  bool dstMono = db && db->bpp == 1 && !db->dib;
  if (srcMono && !dstMono) {
    QRgb fg = ColorRefToRgb(dst->a.textColor) & 0xFFFFFF, bg = ColorRefToRgb(dst->a.bkColor) & 0xFFFFFF;
    for (int y = 0; y < pic.height(); ++y) {
      auto* q = reinterpret_cast<QRgb*>(pic.scanLine(y));
      // ReadPixels marked the set pixels with 0x01 in the fourth byte. The mark is tested and
      // replaced here, so this must run once, before scaling can blend the pixels.
      for (int x = 0; x < pic.width(); ++x) q[x] = (q[x] & 0x01000000u) ? bg : fg;
    }
  } else if (!srcMono && dstMono) {
    // To monochrome: the source's background colour becomes white, everything else black.
    QRgb bk = ColorRefToRgb(src->a.bkColor) & 0xFFFFFF;
    for (int y = 0; y < pic.height(); ++y) {
      auto* q = reinterpret_cast<QRgb*>(pic.scanLine(y));
      for (int x = 0; x < pic.width(); ++x) q[x] = (q[x] & 0xFFFFFF) == bk ? 0xFFFFFFu : 0u;
    }
  } else if (srcMono) {
    for (int y = 0; y < pic.height(); ++y) {
      auto* q = reinterpret_cast<QRgb*>(pic.scanLine(y));
      // Between two monochrome bitmaps the bits pass unchanged; just the mark is removed.
      for (int x = 0; x < pic.width(); ++x) q[x] &= 0xFFFFFF;
    }
  }
}

inline BYTE Mix(unsigned s, unsigned d, unsigned sa, unsigned ca, bool srcAlpha) {
  // dst = src * ca + dst * (1 - srcAlpha * ca); with premultiplied source when srcAlpha.
  unsigned v;
  // The 127 rounds to nearest. Without source alpha, s = 200, d = 100 and ca = 128 give (25600 +
  // 12700 + 127) / 255 = 150. With it, s = 100, sa = 128, ca = 255 and d = 200 give 100 + 100 =
  // 200.
  if (srcAlpha) {
    unsigned a = (sa * ca + 127) / 255;
    v = (s * ca + 127) / 255 + (d * (255 - a) + 127) / 255;
  } else {
    v = (s * ca + d * (255 - ca) + 127) / 255;
  }
  // A source colour larger than its alpha, which is not properly premultiplied, can push the sum
  // past 255; it is capped so that it does not wrap around.
  return (BYTE)std::min(v, 255u);
}

// Sets the fourth byte of every pixel, so that Qt draws the picture opaque.
void MakeOpaque(QImage& img) {
  const int w = img.width(), h = img.height();
  for (int y = 0; y < h; ++y) {
    auto* q = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) q[x] |= 0xFF000000u;
  }
}

// The part of a device rectangle a DC can show: its surface and its clip box.
QRect VisibleBounds(const DcObj* dc, const QRect& devRect) {
  QRect out = devRect;
  const QSize size = SurfaceSize(dc);
  if (!size.isEmpty()) out &= QRect(QPoint(0, 0), size);
  // The bounding box is enough here, since the exact clip is applied when the pixels are written.
  if (dc->a.hasClip) out &= dc->a.clip.boundingRect();
  // A painter shows no more than its own clip and the area its paint event repaints.
  if (dc->kind == DcKind::Painter && dc->painter && dc->painter->isActive()) {
    const QPainter& p = *dc->painter;
    if (p.hasClipping()) out &= p.clipBoundingRect().toAlignedRect();
    const QTransform& toDevice = p.deviceTransform();
    const QPaintEngine* engine = p.paintEngine();
    if (engine && toDevice.type() <= QTransform::TxTranslate) {
      const QRegion system = engine->systemClip();
      // The system clip is in the coordinates of the paint device, so it is mapped back to those
      // of the DC. An empty system clip means that there is none.
      if (!system.isEmpty()) out &= toDevice.inverted().mapRect(system.boundingRect());
    }
  }
  // An empty result keeps the corner of the request, so that the source offset Transfer2 derives
  // from it stays 0.
  return out.isEmpty() ? QRect(devRect.topLeft(), QSize(0, 0)) : out;
}

// A widget's painter in its paint event draws into the window's backing store, a 32-bit picture in
// memory. When nothing but a translation lies between the DC and that picture, a copy can write
// there directly instead of through a picture of its own that the painter then copies again.
struct StorePixels {
  uchar* base = nullptr;
  qsizetype stride = 0;
  QPoint offset;  // of the DC's device coordinates in the picture
  // Takes device coordinates of the DC and adds the offset, without a bounds test; callers keep to
  // the area that OpenStorePixels returns.
  QRgb* Px(int x, int y) const { return reinterpret_cast<QRgb*>(base + (y + offset.y()) * stride) + x + offset.x(); }
};

// The store's pixels and what a copy to dr (device coordinates) may change of them: the DC's clip,
// the painter's own clip and the region the paint event repaints. FALSE when the painter draws
// through anything else (a transformation, a scale, another kind of device).
bool OpenStorePixels(const DcObj* dc, const QRect& dr, StorePixels* out, QRegion* area) {
  if (dc->kind != DcKind::Painter || !dc->painter || !dc->painter->isActive()) return false;
  const QPainter& p = *dc->painter;
  QPaintEngine* engine = p.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || !p.worldTransform().isIdentity()) return false;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return false;
  auto* image = static_cast<QImage*>(device);
  // At a scale other than 1 a DC pixel is not a single picture pixel, so a row copy would not fit.
  if (!Is32(image->format()) || image->devicePixelRatio() != 1.0) return false;
  const QTransform& toDevice = p.deviceTransform();
  // The shift must be in whole pixels; with dx = 0.5 there would be no matching pixel to write to.
  if (toDevice.type() > QTransform::TxTranslate || toDevice.dx() != std::floor(toDevice.dx()) ||
      toDevice.dy() != std::floor(toDevice.dy()))
    return false;
  out->offset = QPoint((int)toDevice.dx(), (int)toDevice.dy());
  // The picture's rectangle is brought into DC coordinates by taking the offset away, so that the
  // area has one coordinate system. The system clip below is moved in the same way.
  QRegion r = Writable(dc, dr) & QRegion(image->rect().translated(-out->offset));
  if (p.hasClipping()) r &= p.clipRegion();
  const QRegion system = engine->systemClip();
  if (!system.isEmpty()) r &= system.translated(-out->offset);
  out->base = image->bits();
  out->stride = image->bytesPerLine();
  *area = r;
  return true;
}

// Writes pic (already at the target size) at the device point, within the clip; opaque when
// every pixel's fourth byte is 0xFF already.
bool WritePixels(DcObj* dst, QPoint at, QImage pic, const Transfer& t, bool opaque) {
  // Works in two ways: on the pixels directly when OpenSurface can reach them, or else by turning
  // the transfer into a picture and a composition mode for QPainter.
  QRect target(at, pic.size());
  uint32_t pattern = 0;
  if (t.op == Op::Rop && RopUsesPattern(t.rop)) {
    // Stays 0, that is black, when BrushColor has no colour to give.
    COLORREF pc = 0;
    BrushColor((HBRUSH)dst->a.brush, &pc);
    pattern = ColorRefToRgb(pc) & 0xFFFFFF;
  }
  Surface s;
  if (OpenSurface(dst, s, false, &target)) {
    QRegion area = Writable(dst, target);
    const uint8_t code = (uint8_t)((t.rop >> 16) & 0xFF);
    for (const QRect& r : area) {
      for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* d = s.Px(r.left(), y);
        // The area can begin to the right of or below the point at, so the same distance is
        // skipped in the picture.
        const auto* sp = reinterpret_cast<const QRgb*>(pic.constScanLine(y - at.y())) + (r.left() - at.x());
        int n = r.width();
        switch (t.op) {
          case Op::Rop:
            // The plain copy, and the most frequent case, needs no work per pixel.
            if (code == 0xCC) {
              std::memcpy(d, sp, (size_t)n * 4);
            } else {
              for (int i = 0; i < n; ++i) d[i] = Rop3(code, pattern, sp[i], d[i]);
            }
            break;
          case Op::Keyed:
            for (int i = 0; i < n; ++i)
              if ((sp[i] & 0xFFFFFF) != t.key) d[i] = sp[i];
            break;
          case Op::Blend:
            for (int i = 0; i < n; ++i) {
              QRgb sv = sp[i], dv = d[i];
              // The fourth byte is blended like a colour channel, with the source alpha as its own
              // source value.
              unsigned sa = qAlpha(sv);
              d[i] = (QRgb)Mix(qBlue(sv), qBlue(dv), sa, t.alpha, t.srcAlpha) |
                     ((QRgb)Mix(qGreen(sv), qGreen(dv), sa, t.alpha, t.srcAlpha) << 8) |
                     ((QRgb)Mix(qRed(sv), qRed(dv), sa, t.alpha, t.srcAlpha) << 16) |
                     ((QRgb)Mix(sa, qAlpha(dv), sa, t.alpha, t.srcAlpha) << 24);
            }
            break;
        }
      }
    }
    return true;
  }
  // A DC with nothing to draw on accepts the transfer and drops it, as Paint does.
  if (dst->kind == DcKind::Info) return TRUE;
  // A painter without pixels to read: Qt's raster operations stand in.
  QImage img = std::move(pic);
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  double opacity = 1.0;
  if (t.op == Op::Rop) {
    switch (t.rop) {
      case SRCCOPY: mode = QPainter::CompositionMode_Source; break;
      case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; break;
      case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; break;
      case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; break;
      case NOTSRCCOPY: mode = QPainter::RasterOp_NotSource; break;
      case DSTINVERT: mode = QPainter::RasterOp_NotDestination; break;
      case SRCERASE: mode = QPainter::RasterOp_SourceAndNotDestination; break;
      case NOTSRCERASE: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
      case MERGEPAINT: mode = QPainter::RasterOp_NotSourceOrDestination; break;
      // Operations without a source fill the picture with one colour and then copy it, or XOR it
      // for PATINVERT.
      case BLACKNESS: img.fill(0xFF000000u); mode = QPainter::CompositionMode_Source; break;
      case WHITENESS: img.fill(0xFFFFFFFFu); mode = QPainter::CompositionMode_Source; break;
      case PATCOPY: img.fill(0xFF000000u | pattern); mode = QPainter::CompositionMode_Source; break;
      case PATINVERT:
        img.fill(0xFF000000u | pattern);
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
      default: mode = QPainter::CompositionMode_Source; break;
    }
    if (!opaque) MakeOpaque(img);
  } else if (t.op == Op::Keyed) {
    // The bytes stay as they are and just their meaning changes: pixels of the key colour become
    // fully transparent, and the others get alpha 255.
    img.reinterpretAsFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y) {
      auto* q = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < w; ++x) q[x] = (q[x] & 0xFFFFFF) == t.key ? 0u : (q[x] | 0xFF000000u);
    }
  } else {
    if (t.srcAlpha) {
      // The source is taken as premultiplied, as in Mix; the constant alpha then comes in through
      // the painter's opacity.
      img.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    } else if (!opaque) {
      MakeOpaque(img);
    }
    opacity = t.alpha / 255.0;
  }
  return Paint(dst, [&](QPainter& p) {
    // The point at is in device coordinates, so the translation made by Setup is taken back.
    p.translate(-Off(dst));
    p.setCompositionMode(mode);
    p.setOpacity(opacity);
    p.drawImage(at, img);
  });
}

// Common path of the block transfers. It brings both rectangles to device coordinates, cuts them
// to what exists and can be seen, copies directly where possible, and otherwise reads, recolours,
// scales, mirrors and writes, in that order.
BOOL Transfer2(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int xs, int ys, int ws, int hs,
               const Transfer& t, bool stretch) {
  DcObj* dst = D(hdcDest);
  if (!dst) return FALSE;
  // hdcSrc is looked up only when its pixels count, so PatBlt can pass null.
  bool needSource = t.op != Op::Rop || RopUsesSource(t.rop);
  DcObj* src = needSource ? D(hdcSrc) : nullptr;
  if (needSource && !src) return FALSE;
  // The picture is mirrored when exactly one of the two widths is negative: w = -10 with ws = 10
  // flips, while -10 with -10 does not. NormRect below removes the signs, so this must be worked
  // out first.
  bool flipX = (w < 0) != (ws < 0), flipY = (h < 0) != (hs < 0);
  if (!stretch) flipX = flipY = false;
  QRect dr = NormRect(x, y, x + w, y + h).translated(Off(dst));
  if (dr.isEmpty()) return TRUE;
  QImage pic;
  bool opaque = false;
  if (needSource) {
    QRect sr = (stretch ? NormRect(xs, ys, xs + ws, ys + hs) : QRect(xs, ys, dr.width(), dr.height())).translated(Off(src));
    if (sr.isEmpty()) return FALSE;
    if (!stretch) {
      // Only what lies inside the source surface is copied.
      QSize ss = SurfaceSize(src);
      if (!ss.isEmpty()) {
        // Both rectangles shrink together. Copying 10 x 10 from xs = -3 to x = 0 leaves source
        // columns 0 to 6 and moves the target to x = 3. Nothing left to copy counts as success.
        QRect in = sr.intersected(QRect(QPoint(0, 0), ss));
        if (in.isEmpty()) return TRUE;
        dr = QRect(dr.topLeft() + (in.topLeft() - sr.topLeft()), in.size());
        sr = in;
      }
    }
    // Without scaling, only the part the target can show is read and written.
    if (sr.size() == dr.size() && !flipX && !flipY) {
      const QRect vis = VisibleBounds(dst, dr);
      // The source moves by the same distance as the target's corner, so each pixel still lands in
      // its place.
      sr = QRect(sr.topLeft() + (vis.topLeft() - dr.topLeft()), vis.size());
      dr = vis;
    }
    // A plain copy from a bitmap goes straight into a 32-bit target, row by row.
    BitmapObj* sb = SelectedBitmap(src);
    BitmapObj* db = SelectedBitmap(dst);
    // One-bit sources need ApplyMono and are left out. So is a copy within one bitmap, where a row
    // could be overwritten before it is read; the general path reads the whole picture first.
    if (!stretch && t.op == Op::Rop && t.rop == SRCCOPY && sb && sb->bpp != 1 && sb != db) {
      const QPoint delta = sr.topLeft() - dr.topLeft();
      // opaque: a window's store keeps opaque pixels, and a 32-bit bitmap's fourth byte is not its
      // alpha.
      auto copyRows = [&](const QRegion& area, auto px, bool opaque) {
        for (const QRect& r : area)
          for (int y = r.top(); y <= r.bottom(); ++y) {
            QRgb* d = px(r.left(), y);
            ConvertRow(*sb, y + delta.y(), r.left() + delta.x(), r.width(), d);
            if (opaque && sb->bpp == 32)
              for (int i = 0; i < r.width(); ++i) d[i] |= 0xFF000000u;
          }
        return TRUE;
      };
      Surface s;
      if (OpenSurface(dst, s, false, &dr)) {
        // Without a copy the target's own pixels are written. Otherwise the copy is dropped unused
        // and the general path goes on.
        if (!s.writeBack) return copyRows(Writable(dst, dr), [&](int x, int y) { return s.Px(x, y); }, false);
        s.writeBack = false;
      }
      StorePixels store;
      QRegion area;
      if (OpenStorePixels(dst, dr, &store, &area)) return copyRows(area, [&](int x, int y) { return store.Px(x, y); }, true);
    }
    if (!ReadPixels(src, sr, &pic, &opaque)) return FALSE;
    // Into a monochrome bitmap the pixels become marks of its two colours.
    if (db && db->bpp == 1 && !db->dib) opaque = false;
    // Recolouring needs the exact source pixels, hence its place before the scaling.
    ApplyMono(src, dst, pic);
    if (pic.size() != dr.size()) {
      bool smooth = dst->a.stretchMode == HALFTONE;
      pic = pic.scaled(dr.size(), Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    }
    if (flipX || flipY) pic = pic.mirrored(flipX, flipY);
    // Scaling can change the format, and WritePixels reads QRgb words. A blend keeps what it has,
    // so as not to lose the alpha.
    if (pic.format() != QImage::Format_RGB32 && t.op != Op::Blend) pic = pic.convertToFormat(QImage::Format_RGB32);
  } else {
    dr = VisibleBounds(dst, dr);
    // An operation without a source still needs a picture of the right size, as WritePixels takes
    // its extent from it.
    pic = QImage(dr.size(), QImage::Format_RGB32);
    pic.fill(0);
  }
  return WritePixels(dst, dr.topLeft(), std::move(pic), t, opaque);
}

}  // namespace

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  Transfer t;
  t.rop = rop;
  return Transfer2(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, t, false);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop) {
  Transfer t;
  t.rop = rop;
  return Transfer2(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, t, true);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  // With no source DC to read from, such an operation cannot be carried out.
  if (RopUsesSource(rop)) return FALSE;
  Transfer t;
  t.rop = rop;
  return Transfer2(hdc, x, y, w, h, nullptr, 0, 0, w, h, t, false);
}

BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc, int xoriginSrc,
                    int yoriginSrc, int wSrc, int hSrc, UINT crTransparent) {
  // Negative sizes are refused here and in AlphaBlend, so these two do not mirror.
  if (wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0) return FALSE;
  Transfer t;
  t.op = Op::Keyed;
  t.key = ColorRefToRgb(crTransparent) & 0xFFFFFF;
  return Transfer2(hdcDest, xoriginDest, yoriginDest, wDest, hDest, hdcSrc, xoriginSrc, yoriginSrc, wSrc, hSrc, t,
                   true);
}

BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc, int xoriginSrc,
                int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn) {
  if (ftn.BlendOp != AC_SRC_OVER || wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0) return FALSE;
  DcObj* src = D(hdcSrc);
  if (!src) return FALSE;
  // The source rectangle must lie inside the source surface.
  QRect sr = QRect(xoriginSrc, yoriginSrc, wSrc, hSrc).translated(Off(src));
  QSize ss = SurfaceSize(src);
  // A source that sticks out is refused rather than cut. A source DC without a known size skips
  // the test.
  if (!ss.isEmpty() && !QRect(QPoint(0, 0), ss).contains(sr)) return FALSE;
  Transfer t;
  t.op = Op::Blend;
  t.alpha = ftn.SourceConstantAlpha;
  t.srcAlpha = (ftn.AlphaFormat & AC_SRC_ALPHA) != 0;
  return Transfer2(hdcDest, xoriginDest, yoriginDest, wDest, hDest, hdcSrc, xoriginSrc, yoriginSrc, wSrc, hSrc, t,
                   true);
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
  if (!lpBits || !lpbmi) return 0;
  void* bits = nullptr;
  // The data is wrapped in a temporary bitmap and sent through StretchBlt, so scaling, clipping
  // and raster operations work as for other bitmaps.
  HBITMAP hbm = CreateDIBSection(nullptr, lpbmi, iUsage, &bits, nullptr, 0);
  if (!hbm) return 0;
  BITMAP bm{};
  GetObjectA(hbm, sizeof(bm), &bm);
  // The whole image is copied whatever part is wanted, so lpBits must hold all the rows that the
  // header describes.
  std::memcpy(bits, lpBits, (size_t)bm.bmWidthBytes * bm.bmHeight);
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, hbm);
  // DIB source rows count from the bottom for bottom-up data.
  int sy = lpbmi->bmiHeader.biHeight > 0 ? bm.bmHeight - ySrc - SrcHeight : ySrc;
  // For bottom-up data sy was turned round: 100 rows, ySrc = 0 and SrcHeight = 40 ask for the
  // lowest 40 rows, which start at 60 from the top.
  BOOL ok = StretchBlt(hdc, xDest, yDest, DestWidth, DestHeight, mem, xSrc, sy, SrcWidth, SrcHeight, rop);
  // The bitmap is taken out of the DC before both are deleted, so it is no longer in use when
  // DeleteObject gets it.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(hbm);
  return ok ? SrcHeight : 0;
}

// Text.

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
  DcObj* dc = D(hdc);
  if (!dc || !psizl || c < 0) return FALSE;
  QFontMetrics fm(FontOfDC(dc));
  psizl->cx = fm.horizontalAdvance(Text(lpString, c));
  // Line spacing is left out, which matches the height that DrawTextAt fills behind the text.
  psizl->cy = fm.ascent() + fm.descent();
  return TRUE;
}

BOOL GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE lpsz) {
  return GetTextExtentPoint32A(hdc, lpString, c, lpsz);
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRIC lptm) {
  DcObj* dc = D(hdc);
  if (!dc || !lptm) return FALSE;
  auto* f = LookupAs<FontObj>(dc->a.font, OBJ_FONT);
  QFont font = FontOfDC(dc);
  QFontMetrics fm(font);
  TEXTMETRICA tm{};
  tm.tmAscent = fm.ascent();
  tm.tmDescent = fm.descent();
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  // The part of the height beyond the font's pixel size: ascent 13 and descent 3 at size 13 give
  // 3. It is held at 0 when the font is lower than its size.
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - font.pixelSize());
  tm.tmExternalLeading = std::max(0, fm.leading());
  tm.tmAveCharWidth = fm.averageCharWidth();
  tm.tmMaxCharWidth = fm.maxWidth();
  // A weight of 0 in the font means no preference and is reported as normal.
  tm.tmWeight = f && f->lf.lfWeight ? f->lf.lfWeight : FW_NORMAL;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = font.italic() ? 1 : 0;
  tm.tmUnderlined = font.underline() ? 1 : 0;
  tm.tmStruckOut = font.strikeOut() ? 1 : 0;
  // The 0x01 bit works the other way round from its name in the Windows headers: it is set for
  // fonts of variable pitch.
  tm.tmPitchAndFamily = (BYTE)(0x06 | (QFontInfo(font).fixedPitch() ? 0 : 0x01) | FF_SWISS);
  tm.tmCharSet = f ? f->lf.lfCharSet : ANSI_CHARSET;
  *lptm = tm;
  return TRUE;
}

int GetTextFaceA(HDC hdc, int c, LPSTR lpName) {
  DcObj* dc = D(hdc);
  auto* f = dc ? LookupAs<FontObj>(dc->a.font, OBJ_FONT) : nullptr;
  if (!f) return 0;
  // A name that fills the whole field may have no zero byte, so the search is bounded.
  int len = (int)strnlen(f->lf.lfFaceName, LF_FACESIZE);
  if (!lpName) return len + 1;
  if (c <= 0) return 0;
  // One place is kept for the zero byte: "Arial" with c = 5 gives "Aria" and returns 5, the bytes
  // written. A null lpName returns the size needed, 6.
  int n = std::min(len, c - 1);
  std::memcpy(lpName, f->lf.lfFaceName, n);
  lpName[n] = 0;
  return n + 1;
}

namespace {

// Text of advance w at a reference point, aligned by the DC's text alignment. Measuring shapes the
// whole text, so the callers measure it once.
void DrawTextAt(DcObj* dc, QPainter& p, int x, int y, const QString& s, int w, const QFontMetrics& fm, UINT align) {
  // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit, so the wider value is
  // compared whole and first. With x = 100 and w = 30, centred text starts at 85 and right-aligned
  // text at 70.
  int left = x;
  if ((align & TA_CENTER) == TA_CENTER) left = x - w / 2;
  else if (align & TA_RIGHT) left = x - w;
  int baseline = y + fm.ascent();
  if ((align & TA_BASELINE) == TA_BASELINE) baseline = y;
  else if (align & TA_BOTTOM) baseline = y - fm.descent();
  if (dc->a.bkMode == OPAQUE) p.fillRect(QRect(left, baseline - fm.ascent(), w, fm.ascent() + fm.descent()), C(dc->a.bkColor));
  p.setPen(C(dc->a.textColor));
  p.drawText(QPoint(left, baseline), s);
}

}  // namespace

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
  DcObj* dc = D(hdc);
  if (!dc || c < 0) return FALSE;
  QString s = Text(lpString, c);
  QFont font = FontOfDC(dc);
  QFontMetrics fm(font);
  bool cp = (dc->a.textAlign & TA_UPDATECP) != 0;
  // With TA_UPDATECP the arguments are ignored and the text starts at the current position, which
  // moves on by the text's width below, so that calls follow one another on a line.
  if (cp) x = dc->a.pos.x, y = dc->a.pos.y;
  int w = fm.horizontalAdvance(s);
  Paint(dc, [&](QPainter& p) {
    p.setFont(font);
    DrawTextAt(dc, p, x, y, s, w, fm, dc->a.textAlign);
  });
  if (cp) dc->a.pos.x += w;
  return TRUE;
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c, const INT*) {
  DcObj* dc = D(hdc);
  if (!dc) return FALSE;
  QString s = Text(lpString, (int)c);
  QFont font = FontOfDC(dc);
  QFontMetrics fm(font);
  // The rectangle is taken with its corners in either order.
  const QRect box = lprect ? NormRect(lprect->left, lprect->top, lprect->right, lprect->bottom) : QRect();
  return Paint(dc, [&](QPainter& p) {
    // The box is filled whatever the background mode is and even without text; CDC::FillSolidRect
    // is built on that.
    if (lprect && (options & ETO_OPAQUE)) p.fillRect(box, C(dc->a.bkColor));
    if (lprect && (options & ETO_CLIPPED)) p.setClipRect(box, Qt::IntersectClip);
    p.setFont(font);
    if (!s.isEmpty()) DrawTextAt(dc, p, x, y, s, fm.horizontalAdvance(s), fm, dc->a.textAlign & ~TA_UPDATECP);
  });
}

namespace {

// Takes out the mnemonic marks: "&File" becomes "File" and "A && B" becomes "A & B". A single & at
// the end is dropped.
QString StripPrefix(const QString& in) {
  QString out;
  out.reserve(in.size());
  for (int i = 0; i < in.size(); ++i) {
    if (in[i] == QLatin1Char('&')) {
      if (i + 1 < in.size() && in[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    out += in[i];
  }
  return out;
}

// Breaks one paragraph into lines no wider than width at blanks; a word wider than the line stays whole.
QStringList WrapWords(const QString& para, int width, const QFontMetrics& fm) {
  QStringList lines;
  QString line;
  int i = 0;
  const int n = para.size();
  while (i < n) {
    int j = i;
    while (j < n && para[j] != QLatin1Char(' ')) ++j;
    QString word = para.mid(i, j - i);
    int k = j;
    while (k < n && para[k] == QLatin1Char(' ')) ++k;
    QString candidate = line + word;
    QString trimmed = candidate;
    while (trimmed.endsWith(QLatin1Char(' '))) trimmed.chop(1);
    // Blanks at the end do not count towards the width. A line without a word yet accepts the next
    // one however wide it is, which keeps the loop from producing empty lines. With room for 8
    // equal characters, "one two three" gives "one two" and "three".
    if (!line.trimmed().isEmpty() && fm.horizontalAdvance(trimmed) > width) {
      while (line.endsWith(QLatin1Char(' '))) line.chop(1);
      lines << line;
      line = word;
    } else {
      line = candidate;
    }
    // The blanks after a word stay on the line for now, so that runs of blanks between two words
    // survive; they are cut when the line ends there.
    line += para.mid(j, k - j);
    i = k;
  }
  while (line.endsWith(QLatin1Char(' '))) line.chop(1);
  // Added even when empty, so an empty paragraph still takes up one line.
  lines << line;
  return lines;
}

}  // namespace

int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  DcObj* dc = D(hdc);
  if (!dc || !lprc) return 0;
  QString text = Text(lpchText, cchText);
  // The marks go before measuring, so that they do not widen the text or shift the line breaks.
  if (!(format & DT_NOPREFIX)) text = StripPrefix(text);
  if (format & DT_EXPANDTABS) text.replace(QLatin1Char('\t'), QString(8, QLatin1Char(' ')));
  QFont font = FontOfDC(dc);
  QFontMetrics fm(font);
  const int lineH = fm.ascent() + fm.descent() + ((format & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
  QRect r = RectOf(lprc);
  const int width = r.width();

  QStringList lines;
  if (format & DT_SINGLELINE) {
    QString one = text;
    // A single line keeps its text together: carriage returns vanish and line feeds become blanks.
    one.remove(QLatin1Char('\r'));
    one.replace(QLatin1Char('\n'), QLatin1Char(' '));
    lines << one;
  } else {
    QString t = text;
    // The pair has to be replaced first; otherwise the \r and the \n of one line end would count
    // as two breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paras = t.split(QLatin1Char('\n'));
    for (const QString& para : paras) {
      if (format & DT_WORDBREAK) lines << WrapWords(para, width, fm);
      else lines << para;
    }
  }

  const bool ellipsis = (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) != 0;
  if (ellipsis && !(format & DT_CALCRECT)) {
    // An edit-control layout ends the last line that fits with the ellipsis when more text follows.
    if ((format & DT_EDITCONTROL) && (format & DT_WORDBREAK) && lineH > 0) {
      // At least one line is kept, however low the rectangle is. With height 50 and lines of 16,
      // three fit; of five lines the first two stay and the other three are joined and cut to one.
      int fit = std::max(1, r.height() / lineH);
      if (lines.size() > fit) {
        QString rest = lines.mid(fit - 1).join(QLatin1Char(' '));
        lines = lines.mid(0, fit - 1);
        lines << fm.elidedText(rest, Qt::ElideRight, width);
      }
    }
  }
  // Each line is measured once, and again only when it was cut to its ellipsis.
  const Qt::TextElideMode mode = (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight;
  // Runs parallel to lines, index for index, and is used for the alignment below.
  std::vector<int> widths;
  widths.reserve((size_t)lines.size());
  int maxW = 0;
  for (QString& l : lines) {
    int w = fm.horizontalAdvance(l);
    if (ellipsis && !(format & DT_CALCRECT) && w > width) {
      l = fm.elidedText(l, mode, width);
      w = fm.horizontalAdvance(l);
    }
    widths.push_back(w);
    maxW = std::max(maxW, w);
  }
  const int total = lineH * (int)lines.size();

  // Measures without painting. A single line, or text that is not wrapped, sets the right edge
  // from the widest line. Wrapped text of several lines keeps the given width unless one word is
  // wider.
  if (format & DT_CALCRECT) {
    if (lines.size() <= 1 || !(format & DT_WORDBREAK)) lprc->right = lprc->left + maxW;
    else lprc->right = lprc->left + std::max(maxW, width);
    lprc->bottom = lprc->top + total;
    return total;
  }

  int top = r.top();
  if (format & DT_SINGLELINE) {
    // Vertical placement applies to single lines. A line of 16 in a height of 40 starts 12 below
    // the top when centred.
    if (format & DT_VCENTER) top = r.top() + (r.height() - lineH) / 2;
    else if (format & DT_BOTTOM) top = r.top() + r.height() - lineH;
  }
  Paint(dc, [&](QPainter& p) {
    if (!(format & DT_NOCLIP)) p.setClipRect(r, Qt::IntersectClip);
    p.setFont(font);
    int y = top;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const int w = widths[(size_t)i];
      int x = r.left();
      if (format & DT_CENTER) x = r.left() + (width - w) / 2;
      else if (format & DT_RIGHT) x = r.left() + width - w;
      // The alignment is fixed to top left because x and y already include that of format; the
      // DC's own text alignment would shift the text again.
      DrawTextAt(dc, p, x, y, lines[i], w, fm, TA_TOP | TA_LEFT);
      y += lineH;
    }
  });
  // Measured from the top of the rectangle to the bottom of the text, so a centred line also
  // counts the gap above it: 12 + 16 = 28.
  return (format & (DT_VCENTER | DT_BOTTOM)) && (format & DT_SINGLELINE) ? top - r.top() + total : total;
}
