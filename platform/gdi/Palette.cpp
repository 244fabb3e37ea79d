/*
 * Keeps logical palettes as plain lists of colour entries behind GDI handles. The global functions
 * create and register the objects, and CPalette attaches to such handles and reads, changes or
 * searches the entries, looking the object up by handle on each call.
 */
#include "gdi/Palette.h"

#include <climits>

#include "gdi/GdiApi.h"
#include "gdi/GdiPrivate.h"

using namespace qvgdi;

HPALETTE CreatePalette(const LOGPALETTE* plpal) {
  if (!plpal || plpal->palVersion != 0x300) return nullptr;
  auto* p = new PaletteObj;
  // The caller vouches that palNumEntries entries really follow the header.
  p->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
  return (HPALETTE)Register(p);
}

HPALETTE CreateHalftonePalette(HDC) {
  auto* p = new PaletteObj;
  // A 6 x 6 x 6 colour cube of 216 entries; steps of 51 reach 255 at 5, and a colour's index is r
  // * 36 + g * 6 + b.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p->entries.push_back({(BYTE)(r * 51), (BYTE)(g * 51), (BYTE)(b * 51), 0});
  return (HPALETTE)Register(p);
}

UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY* pPalEntries) {
  auto* p = LookupAs<PaletteObj>(hpal, OBJ_PAL);
  if (!p) return 0;
  // Without a buffer the call answers the palette's size, whatever range was asked for.
  if (!pPalEntries) return (UINT)p->entries.size();
  UINT n = 0;
  for (UINT i = iStart; i < p->entries.size() && n < cEntries; ++i) pPalEntries[n++] = p->entries[i];
  return n;
}

IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

CPalette* PASCAL CPalette::FromHandle(HPALETTE hPalette) {
  return LookupAs<PaletteObj>(hPalette, OBJ_PAL) ? static_cast<CPalette*>(CGdiObject::FromHandle(hPalette))
                                                 : nullptr;
}

BOOL CPalette::CreatePalette(LPLOGPALETTE lpLogPalette) { return Attach(::CreatePalette(lpLogPalette)); }
BOOL CPalette::CreateHalftonePalette(CDC*) { return Attach(::CreateHalftonePalette(nullptr)); }

int CPalette::GetEntryCount() const {
  auto* p = LookupAs<PaletteObj>(m_hObject, OBJ_PAL);
  return p ? (int)p->entries.size() : 0;
}

UINT CPalette::GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, PALETTEENTRY* lpPaletteColors) const {
  return ::GetPaletteEntries((HPALETTE)m_hObject, nStartIndex, nNumEntries, lpPaletteColors);
}

UINT CPalette::SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, const PALETTEENTRY* lpPaletteColors) {
  auto* p = LookupAs<PaletteObj>(m_hObject, OBJ_PAL);
  if (!p || !lpPaletteColors) return 0;
  UINT n = 0;
  // Overwrites existing entries only; the palette never grows here, and the result tells how many
  // were set.
  for (UINT i = nStartIndex; i < p->entries.size() && n < nNumEntries; ++i) p->entries[i] = lpPaletteColors[n++];
  return n;
}

UINT CPalette::GetNearestPaletteIndex(COLORREF crColor) const {
  auto* p = LookupAs<PaletteObj>(m_hObject, OBJ_PAL);
  if (!p || p->entries.empty()) return CLR_INVALID;
  UINT best = 0;
  int bestD = INT_MAX;
  for (UINT i = 0; i < p->entries.size(); ++i) {
    const auto& e = p->entries[i];
    int dr = e.peRed - GetRValue(crColor), dg = e.peGreen - GetGValue(crColor), db = e.peBlue - GetBValue(crColor);
    int d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index on a tie. In the halftone palette RGB(60, 0, 0)
    // is 81 away from red 51 and 1764 from red 102, so index 36 wins.
    if (d < bestD) bestD = d, best = i;
  }
  return best;
}
