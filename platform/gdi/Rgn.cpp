/*
 * Implements GDI regions on top of QRegion. Each handle stands for a registered RegionObj holding
 * one QRegion; the global functions look it up, work on it and mostly report how complex the
 * result is. CRgn's methods forward to those functions with the handle they hold. Rectangles come
 * in and go out as GDI edges with right and bottom exclusive, while QRect is kept by position and
 * size.
 */
#include "gdi/Rgn.h"

#include <QPainterPath>
#include <QPolygon>

#include <cstring>

#include "gdi/GdiApi.h"
#include "gdi/GdiInternal.h"
#include "gdi/GdiPrivate.h"

using namespace qvgdi;

namespace {

// Null for a handle that is not a region; the functions below test for it before touching the
// object.
RegionObj* R(HRGN h) { return LookupAs<RegionObj>(h, OBJ_REGION); }

// Corners may come in any order: (10, 10) to (0, 0) gives position 0, 0 and size 10 x 10, which
// covers pixels 0 to 9.
QRect RectOf(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  return QRect(x1, y1, x2 - x1, y2 - y1);
}

int Complexity(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Union of many rectangles in O(n log n) region operations.
QRegion UnionOf(const std::vector<QRect>& rects, size_t lo, size_t hi) {
  // Reached from ExtCreateRegion when every rectangle was skipped; the result is then an empty
  // region, not a failure.
  if (hi - lo == 0) return QRegion();
  if (hi - lo == 1) return QRegion(rects[lo]);
  // Halving the range merges regions of similar size, instead of adding each rectangle to one ever
  // larger region.
  size_t mid = lo + (hi - lo) / 2;
  return UnionOf(rects, lo, mid).united(UnionOf(rects, mid, hi));
}

// Rectangles already in the banded form Qt keeps (sorted by top then left, one height a band,
// bands apart, no two touching in a band) can be handed over whole.
bool Banded(const std::vector<QRect>& rects) {
  for (size_t i = 1; i < rects.size(); ++i) {
    const QRect& a = rects[i - 1];
    const QRect& b = rects[i];
    if (b.top() == a.top()) {
      // A touching neighbour fails too, since Qt would merge the two: with a = (0, 0, 10, 5) and b
      // starting at left 10, 10 <= 10 sends the list to UnionOf.
      if (b.height() != a.height() || b.left() <= a.left() + a.width()) return false;
    } else if (b.top() < a.top() + a.height()) {
      return false;
    }
  }
  return true;
}

HRGN NewRegion(const QRegion& r) {
  auto* o = new RegionObj;
  o->region = r;
  return (HRGN)Register(o);
}

}  // namespace

namespace qvgdi {

// Returns a copy; a bad handle cannot be told from an empty region here.
QRegion RegionOf(HRGN hrgn) {
  RegionObj* r = R(hrgn);
  return r ? r->region : QRegion();
}

HRGN CreateRegionFrom(const QRegion& region) { return NewRegion(region); }

// Replaces the area behind the handle, so whoever holds the handle sees the new shape.
BOOL SetRegion(HRGN hrgn, const QRegion& region) {
  RegionObj* r = R(hrgn);
  if (!r) return FALSE;
  r->region = region;
  return TRUE;
}

}  // namespace qvgdi

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) { return NewRegion(QRegion(RectOf(x1, y1, x2, y2))); }

HRGN CreateRectRgnIndirect(const RECT* lprect) {
  return lprect ? CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2) {
  return NewRegion(QRegion(RectOf(x1, y1, x2, y2), QRegion::Ellipse));
}

HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
  QRect r = RectOf(x1, y1, x2, y2);
  QPainterPath path;
  // The corner ellipse comes as full width and height, but Qt takes radii, hence the halves.
  path.addRoundedRect(QRectF(r), w / 2.0, h / 2.0);
  return NewRegion(QRegion(path.toFillPolygon().toPolygon()));
}

HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode) {
  if (!pptl || cPoint < 2) return nullptr;
  QPolygon poly;
  for (int i = 0; i < cPoint; ++i) poly << QPoint(pptl[i].x, pptl[i].y);
  // Any mode other than WINDING fills by the odd-even rule.
  return NewRegion(QRegion(poly, iMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

HRGN ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData) {
  // Besides making the header readable, this keeps the unsigned subtraction below from wrapping.
  if (!lpData || nCount < sizeof(RGNDATAHEADER)) return nullptr;
  const RGNDATAHEADER& h = lpData->rdh;
  if (h.dwSize != sizeof(RGNDATAHEADER) || h.iType != RDH_RECTANGLES) return nullptr;
  // The rectangle count is checked against the size of the block, never trusted beyond it.
  if ((uint64_t)h.nCount * sizeof(RECT) > (uint64_t)nCount - sizeof(RGNDATAHEADER)) return nullptr;
  std::vector<QRect> rects;
  // Reserved only now that the count is known to fit in the block.
  rects.reserve(h.nCount);
  const char* p = lpData->Buffer;
  for (DWORD i = 0; i < h.nCount; ++i) {
    RECT rc;
    // Copied out because the byte buffer promises no alignment for a RECT.
    std::memcpy(&rc, p + (size_t)i * sizeof(RECT), sizeof(RECT));
    // Empty and inverted rectangles are dropped here, not put in order as RectOf would do.
    if (rc.right <= rc.left || rc.bottom <= rc.top) continue;
    QRect q(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    // Offsets are cut to whole units: an eDx of 2.7 moves by 2.
    if (lpx) q.translate((int)lpx->eDx, (int)lpx->eDy);
    rects.push_back(q);
  }
  // setRects does not sort or merge what it is given, so only a list that passed Banded may take
  // this short way; others are united piece by piece.
  if (!rects.empty() && Banded(rects)) {
    QRegion r;
    r.setRects(rects.data(), (int)rects.size());
    return NewRegion(r);
  }
  return NewRegion(UnionOf(rects, 0, rects.size()));
}

int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
  RegionObj* d = R(hrgnDst);
  RegionObj* a = R(hrgnSrc1);
  if (!d || !a) return ERROR;
  // Handled before the second source is looked up, because a copy has none: CopyRgn passes null
  // for it.
  if (iMode == RGN_COPY) {
    d->region = a->region;
    return Complexity(d->region);
  }
  RegionObj* b = R(hrgnSrc2);
  if (!b) return ERROR;
  switch (iMode) {
    // Each result is complete before it is assigned, so the destination may also be one of the
    // sources.
    case RGN_AND: d->region = a->region.intersected(b->region); break;
    case RGN_OR: d->region = a->region.united(b->region); break;
    case RGN_XOR: d->region = a->region.xored(b->region); break;
    case RGN_DIFF: d->region = a->region.subtracted(b->region); break;
    // An unknown mode leaves the destination as it was.
    default: return ERROR;
  }
  return Complexity(d->region);
}

int GetRgnBox(HRGN hrgn, LPRECT lprc) {
  RegionObj* r = R(hrgn);
  if (!r || !lprc) return ERROR;
  // The edges are built from left + width, since QRect::right() is one less: left 0 and width 10
  // give right() 9, but GDI expects 10.
  QRect b = r->region.boundingRect();
  if (r->region.isEmpty()) {
    *lprc = RECT{0, 0, 0, 0};
  } else {
    *lprc = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  }
  return Complexity(r->region);
}

BOOL PtInRegion(HRGN hrgn, int x, int y) {
  RegionObj* r = R(hrgn);
  // Right and bottom edges are outside: a region from 0, 0 to 10, 10 contains 9, 9 but not 10, 10.
  return r && r->region.contains(QPoint(x, y));
}

BOOL RectInRegion(HRGN hrgn, const RECT* lprect) {
  RegionObj* r = R(hrgn);
  if (!r || !lprect) return FALSE;
  QRect q = RectOf(lprect->left, lprect->top, lprect->right, lprect->bottom);
  // An empty rectangle hits nothing, even inside the region.
  return !q.isEmpty() && r->region.intersects(q);
}

int OffsetRgn(HRGN hrgn, int x, int y) {
  RegionObj* r = R(hrgn);
  if (!r) return ERROR;
  r->region.translate(x, y);
  return Complexity(r->region);
}

BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2) {
  RegionObj* a = R(hrgn1);
  RegionObj* b = R(hrgn2);
  // ERROR is 0 in GDI, so a bad handle reads as not equal.
  if (!a || !b) return ERROR;
  // Equal areas, whatever rectangles make them up.
  return a->region.xored(b->region).isEmpty();
}

BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) {
  RegionObj* r = R(hrgn);
  if (!r) return FALSE;
  r->region = QRegion(RectOf(left, top, right, bottom));
  return TRUE;
}

