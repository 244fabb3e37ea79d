/*
 * Loads bitmaps from resources or files, paints them plain, clipped or blended, and turns a
 * bitmap's shape into a window region. Both load routes clear the old state in ResetLoad, attach
 * the new handle and finish in MakePalette, which records the size and sets m_bReady. The painting
 * methods return at once until that flag is set, so a failed load paints nothing. Those that blend
 * first prepare a background in the target DC and then share Blend. BitmapToRegion stands apart
 * from the class and works on a bare handle.
 */
#include "skin/SkinBitmap.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/FreeHelpers.h"
#include "foundation/ScreenHelpers.h"
#include "system/Module.h"

#include "ui/MessageBox.h"
#include "ui/Wnd.h"

namespace {

// The window's region copied into rgn; empty when the window has none.
void CopyWindowRegion(CWnd* pWnd, CRgn& rgn) {
  // GetWindowRgn copies into a region that must already exist, which is why callers first create
  // an empty one.
  if (pWnd) ::GetWindowRgn(pWnd->GetSafeHwnd(), (HRGN)rgn.m_hObject);
}

void ShowCannotOpen(LPCTSTR lpszPath) { ::MessageBoxA(nullptr, lpszPath, "can not open file", MB_OK); }

}  // namespace

CSkinBitmap::CSkinBitmap() : m_pPalette(nullptr), m_bReady(FALSE), m_nWidth(0), m_nHeight(0), m_nEdgeStyle(1) {}

CSkinBitmap::~CSkinBitmap() {
  delete m_pPalette;
  m_pPalette = nullptr;
  DeleteObject();
}

// Runs first in each load, so a load that fails later leaves an empty object that is not ready,
// never the previous picture.
void CSkinBitmap::ResetLoad() {
  m_bReady = FALSE;
  delete m_pPalette;
  m_pPalette = nullptr;
  // A second load replaces the bitmap the object holds.
  DeleteObject();
}

// The last step of a load: builds the palette from the colour table, takes the size from the
// header and only then marks the object ready. The palette belongs to this object.
BOOL CSkinBitmap::MakePalette(const BITMAPINFOHEADER& header, const RGBQUAD* pColors, size_t nColors) {
  size_t entries = 0;
  // With biClrUsed 0, an 8-bit picture has 1 << 8 = 256 entries; a 24-bit one keeps 0 and gets a
  // palette without colours.
  if (header.biBitCount <= 15) entries = header.biClrUsed ? header.biClrUsed : ((size_t)1 << header.biBitCount);
  // A header may claim more colours than were read; the smaller count keeps the copy loop inside
  // pColors.
  entries = std::min(entries, nColors);
  std::vector<BYTE> block(sizeof(LOGPALETTE) + entries * sizeof(PALETTEENTRY));
  auto* pal = reinterpret_cast<LOGPALETTE*>(block.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = (WORD)entries;
  for (size_t i = 0; i < entries; ++i) {
    pal->palPalEntry[i].peRed = pColors[i].rgbRed;
    pal->palPalEntry[i].peGreen = pColors[i].rgbGreen;
    pal->palPalEntry[i].peBlue = pColors[i].rgbBlue;
    pal->palPalEntry[i].peFlags = 0;
  }
  m_pPalette = new CPalette;
  m_pPalette->CreatePalette(pal);
  m_nWidth = header.biWidth;
  // Kept with its sign, which is negative for a top-down picture, so the painting methods take the
  // absolute value.
  m_nHeight = header.biHeight;
  m_bReady = TRUE;
  return TRUE;
}

HBITMAP CSkinBitmap::LoadFromResource(UINT nID) {
  // The program's own module, never a language module.
  return AdoptResourceBitmap(nID, (HBITMAP)::LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCE(nID), IMAGE_BITMAP,
                                                        0, 0, LR_CREATEDIBSECTION));
}

