// CSkinBitmap: a bitmap resource kept as a DIB section with a palette from its colour table, drawn
// plainly, stretched or clipped to a window's region; BitmapToRegion cuts a window's shape from it.
#pragma once

#include "core/Afx.h"
#include "gdi/Gdi.h"

class CWnd;

// Pixels of this colour are cut out of a window.
#define SKIN_TRANSPARENT_COLOR ((COLORREF)0x00FF00FF)
// How far each channel may lie from the key and still count as the key.
#define SKIN_COLOR_TOLERANCE ((COLORREF)0x00080808)

class CSkinBitmap : public CBitmap {
 public:
  CSkinBitmap();
  ~CSkinBitmap() override;

  HBITMAP LoadFromResource(UINT nID);
  // Takes a bitmap already loaded from resource nID (LoadImage with LR_CREATEDIBSECTION) as if
  // LoadFromResource had loaded it; the object owns it from now on.
  HBITMAP AdoptResourceBitmap(UINT nID, HBITMAP hbm);
  HBITMAP LoadFromFile(LPCTSTR lpszPath);

  void Draw(CDC* pDC, int cx, int cy);
  void DrawClipped(CDC* pDC, const CRect& rect, CWnd* pWnd);
  void DrawAlpha(CDC* pDC, int nAlpha);
  void DrawAlphaOnColor(CDC* pDC, int nAlpha, COLORREF crColor);
  void DrawAlphaOnGradient(CDC* pDC, int nAlpha, COLORREF crColor, int nBandHeight);
  void DrawAlphaOnFile(CDC* pDC, int nAlpha, LPCTSTR lpszPath);
  void DrawClippedAlpha(CDC* pDC, const CRect& rect, CWnd* pWnd, int nAlpha, COLORREF crColor);
  void FillGradient(CDC* pDC, const CRect& rect, COLORREF crFrom, COLORREF crTo, int nBands);
  void DrawRegionEdge(HDC hDC, HRGN hRgn, BOOL bRaised);
  void Tint(COLORREF crColor);

  BOOL IsReady() const { return m_bReady; }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }

 protected:
  CPalette* m_pPalette;
  BOOL m_bReady;
  int m_nWidth;
  int m_nHeight;
  int m_nEdgeStyle;

 private:
  void ResetLoad();
  BOOL MakePalette(const BITMAPINFOHEADER& header, const RGBQUAD* pColors, size_t nColors);
  void Blend(CDC* pDC, int nAlpha);
};

// A new region (owned by the caller) of every pixel whose colour lies outside the band of the
// tolerance around the key; NULL for a NULL bitmap or when the work DCs cannot be made.
HRGN BitmapToRegion(HBITMAP hBitmap, COLORREF crKey, COLORREF crTolerance);