DWORD GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData) {
  RegionObj* r = R(hrgn);
  if (!r) return 0;
  DWORD n = (DWORD)r->region.rectCount();
  // With a 32-byte header and 16-byte rectangles, two rectangles need 64 bytes. Callers ask for
  // this size with a null buffer first, then pass one at least as large.
  DWORD need = sizeof(RGNDATAHEADER) + n * sizeof(RECT);
  if (!lpRgnData) return need;
  // Checked before anything is written, so a buffer that is too small stays untouched.
  if (nCount < need) return 0;
  RGNDATAHEADER h{sizeof(RGNDATAHEADER), RDH_RECTANGLES, n, n * (DWORD)sizeof(RECT), {0, 0, 0, 0}};
  GetRgnBox(hrgn, &h.rcBound);
  std::memcpy(&lpRgnData->rdh, &h, sizeof(h));
  char* p = lpRgnData->Buffer;
  // QRegion yields its rectangles in banded order, so ExtCreateRegion can take this data back
  // without uniting it.
  for (const QRect& q : r->region) {
    RECT rc{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
    std::memcpy(p, &rc, sizeof(rc));
    p += sizeof(rc);
  }
  return need;
}

IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CRgn* PASCAL CRgn::FromHandle(HRGN hRgn) {
  return R(hRgn) ? static_cast<CRgn*>(CGdiObject::FromHandle(hRgn)) : nullptr;
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT r) {
  return r ? Attach(::CreateEllipticRgn(r->left, r->top, r->right, r->bottom)) : FALSE;
}
BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) {
  return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
}
BOOL CRgn::CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode) {
  return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode));
}
BOOL CRgn::CreateFromData(const XFORM* lpXForm, int nCount, const RGNDATA* pRgnData) {
  // A negative count would turn into a huge DWORD and defeat the size check in ExtCreateRegion.
  return nCount < 0 ? FALSE : Attach(::ExtCreateRegion(lpXForm, (DWORD)nCount, pRgnData));
}
int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode) {
  // The result goes into the region this object already holds; without one the call gives ERROR.
  return ::CombineRgn((HRGN)m_hObject, pRgn1 ? (HRGN)pRgn1->m_hObject : nullptr,
                      pRgn2 ? (HRGN)pRgn2->m_hObject : nullptr, nCombineMode);
}
int CRgn::CopyRgn(const CRgn* pRgnSrc) {
  return ::CombineRgn((HRGN)m_hObject, pRgnSrc ? (HRGN)pRgnSrc->m_hObject : nullptr, nullptr, RGN_COPY);
}
BOOL CRgn::EqualRgn(const CRgn* pRgn) const { return pRgn && ::EqualRgn((HRGN)m_hObject, (HRGN)pRgn->m_hObject); }
int CRgn::OffsetRgn(int x, int y) { return ::OffsetRgn((HRGN)m_hObject, x, y); }
int CRgn::OffsetRgn(POINT point) { return ::OffsetRgn((HRGN)m_hObject, point.x, point.y); }
int CRgn::GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox((HRGN)m_hObject, lpRect); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
BOOL CRgn::PtInRegion(POINT point) const { return ::PtInRegion((HRGN)m_hObject, point.x, point.y); }
BOOL CRgn::RectInRegion(LPCRECT lpRect) const { return ::RectInRegion((HRGN)m_hObject, lpRect); }
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn((HRGN)m_hObject, x1, y1, x2, y2); }
void CRgn::SetRectRgn(LPCRECT r) {
  if (r) ::SetRectRgn((HRGN)m_hObject, r->left, r->top, r->right, r->bottom);
}
int CRgn::GetRegionData(LPRGNDATA lpRgnData, int nCount) const {
  // A negative size counts as 0, too small for the header, so only the size query with a null
  // buffer still succeeds.
  return (int)::GetRegionData((HRGN)m_hObject, nCount < 0 ? 0 : (DWORD)nCount, lpRgnData);
}
