// CPen: a cosmetic pen (style, width, colour).
#pragma once

#include "gdi/GdiObject.h"

// Wraps a pen handle. The constructor with arguments reports no failure; CreatePen called on a
// default-constructed pen returns the result.
class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)

 public:
  CPen() = default;
  CPen(int nPenStyle, int nWidth, COLORREF crColor);

  static CPen* PASCAL FromHandle(HPEN hPen);
  operator HPEN() const { return (HPEN)m_hObject; }

  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
  BOOL CreatePenIndirect(const LOGPEN* lpLogPen);
  int GetLogPen(LOGPEN* pLogPen) const;
};
