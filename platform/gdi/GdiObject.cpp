/*
 * Turns drawing handles into live objects and keeps the rules for how long they live. A handle is
 * the object's address and counts only while it is in one of two sets, one for pens, brushes and
 * the like and one for DCs, so an unknown handle is rejected without being read. AddRef and
 * Release count selections, and DeleteObject puts off the destruction until that count is zero.
 * CGdiObject sits on top: Attach and Detach tie a C++ object to a handle, and FromHandle finds
 * that object or makes a wrapper owned by the handle's object.
 */
#include "gdi/GdiObject.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

#include "gdi/Bitmap.h"
#include "gdi/Brush.h"
#include "gdi/DC.h"
#include "gdi/Font.h"
#include "gdi/GdiApi.h"
#include "gdi/GdiInternal.h"
#include "gdi/GdiPrivate.h"
#include "gdi/Palette.h"
#include "gdi/Pen.h"
#include "gdi/Rgn.h"

namespace qvgdi {
namespace {

std::recursive_mutex& Mutex() {
  static std::recursive_mutex m;
  return m;
}
// Allocated once and not destroyed at exit, so that static CGdiObjects whose destructors run late
// can still look up their handles.
std::unordered_set<const void*>& Objects() {
  static auto* s = new std::unordered_set<const void*>;
  return *s;
}
std::unordered_set<const void*>& Dcs() {
  static auto* s = new std::unordered_set<const void*>;
  return *s;
}

// The handle leaves the set before the delete, so lookups made while the destructor runs no longer
// find it. The delete itself happens outside the lock.
void Destroy(GdiObj* o) {
  {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    Objects().erase(o);
  }
  delete o;
}

}  // namespace

// Clears the handle in both C++ objects first. The wrapper is destroyed right after this body, and
// with a handle left in it its destructor would try to delete the same object again.
GdiObj::~GdiObj() {
  if (owner) owner->m_hObject = nullptr;
  if (wrapper) wrapper->m_hObject = nullptr;
}

DcObj::~DcObj() {
  if (owner) owner->m_hDC = owner->m_hAttribDC = nullptr;
  if (wrapper) wrapper->m_hDC = wrapper->m_hAttribDC = nullptr;
}

// The lock covers only the search. The caller must keep the object alive while it uses the
// pointer.
GdiObj* Lookup(HGDIOBJ h) {
  if (!h) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  return Objects().count(h) ? static_cast<GdiObj*>(h) : nullptr;
}

// The parameter is the GdiObj base pointer, so the stored address is exactly what Lookup casts
// back to.
HGDIOBJ Register(GdiObj* obj) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  Objects().insert(obj);
  return obj;
}

void AddRef(HGDIOBJ h) {
  if (GdiObj* o = Lookup(h)) ++o->selected;
}

// The last release carries out a postponed DeleteObject. A pen held by a DC's current and one
// saved state has selected == 2; after DeleteObject the first Release leaves 1, the second reaches
// 0 and destroys it.
void Release(HGDIOBJ h) {
  GdiObj* o = Lookup(h);
  if (!o) return;
  if (o->selected > 0) --o->selected;
  if (o->selected == 0 && o->deletePending && !o->stock) Destroy(o);
}

DcObj* LookupDC(HDC h) {
  if (!h) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  return Dcs().count(h) ? reinterpret_cast<DcObj*>(h) : nullptr;
}

HDC RegisterDC(DcObj* dc) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  Dcs().insert(dc);
  return reinterpret_cast<HDC>(dc);
}

// Only makes the handle invalid; unlike Destroy it does not free the DcObj.
void UnregisterDC(DcObj* dc) {
  std::lock_guard<std::recursive_mutex> lock(Mutex());
  Dcs().erase(dc);
}

// A DC handle gives FALSE here, because DCs are in the other set.
BOOL IsValidObject(HGDIOBJ h) { return Lookup(h) != nullptr; }

namespace {

HGDIOBJ MakeStockPen(UINT style, COLORREF c) {
  auto* p = new PenObj;
  p->lp = {style, {1, 0}, c};
  p->stock = true;
  return Register(p);
}
HGDIOBJ MakeStockBrush(UINT style, COLORREF c) {
  auto* b = new BrushObj;
  b->lb = {style, c, 0};
  b->stock = true;
  return Register(b);
}
// lf starts zeroed and at most 31 characters are copied, so the face name stays terminated even
// when it is cut.
HGDIOBJ MakeStockFont(const char* face, LONG height, LONG weight) {
  auto* f = new FontObj;
  f->lf.lfHeight = height;
  f->lf.lfWeight = weight;
  std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
  f->stock = true;
  return Register(f);
}

}  // namespace

