/*
 * Loads a bitmap resource into a memory DC, works out how many equal frames it holds, and copies
 * frames or larger parts of the image from there to a target DC. The constructor fixes the layout;
 * methods that take a frame number check it against the count and let one private helper turn it
 * into a rectangle of the image. With a second copy, DrawFrame reads that copy, while
 * CopyFrameFrom edits the first, so such an edit reaches DrawFrame only after RestoreCopy.
 */
#include "skin/SkinImageStrip.h"

#include <cstring>

CSkinImageStrip::CSkinImageStrip(UINT nBitmapID, int nFrameWidth, int nFrameHeight, BOOL bSecondCopy)
    : m_nFrameCount(0),
      m_nFrameWidth(nFrameWidth),
      m_nFrameHeight(nFrameHeight),
      m_bSecondCopy(bSecondCopy),
      m_bVertical(FALSE),
      m_nOffsetX(0),
      m_nOffsetY(0) {
  // These zeros stand if the load fails, so the count below comes out as 0 and the frame methods
  // refuse every index.
  std::memset(&m_image, 0, sizeof(m_image));
  // From the current resource module.
  m_bitmap.LoadBitmap(nBitmapID);
  m_dcMem.CreateCompatibleDC(nullptr);
  if (m_bitmap.m_hObject) m_pOldBitmap = m_dcMem.SelectObject(&m_bitmap);
  if (m_bSecondCopy) {
    m_bitmapSecond.LoadBitmap(nBitmapID);
    m_dcSecond.CreateCompatibleDC(nullptr);
    if (m_bitmapSecond.m_hObject) m_pOldSecond = m_dcSecond.SelectObject(&m_bitmapSecond);
  }
  if (m_bitmap.m_hObject) m_bitmap.GetBitmap(&m_image);
  // The longer side decides the direction, and a square image counts as horizontal. A 96 by 16
  // image with 16 by 16 frames holds 96 / 16 = 6; a remainder smaller than a frame is dropped.
  m_bVertical = m_image.bmWidth < m_image.bmHeight;
  if (m_nFrameWidth == 0) m_nFrameWidth = m_image.bmWidth;
  if (m_nFrameHeight == 0) m_nFrameHeight = m_image.bmHeight;
  // A missing image has no frames (and no division by a frame size of 0).
  if (m_bVertical) m_nFrameCount = m_nFrameHeight > 0 ? m_image.bmHeight / m_nFrameHeight : 0;
  else m_nFrameCount = m_nFrameWidth > 0 ? m_image.bmWidth / m_nFrameWidth : 0;
}

CSkinImageStrip::~CSkinImageStrip() {
  // GDI does not delete a bitmap that is still selected into a DC, so the old ones go back first.
  if (m_pOldBitmap) m_dcMem.SelectObject(m_pOldBitmap);
  if (m_pOldSecond) m_dcSecond.SelectObject(m_pOldSecond);
  m_dcMem.DeleteDC();
  m_dcSecond.DeleteDC();
  m_bitmap.DeleteObject();
  m_bitmapSecond.DeleteObject();
}

// With 16 by 16 frames, frame 2 is (32, 0, 48, 16) in a horizontal strip and (0, 32, 16, 48) in a
// vertical one. The index is not checked here; callers must do that.
CRect CSkinImageStrip::FrameInImage(int nFrame) const {
  if (m_bVertical) return CRect(0, nFrame * m_nFrameHeight, m_nFrameWidth, (nFrame + 1) * m_nFrameHeight);
  return CRect(nFrame * m_nFrameWidth, 0, (nFrame + 1) * m_nFrameWidth, m_nFrameHeight);
}

