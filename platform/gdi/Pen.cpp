/*
 * Creates pen objects behind GDI handles and wraps them in CPen. Both ways of creating a pen end
 * in the global CreatePenIndirect, which checks the style and registers the object.
 */
#include "gdi/Pen.h"

#include "gdi/GdiApi.h"
#include "gdi/GdiPrivate.h"

using namespace qvgdi;

HPEN CreatePen(int iStyle, int cWidth, COLORREF color) {
  LOGPEN lp{(UINT)iStyle, {cWidth, 0}, color};
  return CreatePenIndirect(&lp);
}

HPEN CreatePenIndirect(const LOGPEN* plpen) {
  // The style is unsigned, so a negative one from CreatePen becomes huge and is refused here too.
  if (!plpen || plpen->lopnStyle > PS_INSIDEFRAME) return nullptr;
  auto* p = new PenObj;
  p->lp = *plpen;
  // A negative width is stored as 0.
  if (p->lp.lopnWidth.x < 0) p->lp.lopnWidth.x = 0;
  return (HPEN)Register(p);
}

IMPLEMENT_DYNAMIC(CPen, CGdiObject)

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }

CPen* PASCAL CPen::FromHandle(HPEN hPen) {
  return LookupAs<PenObj>(hPen, OBJ_PEN) ? static_cast<CPen*>(CGdiObject::FromHandle(hPen)) : nullptr;
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
  return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}

BOOL CPen::CreatePenIndirect(const LOGPEN* lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }

int CPen::GetLogPen(LOGPEN* pLogPen) const { return GetObject(sizeof(LOGPEN), pLogPen); }
