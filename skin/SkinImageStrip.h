// CSkinImageStrip: a bitmap resource cut into equal frames side by side (or stacked), kept selected
// in memory DCs so that drawing a frame is one copy.
#pragma once

#include "core/Afx.h"
#include "gdi/Gdi.h"

class CSkinImageStrip {
 public:
  CSkinImageStrip(UINT nBitmapID, int nFrameWidth, int nFrameHeight, BOOL bSecondCopy);
  ~CSkinImageStrip();
  // Copying is barred because two strips would otherwise share the same GDI handles, and both
  // destructors would release them.
  CSkinImageStrip(const CSkinImageStrip&) = delete;
  CSkinImageStrip& operator=(const CSkinImageStrip&) = delete;

  BOOL DrawFrame(CDC* pDC, int x, int y, int cx, int cy, int xSrc, int ySrc, BOOL bStretch, BOOL bCenter);
  BOOL DrawFrameAt(CDC* pDC, int nFrame, BOOL bRelative, const POINT* pPoint);
  BOOL GetFrameRect(LPRECT lpRect, int nFrame, BOOL bNoOffset, const POINT* pPoint) const;
  void GetImageRect(LPRECT lpRect, const POINT* pPoint) const;
  // The DC remains the strip's own; drawing into it changes the pixels that DrawFrameAt copies.
  CDC* GetMemDC() { return &m_dcMem; }
  int GetFrameCount() const { return m_nFrameCount; }
  BOOL HitTest(POINT point, const POINT* pPlacement) const;
  BOOL DrawFrameInRect(CDC* pDC, const CRect& rect, int xSrc, int ySrc, BOOL bStretch, BOOL bCenter);
  BOOL CopyFrameFrom(CSkinImageStrip* pOther, int nFrame);
  BOOL RestoreCopy();

  int GetFrameWidth() const { return m_nFrameWidth; }
  int GetFrameHeight() const { return m_nFrameHeight; }
  BOOL IsVertical() const { return m_bVertical; }

 protected:
  int m_nFrameCount;
  // A size passed as 0 is replaced in the constructor by the image's full extent in that
  // direction.
  int m_nFrameWidth;
  int m_nFrameHeight;
  BOOL m_bSecondCopy;
  BOOL m_bVertical;
  // The default placement, used wherever a method gets a null point.
  int m_nOffsetX;
  int m_nOffsetY;
  BITMAP m_image;
  CBitmap m_bitmap;
  CBitmap m_bitmapSecond;
  CDC m_dcMem;
  CDC m_dcSecond;

 private:
  CRect FrameInImage(int nFrame) const;
  // Null means that nothing was selected into the DC, so the destructor has nothing to put back.
  CBitmap* m_pOldBitmap = nullptr;
  CBitmap* m_pOldSecond = nullptr;
};
