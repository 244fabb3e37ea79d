/*
 * Creates brushes and gives them a class wrapper. The flat functions fill in a BrushObj, register
 * it and return its handle; solid and hatched requests pass through CreateBrushIndirect, which
 * sends pattern requests on to CreatePatternBrush. The CBrush methods call these functions with a
 * leading ::, since the bare name would find the method itself, and attach the handle that comes
 * back.
 */
#include "gdi/Brush.h"

#include "gdi/Bitmap.h"
#include "gdi/GdiApi.h"
#include "gdi/GdiInternal.h"
#include "gdi/GdiPrivate.h"

using namespace qvgdi;

HBRUSH CreateSolidBrush(COLORREF color) {
  // The mask drops the high byte of the COLORREF: 0x02112233 is kept as 0x00112233.
  LOGBRUSH lb{BS_SOLID, color & 0x00FFFFFFu, 0};
  return CreateBrushIndirect(&lb);
}

HBRUSH CreateHatchBrush(int iHatch, COLORREF color) {
  LOGBRUSH lb{BS_HATCHED, color & 0x00FFFFFFu, (ULONG_PTR)iHatch};
  return CreateBrushIndirect(&lb);
}

HBRUSH CreatePatternBrush(HBITMAP hbm) {
  auto* bm = LookupAs<BitmapObj>(hbm, OBJ_BITMAP);
  if (!bm) return nullptr;
  auto* b = new BrushObj;
  b->lb = {BS_PATTERN, 0, (ULONG_PTR)hbm};
  // The picture to paint with is fetched here, once; lbHatch merely records the bitmap's handle.
  b->pattern = PictureOf(*bm);
  return (HBRUSH)Register(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush) {
  if (!plbrush) return nullptr;
  if (plbrush->lbStyle == BS_PATTERN) return CreatePatternBrush((HBITMAP)plbrush->lbHatch);
  // BS_PATTERN has been dealt with above, so a larger style is one that MakeBrush has no case for.
  if (plbrush->lbStyle > BS_HATCHED) return nullptr;
  auto* b = new BrushObj;
  b->lb = *plbrush;
  return (HBRUSH)Register(b);
}

namespace qvgdi {
// On FALSE the colour is left untouched, so a caller presets it, as WritePixels does with 0.
BOOL BrushColor(HBRUSH hbr, COLORREF* pColor) {
  auto* b = LookupAs<BrushObj>(hbr, OBJ_BRUSH);
  if (!b || b->lb.lbStyle == BS_NULL || b->lb.lbStyle == BS_PATTERN) return FALSE;
  if (pColor) *pColor = b->lb.lbColor;
  return TRUE;
}
}  // namespace qvgdi

IMPLEMENT_DYNAMIC(CBrush, CGdiObject)

CBrush::CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
CBrush::CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }

CBrush* PASCAL CBrush::FromHandle(HBRUSH hBrush) {
  // The type is tested first because the static_cast checks nothing.
  return LookupAs<BrushObj>(hBrush, OBJ_BRUSH) ? static_cast<CBrush*>(CGdiObject::FromHandle(hBrush)) : nullptr;
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
  return pBitmap ? Attach(::CreatePatternBrush((HBITMAP)pBitmap->m_hObject)) : FALSE;
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush) { return Attach(::CreateBrushIndirect(lpLogBrush)); }
BOOL CBrush::CreateSysColorBrush(int nIndex) { return Attach(::CreateSolidBrush(::GetSysColor(nIndex))); }
int CBrush::GetLogBrush(LOGBRUSH* pLogBrush) const { return GetObject(sizeof(LOGBRUSH), pLogBrush); }