// Takes ownership of hbm: it is either attached to this object or deleted when the resource cannot
// be found.
HBITMAP CSkinBitmap::AdoptResourceBitmap(UINT nID, HBITMAP hbm) {
  ResetLoad();
  if (!hbm) return nullptr;
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (!qvgdi::FindBitmapResource(AfxGetInstanceHandle(), nID, &data, &size)) {
    ::DeleteObject(hbm);
    return nullptr;
  }
  Attach(hbm);
  BITMAPINFOHEADER header{};
  std::vector<RGBQUAD> colors;
  // The bitmap stays attached and is returned, but without MakePalette m_bReady remains FALSE and
  // the painting methods skip it.
  if (!qvgdi::ReadBmpHeader(data, size, &header, &colors) || header.biSize < sizeof(BITMAPINFOHEADER)) return hbm;
  MakePalette(header, colors.data(), colors.size());
  return hbm;
}

HBITMAP CSkinBitmap::LoadFromFile(LPCTSTR lpszPath) {
  ResetLoad();
  if (!lpszPath) return nullptr;
  CString path(lpszPath);
  std::FILE* f = std::fopen(path.GetString(), "rb");
  if (!f) {
    // The second attempt looks for the same relative path under the module's folder, with
    // backslashes turned into slashes.
    path = GetModuleFolder() + lpszPath;
    path.Replace("\\", "/");
    f = std::fopen(path.GetString(), "rb");
  }
  if (!f) {
    ShowCannotOpen(lpszPath);
    return nullptr;
  }
  // The file is read in 64 KB pieces, and reading stops once 1 << 28 bytes (256 MB) are held.
  std::vector<BYTE> bytes;
  BYTE buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0 && bytes.size() < (1u << 28)) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  HBITMAP hbm = qvgdi::BitmapFromBmpData(bytes.data(), bytes.size(), TRUE);
  if (!hbm) return nullptr;
  BITMAPINFOHEADER header{};
  std::vector<RGBQUAD> colors;
  // Stricter than the resource route: a header of any other size rejects the file, and the bitmap
  // just made is freed because nothing has attached it yet.
  if (!qvgdi::ReadBmpHeader(bytes.data(), bytes.size(), &header, &colors) ||
      header.biSize != sizeof(BITMAPINFOHEADER)) {
    ::DeleteObject(hbm);
    return nullptr;
  }
  Attach(hbm);
  MakePalette(header, colors.data(), colors.size());
  return hbm;
}

void CSkinBitmap::Draw(CDC* pDC, int cx, int cy) {
  if (!m_bReady || !pDC) return;
  CPalette* pOldPal = pDC->SelectPalette(m_pPalette, TRUE);
  pDC->RealizePalette();
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap* pOld = mem.SelectObject(this);
  const int height = m_nHeight < 0 ? -m_nHeight : m_nHeight;
  // Zero for both sizes means the picture's own size; otherwise it is stretched to cx by cy.
  if (cx == 0 && cy == 0) {
    pDC->BitBlt(0, 0, m_nWidth, height, &mem, 0, 0, SRCCOPY);
  } else {
    pDC->SetStretchBltMode(COLORONCOLOR);
    pDC->StretchBlt(0, 0, cx, cy, &mem, 0, 0, m_nWidth, height, SRCCOPY);
  }
  // A bitmap can be selected into only one DC at a time, so it must leave this one before the next
  // paint.
  mem.SelectObject(pOld);
  if (pOldPal) pDC->SelectPalette(pOldPal, TRUE);
  pDC->RealizePalette();
}

