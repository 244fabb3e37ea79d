// CBitmap: device-dependent and device-independent bitmaps, and bitmap resources.
#pragma once

#include "core/Geometry.h"
#include "gdi/GdiObject.h"

class CDC;

// The create and load methods make a new handle, pass it to Attach and return its result.
class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)

 public:
  CBitmap() = default;

  static CBitmap* PASCAL FromHandle(HBITMAP hBitmap);
  // The wrapper goes on holding the handle after this.
  operator HBITMAP() const { return (HBITMAP)m_hObject; }

  // From the bitmap resources of the current resource module.
  BOOL LoadBitmap(LPCTSTR lpszResourceName);
  BOOL LoadBitmap(UINT nIDResource);

  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
  BOOL CreateBitmapIndirect(LPBITMAP lpBitmap);
  BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
  BOOL CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight);

  int GetBitmap(BITMAP* pBitMap) const;
  // Copies whole rows only, each padded to 2 bytes, so the byte count returned can be below
  // dwCount.
  DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const;
  DWORD SetBitmapBits(DWORD dwCount, const void* lpBits);
  // Leaves the pixels alone and returns the previous dimension.
  CSize SetBitmapDimension(int nWidth, int nHeight);
  CSize GetBitmapDimension() const;
};