// A 1x1 bitmap with one bit per pixel, made on first use. It is not in the Stock table, so
// GetStockObject cannot return it.
HGDIOBJ StockBitmap() {
  static HGDIOBJ h = [] {
    BitmapObj* b = NewBitmap(1, 1, 1, false, false);
    b->stock = true;
    return Register(b);
  }();
  return h;
}

// The whole table is filled on the first call, whichever index is asked for. Index 9 has no object
// and stays null.
HGDIOBJ Stock(int i) {
  static HGDIOBJ table[DC_PEN + 1] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    table[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    table[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
    table[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
    table[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
    table[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
    table[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
    table[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    table[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    table[NULL_PEN] = MakeStockPen(PS_NULL, 0);
    table[OEM_FIXED_FONT] = MakeStockFont("DejaVu Sans Mono", 12, FW_NORMAL);
    table[ANSI_FIXED_FONT] = MakeStockFont("DejaVu Sans Mono", 12, FW_NORMAL);
    table[ANSI_VAR_FONT] = MakeStockFont("MS Sans Serif", -11, FW_NORMAL);
    table[SYSTEM_FONT] = MakeStockFont("System", 16, FW_BOLD);
    table[DEVICE_DEFAULT_FONT] = MakeStockFont("System", 16, FW_BOLD);
    table[SYSTEM_FIXED_FONT] = MakeStockFont("DejaVu Sans Mono", 15, FW_NORMAL);
    table[DEFAULT_GUI_FONT] = MakeStockFont("MS Shell Dlg", -11, FW_NORMAL);
    auto* pal = new PaletteObj;
    pal->stock = true;
    static const BYTE sys[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                    {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                    {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                    {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    for (auto& e : sys) pal->entries.push_back({e[0], e[1], e[2], 0});
    table[DEFAULT_PALETTE] = Register(pal);
    table[DC_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    table[DC_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
  });
  return i >= 0 && i <= DC_PEN ? table[i] : nullptr;
}

}  // namespace qvgdi

using namespace qvgdi;

HGDIOBJ GetStockObject(int i) { return Stock(i); }

// Succeeds for a stock object without touching it, and for a selected object by marking it. A
// marked object keeps a valid handle until its last Release.
BOOL DeleteObject(HGDIOBJ ho) {
  GdiObj* o = Lookup(ho);
  if (!o) return FALSE;
  if (o->stock) return TRUE;
  if (o->selected > 0) {
    o->deletePending = true;
    return TRUE;
  }
  Destroy(o);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ h) {
  if (GdiObj* o = Lookup(h)) return o->type;
  if (DcObj* dc = LookupDC((HDC)h)) return dc->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
  return 0;
}

// Without a buffer the result is the size needed; otherwise it is the number of bytes written, 0
// for failure.
int GetObjectA(HANDLE h, int c, LPVOID pv) {
  GdiObj* o = Lookup(h);
  if (!o) return 0;
  switch (o->type) {
    case OBJ_PEN: {
      if (!pv) return sizeof(LOGPEN);
      if (c < (int)sizeof(LOGPEN)) return 0;
      std::memcpy(pv, &static_cast<PenObj*>(o)->lp, sizeof(LOGPEN));
      return sizeof(LOGPEN);
    }
    case OBJ_BRUSH: {
      if (!pv) return sizeof(LOGBRUSH);
      if (c < (int)sizeof(LOGBRUSH)) return 0;
      std::memcpy(pv, &static_cast<BrushObj*>(o)->lb, sizeof(LOGBRUSH));
      return sizeof(LOGBRUSH);
    }
    case OBJ_FONT: {
      if (!pv) return sizeof(LOGFONTA);
      // Unlike pens and brushes, a font may be copied in part: a count that ends before lfFaceName
      // gives the attributes without the name.
      int n = std::min<int>(c, sizeof(LOGFONTA));
      if (n <= 0) return 0;
      std::memcpy(pv, &static_cast<FontObj*>(o)->lf, n);
      return n;
    }
    case OBJ_PAL: {
      WORD n = (WORD)static_cast<PaletteObj*>(o)->entries.size();
      if (!pv) return sizeof(WORD);
      if (c < (int)sizeof(WORD)) return 0;
      std::memcpy(pv, &n, sizeof(WORD));
      return sizeof(WORD);
    }
    case OBJ_BITMAP: {
      auto* b = static_cast<BitmapObj*>(o);
      BITMAP bm{};
      bm.bmType = 0;
      bm.bmWidth = b->width;
      bm.bmHeight = b->height;
      bm.bmWidthBytes = b->stride;
      bm.bmPlanes = 1;
      bm.bmBitsPixel = (WORD)b->bpp;
      // The non-const data() gives a bitmap that shares its pixels a copy of its own, since the
      // caller may write through this pointer. That happens even when only the size is asked for.
      bm.bmBits = b->dib ? b->bits.data() : nullptr;
      if (!pv) return b->dib ? sizeof(DIBSECTION) : sizeof(BITMAP);
      // A DIB section asked with a buffer too small for DIBSECTION falls through and still gives
      // the plain BITMAP.
      if (b->dib && c >= (int)sizeof(DIBSECTION)) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = b->width;
        // The sign carries the row order: a height of 10 is reported as 10 when bottom-up and -10
        // when top-down.
        ds.dsBmih.biHeight = b->bottomUp ? b->height : -b->height;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = (WORD)b->bpp;
        ds.dsBmih.biCompression = b->compression;
        ds.dsBmih.biSizeImage = (DWORD)b->bits.size();
        ds.dsBmih.biClrUsed = (DWORD)b->colors.size();
        std::memcpy(ds.dsBitfields, b->masks, sizeof(ds.dsBitfields));
        std::memcpy(pv, &ds, sizeof(ds));
        return sizeof(DIBSECTION);
      }
      if (c < (int)sizeof(BITMAP)) return 0;
      std::memcpy(pv, &bm, sizeof(BITMAP));
      return sizeof(BITMAP);
    }
    case OBJ_REGION:
      return 0;
  }
  return 0;
}

// CGdiObject

IMPLEMENT_DYNAMIC(CGdiObject, CObject)

CGdiObject::~CGdiObject() { DeleteObject(); }

// The wrapper's class follows the object type, so callers can cast the result to CPen, CFont and
// so on. The same wrapper is returned on later calls while no owner is attached.
CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject) {
  GdiObj* o = Lookup(hObject);
  if (!o) return nullptr;
  if (o->owner) return o->owner;
  if (!o->wrapper) {
    CGdiObject* w = nullptr;
    switch (o->type) {
      case OBJ_PEN: w = new CPen; break;
      case OBJ_BRUSH: w = new CBrush; break;
      case OBJ_FONT: w = new CFont; break;
      case OBJ_BITMAP: w = new CBitmap; break;
      case OBJ_PAL: w = new CPalette; break;
      case OBJ_REGION: w = new CRgn; break;
      default: w = new CGdiObject; break;
    }
    // Set directly and not through Attach, which would record the wrapper as the owner.
    w->m_hObject = hObject;
    o->wrapper.reset(w);
  }
  return o->wrapper.get();
}

// Refuses when a handle is already held or the new one is unknown. A stock object gets no owner,
// so many CGdiObjects can hold it at once.
BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  if (m_hObject) return FALSE;
  GdiObj* o = Lookup(hObject);
  if (!o) return FALSE;
  m_hObject = hObject;
  if (!o->stock) o->owner = this;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (GdiObj* o = Lookup(h)) {
    if (o->owner == this) o->owner = nullptr;
  }
  m_hObject = nullptr;
  return h;
}

// Detaching first matters when the object is still selected: it outlives this call, and its owner
// pointer must not lead to a CGdiObject that may be in its destructor.
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  HGDIOBJ h = Detach();
  return ::DeleteObject(h);
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectA(m_hObject, nCount, lpObject); }

UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }

// Fails for an index without an object and when a handle is already held. Deleting later only lets
// go of the stock handle.
BOOL CGdiObject::CreateStockObject(int nIndex) {
  HGDIOBJ h = ::GetStockObject(nIndex);
  return h ? Attach(h) : FALSE;
}

// Does no work on the object; it only tells whether a handle is held.
BOOL CGdiObject::UnrealizeObject() { return m_hObject != nullptr; }
