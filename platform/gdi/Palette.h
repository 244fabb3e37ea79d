// CPalette: logical palettes. Kept for the program's calls; a true-colour display ignores them.
#pragma once

#include "gdi/GdiObject.h"

class CDC;

// Wraps a palette handle held in CGdiObject's m_hObject. The entries live in the object behind the
// handle, so wrappers of one handle see the same colours, and the entry methods need a palette
// attached first.
class CPalette : public CGdiObject {
  DECLARE_DYNAMIC(CPalette)

 public:
  CPalette() = default;

  static CPalette* PASCAL FromHandle(HPALETTE hPalette);
  operator HPALETTE() const { return (HPALETTE)m_hObject; }

  BOOL CreatePalette(LPLOGPALETTE lpLogPalette);
  BOOL CreateHalftonePalette(CDC* pDC);
  int GetEntryCount() const;
  UINT GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, PALETTEENTRY* lpPaletteColors) const;
  UINT SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, const PALETTEENTRY* lpPaletteColors);
  UINT GetNearestPaletteIndex(COLORREF crColor) const;
};
