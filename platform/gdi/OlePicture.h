// Pictures loaded from a stream (OleLoadPicture): GIF, BMP, JPEG and PNG data decoded once, kept
// as pixels and drawn into a DC with IPicture::Render. Sizes are in HIMETRIC (0.01 mm) at the
// screen's 96 pixels per inch, as the program converts them back.
#pragma once

#include "gdi/GdiTypes.h"
#include "gdi/OleStream.h"

typedef LONG OLE_XPOS_HIMETRIC;
typedef LONG OLE_YPOS_HIMETRIC;
typedef LONG OLE_XSIZE_HIMETRIC;
typedef LONG OLE_YSIZE_HIMETRIC;

// {7BF80980-BF32-101A-8BBB-00AA00300CAB}
inline constexpr IID IID_IPicture = {0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

// Data a picture is decoded from is at most this large, and a picture at most this many pixels
// on a side; larger ones fail to load instead of taking the memory.
inline constexpr LONG kMaxPictureDataBytes = 32 * 1024 * 1024;
inline constexpr int kMaxPictureSide = 8192;

class IPicture {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC* pWidth) = 0;
  virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC* pHeight) = 0;
  // Draws the source rectangle (HIMETRIC, y counted from the bottom: pass ySrc = height and a
  // negative cySrc for the upright picture) into x, y, cx, cy of the DC, stretched to fit;
  // transparent pixels leave the DC as it was.
  virtual HRESULT Render(HDC hdc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                         OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, LPCRECT pRcWBounds) = 0;

 protected:
  virtual ~IPicture() = default;
};
typedef IPicture* LPPICTURE;

// Reads lSize bytes of the stream (0: to its end) and decodes them; for a GIF its first image,
// cut to that image's own rectangle. E_NOINTERFACE for another interface than IID_IPicture,
// E_FAIL for data that does not decode or passes the bounds above.
HRESULT OleLoadPicture(LPSTREAM lpstream, LONG lSize, BOOL fRunmode, REFIID riid, void** lplpvObj);