void CSkinBitmap::DrawClipped(CDC* pDC, const CRect& rect, CWnd* pWnd) {
  if (!m_bReady || !pDC) return;
  CPalette* pOldPal = pDC->SelectPalette(m_pPalette, TRUE);
  pDC->RealizePalette();
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap* pOld = mem.SelectObject(this);
  CRgn rgn;
  rgn.CreateRectRgn(0, 0, 0, 0);
  CopyWindowRegion(pWnd, rgn);
  // The DC keeps its own copy of the region, so rgn may be destroyed while the clip is in force.
  // Window regions are relative to the window's corner, so the DC should have its origin there.
  pDC->SelectClipRgn(&rgn);
  pDC->BitBlt(0, 0, rect.Width(), rect.Height(), &mem, 0, 0, SRCCOPY);
  // Removes clipping altogether; a clip region the caller had selected is not brought back.
  pDC->SelectClipRgn(nullptr);
  mem.SelectObject(pOld);
  if (pOldPal) pDC->SelectPalette(pOldPal, TRUE);
  pDC->RealizePalette();
}

// Paints the picture at its own size over what the DC holds. Callers have already checked m_bReady
// and pDC.
void CSkinBitmap::Blend(CDC* pDC, int nAlpha) {
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap* pOld = mem.SelectObject(this);
  const int height = m_nHeight < 0 ? -m_nHeight : m_nHeight;
  // The opacity is clamped, so 300 counts as 255 and -5 as 0. The final 0 means that one opacity
  // holds for the whole picture and alpha stored in its pixels is ignored.
  BLENDFUNCTION bf{AC_SRC_OVER, 0, (BYTE)std::max(0, std::min(nAlpha, 255)), 0};
  // If blending fails, the picture is copied opaque, so something still shows.
  if (!CallAlphaBlend(pDC->GetSafeHdc(), 0, 0, m_nWidth, height, mem.GetSafeHdc(), 0, 0, m_nWidth, height, bf))
    pDC->BitBlt(0, 0, m_nWidth, height, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(pOld);
}

void CSkinBitmap::DrawAlpha(CDC* pDC, int nAlpha) {
  if (!m_bReady || !pDC) return;
  Blend(pDC, nAlpha);
}

void CSkinBitmap::DrawAlphaOnColor(CDC* pDC, int nAlpha, COLORREF crColor) {
  if (!m_bReady || !pDC) return;
  // The colour must be laid down before blending, since it shows through: at nAlpha 128 about half
  // of each pixel comes from it.
  pDC->FillSolidRect(0, 0, m_nWidth, std::abs(m_nHeight), crColor);
  Blend(pDC, nAlpha);
}

void CSkinBitmap::DrawAlphaOnGradient(CDC* pDC, int nAlpha, COLORREF crColor, int nBandHeight) {
  if (!m_bReady || !pDC) return;
  const int height = std::abs(m_nHeight);
  pDC->FillSolidRect(0, 0, m_nWidth, nBandHeight, crColor);
  // One band for each pixel row under the solid strip: height 100 with nBandHeight 20 gives 80
  // bands. When the strip covers the whole height, FillGradient gets a rectangle without height
  // and returns.
  FillGradient(pDC, CRect(0, nBandHeight, m_nWidth, height), RGB(255, 255, 255), crColor, std::max(1, height - nBandHeight));
  Blend(pDC, nAlpha);
}

void CSkinBitmap::DrawAlphaOnFile(CDC* pDC, int nAlpha, LPCTSTR lpszPath) {
  if (!m_bReady || !pDC) return;
  HBITMAP hbm = (HBITMAP)::LoadImageA(nullptr, lpszPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
  // A file that cannot be loaded is no error here: the picture is then blended over what the DC
  // already shows.
  if (hbm) {
    CDC mem;
    mem.CreateCompatibleDC(pDC);
    HGDIOBJ old = mem.SelectObject((HGDIOBJ)hbm);
    pDC->BitBlt(0, 0, m_nWidth, std::abs(m_nHeight), &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
    ::DeleteObject(hbm);
  }
  Blend(pDC, nAlpha);
}

void CSkinBitmap::DrawClippedAlpha(CDC* pDC, const CRect& rect, CWnd* pWnd, int nAlpha, COLORREF crColor) {
  if (!m_bReady || !pDC) return;
  CRgn rgn;
  rgn.CreateRectRgn(0, 0, 0, 0);
  CopyWindowRegion(pWnd, rgn);
  // The clip is set before the fill, so both the colour and the blended picture stay inside the
  // window's shape.
  pDC->SelectClipRgn(&rgn);
  pDC->FillSolidRect(&rect, crColor);
  Blend(pDC, nAlpha);
  pDC->SelectClipRgn(nullptr);
}

void CSkinBitmap::FillGradient(CDC* pDC, const CRect& rect, COLORREF crFrom, COLORREF crTo, int nBands) {
  if (!pDC || nBands <= 0 || rect.Height() <= 0) return;
  // Channels step in fixed point with 8 fractional bits.
  int r = GetRValue(crFrom) << 8, g = GetGValue(crFrom) << 8, b = GetBValue(crFrom) << 8;
  // The division drops the remainder, so the last band can stop short of crTo: from 0 to 255 in
  // 100 bands the step is 65280 / 100 = 652, and the last band has 99 * 652 >> 8 = 252.
  int dr = ((GetRValue(crTo) - GetRValue(crFrom)) << 8) / nBands;
  int dg = ((GetGValue(crTo) - GetGValue(crFrom)) << 8) / nBands;
  int db = ((GetBValue(crTo) - GetBValue(crFrom)) << 8) / nBands;
  CGdiObject* pOldPen = pDC->SelectStockObject(NULL_PEN);
  for (int i = 0; i < nBands; ++i) {
    // Each band starts where the one before ends, so rounding leaves no gaps: 10 rows in 3 bands
    // split at 3 and 7.
    int top = rect.top + MulDiv(i, rect.Height(), nBands);
    int bottom = i == nBands - 1 ? rect.bottom : rect.top + MulDiv(i + 1, rect.Height(), nBands);
    CBrush brush(RGB(r >> 8, g >> 8, b >> 8));
    CBrush* pOld = pDC->SelectObject(&brush);
    // Without a pen the filled area ends one short of the corner given, so it is one further.
    pDC->Rectangle(rect.left, top, rect.right + 1, bottom + 1);
    pDC->SelectObject(pOld);
    r += dr, g += dg, b += db;
  }
  if (pOldPen) pDC->SelectObject(pOldPen);
}

void CSkinBitmap::DrawRegionEdge(HDC hDC, HRGN hRgn, BOOL bRaised) {
  if (!hDC || !hRgn) return;
  const int width = m_nEdgeStyle == 2 ? 2 : 1;
  // A sunken edge uses the same four brushes with light and dark sides exchanged.
  HBRUSH light = CreateSolidBrush(GetSysColor(bRaised ? COLOR_3DLIGHT : COLOR_3DDKSHADOW));
  HBRUSH highlight = CreateSolidBrush(GetSysColor(bRaised ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
  HBRUSH dark = CreateSolidBrush(GetSysColor(bRaised ? COLOR_3DDKSHADOW : COLOR_3DLIGHT));
  HBRUSH shadow = CreateSolidBrush(GetSysColor(bRaised ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
  // Top-left: the region less itself moved down-right; bottom-right the other way round.
  for (int i = 0; i < width; ++i) {
    HRGN moved = CreateRectRgn(0, 0, 0, 0);
    HRGN edge = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(moved, hRgn, nullptr, RGN_COPY);
    OffsetRgn(moved, i + 1, i + 1);
    // For a 10 x 10 square moved by one pixel, what remains is its top row and left column. The
    // opposite edge is filled later, so it wins at the two corners they share.
    CombineRgn(edge, hRgn, moved, RGN_DIFF);
    FillRgn(hDC, edge, i == 0 ? light : highlight);
    CombineRgn(moved, hRgn, nullptr, RGN_COPY);
    OffsetRgn(moved, -(i + 1), -(i + 1));
    CombineRgn(edge, hRgn, moved, RGN_DIFF);
    FillRgn(hDC, edge, i == 0 ? dark : shadow);
    ::DeleteObject(moved);
    ::DeleteObject(edge);
  }
  ::DeleteObject(light);
  ::DeleteObject(highlight);
  ::DeleteObject(dark);
  ::DeleteObject(shadow);
}

// Multiplies each channel by the tint's, directly in the bitmap's memory: 200 with a tint of 128
// becomes 200 * 128 / 255 = 100. White changes nothing, and repeated calls add up.
void CSkinBitmap::Tint(COLORREF crColor) {
  DIBSECTION ds{};
  // GetObject fills a whole DIBSECTION only for a DIB section; other bitmaps, and those under 24
  // bits, which hold no separate channel bytes, are left alone.
  if (GetObject(sizeof(ds), &ds) != (int)sizeof(ds) || !ds.dsBm.bmBits || ds.dsBm.bmBitsPixel < 24) return;
  BYTE* bits = static_cast<BYTE*>(ds.dsBm.bmBits);
  const int step = ds.dsBm.bmBitsPixel / 8;
  const int rows = std::abs(ds.dsBm.bmHeight);
  for (int y = 0; y < rows; ++y) {
    // Rows are found by bmWidthBytes because they can end in padding. Within a pixel the order is
    // blue, green, red; a fourth byte is not touched.
    BYTE* p = bits + (size_t)y * ds.dsBm.bmWidthBytes;
    for (int x = 0; x < ds.dsBm.bmWidth; ++x, p += step) {
      p[0] = (BYTE)(p[0] * GetBValue(crColor) / 255);
      p[1] = (BYTE)(p[1] * GetGValue(crColor) / 255);
      p[2] = (BYTE)(p[2] * GetRValue(crColor) / 255);
    }
  }
}

// Builds the region of the pixels whose colour lies outside the key's tolerance, as one rectangle
// for each horizontal run. The caller owns the region returned; null means that a step failed.
HRGN BitmapToRegion(HBITMAP hBitmap, COLORREF crKey, COLORREF crTolerance) {
  if (!hBitmap) return nullptr;
  CDC mem;
  if (!mem.CreateCompatibleDC(nullptr)) return nullptr;
  // The size only: GetObject would also hand out the pixels, to be written.
  BITMAPINFO size{};
  size.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  if (!::GetDIBits(mem.GetSafeHdc(), hBitmap, 0, 0, nullptr, &size, DIB_RGB_COLORS)) return nullptr;
  const int width = size.bmiHeader.biWidth, height = std::abs(size.bmiHeader.biHeight);

  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = height;
  bmi.bmiHeader.biPlanes = 1;
  // At 32 bits a row needs no padding, so the scan below can count on exactly width * 4 bytes for
  // each.
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* pvBits = nullptr;
  HBITMAP hSection = CreateDIBSection(mem.GetSafeHdc(), &bmi, DIB_RGB_COLORS, &pvBits, nullptr, 0);
  if (!hSection || !pvBits) {
    if (hSection) ::DeleteObject(hSection);
    return nullptr;
  }
  HGDIOBJ hOldSection = mem.SelectObject((HGDIOBJ)hSection);
  CDC src;
  if (!src.CreateCompatibleDC(&mem)) {
    mem.SelectObject(hOldSection);
    ::DeleteObject(hSection);
    return nullptr;
  }
  HGDIOBJ hOldSrc = src.SelectObject((HGDIOBJ)hBitmap);
  mem.BitBlt(0, 0, width, height, &src, 0, 0, SRCCOPY);
  src.SelectObject(hOldSrc);

  // The tolerance is applied to each channel by itself and held to 0..255: key 250 with tolerance
  // 16 accepts 234 to 255.
  auto band = [](int key, int tol, int* lo, int* hi) {
    *lo = std::max(0, key - tol);
    *hi = std::min(255, key + tol);
  };
  int rLo, rHi, gLo, gHi, bLo, bHi;
  band(GetRValue(crKey), GetRValue(crTolerance), &rLo, &rHi);
  band(GetGValue(crKey), GetGValue(crTolerance), &gLo, &gHi);
  band(GetBValue(crKey), GetBValue(crTolerance), &bLo, &bHi);

  // The region data block: a header and rectangles, grown 100 at a time.
  constexpr DWORD kGrow = 100;
  constexpr DWORD kFlush = 2000;
  DWORD capacity = kGrow;
  std::vector<BYTE> block(sizeof(RGNDATAHEADER) + capacity * sizeof(RECT));
  auto header = [&]() { return reinterpret_cast<RGNDATAHEADER*>(block.data()); };
  auto resetHeader = [&]() {
    RGNDATAHEADER* h = header();
    h->dwSize = sizeof(RGNDATAHEADER);
    h->iType = RDH_RECTANGLES;
    h->nCount = 0;
    h->nRgnSize = 0;
    // Inside out on purpose: the first rectangle added replaces all four bounds through min and
    // max.
    h->rcBound = RECT{0x7FFFFFFF, 0x7FFFFFFF, 0, 0};
  };
  resetHeader();
  HRGN hResult = nullptr;
  // Turns the collected rectangles into a region, merges it into the result and empties the block
  // for reuse. The first region becomes the result itself; later ones are freed after merging.
  auto flush = [&]() {
    HRGN h = ExtCreateRegion(nullptr, (DWORD)block.size(), reinterpret_cast<const RGNDATA*>(block.data()));
    if (hResult) {
      if (h) {
        CombineRgn(hResult, hResult, h, RGN_OR);
        ::DeleteObject(h);
      }
    } else {
      hResult = h;
    }
    resetHeader();
  };
  auto add = [&](int x0, int y, int x1) {
    if (header()->nCount >= capacity) {
      capacity += kGrow;
      block.resize(sizeof(RGNDATAHEADER) + capacity * sizeof(RECT));
    }
    // Fetched only after the resize above, which may move the block and leave an earlier pointer
    // dangling.
    RGNDATAHEADER* h = header();
    RECT r{x0, y, x1, y + 1};
    std::memcpy(block.data() + sizeof(RGNDATAHEADER) + h->nCount * sizeof(RECT), &r, sizeof(r));
    h->rcBound.left = std::min<LONG>(h->rcBound.left, x0);
    h->rcBound.top = std::min<LONG>(h->rcBound.top, y);
    h->rcBound.right = std::max<LONG>(h->rcBound.right, x1);
    h->rcBound.bottom = std::max<LONG>(h->rcBound.bottom, y + 1);
    ++h->nCount;
    // The count returns to 0 here, so the block never holds more than kFlush rectangles.
    if (h->nCount == kFlush) flush();
  };

  const BYTE* bits = static_cast<const BYTE*>(pvBits);
  const size_t rowBytes = (size_t)width * 4;
  for (int y = 0; y < height; ++y) {
    // The section is bottom-up: picture row y is memory row height - 1 - y.
    const BYTE* row = bits + (size_t)(height - 1 - y) * rowBytes;
    auto isKey = [&](int x) {
      const BYTE* p = row + (size_t)x * 4;
      return p[2] >= rLo && p[2] <= rHi && p[1] >= gLo && p[1] <= gHi && p[0] >= bLo && p[0] <= bHi;
    };
    for (int x = 0; x < width; ++x) {
      if (isKey(x)) continue;
      // With key pixels at 0, 1 and 5 in a row of 6, the run is 2 up to but not including 5. The
      // loop's own ++x then passes over pixel 5, already known to be key.
      int x0 = x;
      while (x < width && !isKey(x)) ++x;
      add(x0, y, x);
    }
  }
  // Adds the rectangles left since the last full block.
  flush();

  // The section has to be deselected first, because a bitmap still selected into a DC cannot be
  // deleted.
  mem.SelectObject(hOldSection);
  ::DeleteObject(hSection);
  return hResult;
}
