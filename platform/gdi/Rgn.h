// CRgn: regions made of rectangles, as window shapes and clipping areas.
#pragma once

#include "gdi/GdiObject.h"

// Wraps a region handle held in m_hObject. The Create methods attach a new region; combining,
// moving and setting change the one already attached, in place and under the same handle, so they
// need one first.
class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)

 public:
  CRgn() = default;

  static CRgn* PASCAL FromHandle(HRGN hRgn);
  operator HRGN() const { return (HRGN)m_hObject; }

  BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
  BOOL CreateRectRgnIndirect(LPCRECT lpRect);
  BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
  BOOL CreateEllipticRgnIndirect(LPCRECT lpRect);
  BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3);
  BOOL CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode);
  // Takes the block that GetRegionData fills; nCount is its size in bytes, header included, not
  // the number of rectangles.
  BOOL CreateFromData(const XFORM* lpXForm, int nCount, const RGNDATA* pRgnData);

  // Results are NULLREGION, SIMPLEREGION, COMPLEXREGION or ERROR.
  int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);
  int CopyRgn(const CRgn* pRgnSrc);
  BOOL EqualRgn(const CRgn* pRgn) const;
  int OffsetRgn(int x, int y);
  int OffsetRgn(POINT point);
  int GetRgnBox(LPRECT lpRect) const;
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(POINT point) const;
  BOOL RectInRegion(LPCRECT lpRect) const;
  // Reports no failure: without a region attached nothing changes.
  void SetRectRgn(int x1, int y1, int x2, int y2);
  void SetRectRgn(LPCRECT lpRect);
  int GetRegionData(LPRGNDATA lpRgnData, int nCount) const;
};