BOOL CSkinImageStrip::DrawFrame(CDC* pDC, int x, int y, int cx, int cy, int xSrc, int ySrc, BOOL bStretch,
                                BOOL bCenter) {
  CDC* pSrc = m_bSecondCopy ? &m_dcSecond : &m_dcMem;
  if (!pDC || !pSrc->GetSafeHdc()) return FALSE;
  const int imgW = m_image.bmWidth, imgH = m_image.bmHeight;
  if (cx == 0) cx = imgW;
  if (cy == 0) cy = imgH;
  // Centring replaces the caller's x and y and counts from 0: an image 40 wide in a cx of 100 gets
  // x = 30, and one wider than cx gets 0.
  if (bCenter) {
    x = cx >= imgW ? (cx - imgW) / 2 : 0;
    y = cy >= imgH ? (cy - imgH) / 2 : 0;
  }
  if (!bStretch) return pDC->BitBlt(x, y, cx, cy, pSrc, xSrc, ySrc, SRCCOPY);
  pDC->SetStretchBltMode(COLORONCOLOR);
  int w = cx, h = cy;
  if (x > 0) w = imgW;
  if (y > 0) h = imgH;
  return pDC->StretchBlt(x, y, w, h, pSrc, xSrc, ySrc, imgW, imgH, SRCCOPY);
}

BOOL CSkinImageStrip::DrawFrameAt(CDC* pDC, int nFrame, BOOL bRelative, const POINT* pPoint) {
  if (!pDC || nFrame < 0 || nFrame >= m_nFrameCount) return FALSE;
  CPoint pt = pPoint ? CPoint(*pPoint) : CPoint(m_nOffsetX, m_nOffsetY);
  CRect frame = FrameInImage(nFrame);
  // The frame lands where it sits in the whole image: frame 2 of 16 wide frames, placed at (5, 5),
  // is drawn at (37, 5).
  if (bRelative) pt.Offset(frame.left, frame.top);
  return pDC->BitBlt(pt.x, pt.y, m_nFrameWidth, m_nFrameHeight, &m_dcMem, frame.left, frame.top, SRCCOPY);
}

BOOL CSkinImageStrip::GetFrameRect(LPRECT lpRect, int nFrame, BOOL bNoOffset, const POINT* pPoint) const {
  if (!lpRect || nFrame < 0 || nFrame >= m_nFrameCount) return FALSE;
  CRect r = FrameInImage(nFrame);
  // With bNoOffset the result stays in image coordinates and pPoint is ignored.
  if (!bNoOffset) r.OffsetRect(pPoint ? pPoint->x : m_nOffsetX, pPoint ? pPoint->y : m_nOffsetY);
  *lpRect = r;
  return TRUE;
}

void CSkinImageStrip::GetImageRect(LPRECT lpRect, const POINT* pPoint) const {
  if (!lpRect) return;
  CRect r(0, 0, m_image.bmWidth, m_image.bmHeight);
  r.OffsetRect(pPoint ? pPoint->x : m_nOffsetX, pPoint ? pPoint->y : m_nOffsetY);
  *lpRect = r;
}

BOOL CSkinImageStrip::HitTest(POINT point, const POINT* pPlacement) const {
  CPoint at = pPlacement ? CPoint(*pPlacement) : CPoint(m_nOffsetX, m_nOffsetY);
  // Only one frame's area is tested, and PtInRect leaves out the right and bottom edges.
  return CRect(at, CSize(m_nFrameWidth, m_nFrameHeight)).PtInRect(point);
}

BOOL CSkinImageStrip::DrawFrameInRect(CDC* pDC, const CRect& rect, int xSrc, int ySrc, BOOL bStretch, BOOL bCenter) {
  return DrawFrame(pDC, rect.left, rect.top, rect.Width(), rect.Height(), xSrc, ySrc, bStretch, bCenter);
}

BOOL CSkinImageStrip::CopyFrameFrom(CSkinImageStrip* pOther, int nFrame) {
  if (!pOther || nFrame < 0 || nFrame >= m_nFrameCount || nFrame >= pOther->m_nFrameCount) return FALSE;
  CRect to = FrameInImage(nFrame), from = pOther->FrameInImage(nFrame);
  return m_dcMem.BitBlt(to.left, to.top, to.Width(), to.Height(), &pOther->m_dcMem, from.left, from.top, SRCCOPY);
}

BOOL CSkinImageStrip::RestoreCopy() {
  if (!m_bSecondCopy || !m_dcSecond.GetSafeHdc()) return FALSE;
  // The source is the first copy as it is now, including frames that CopyFrameFrom has
  // overwritten.
  return m_dcSecond.BitBlt(0, 0, m_image.bmWidth, m_image.bmHeight, &m_dcMem, 0, 0, SRCCOPY);
}
