// The flat drawing functions on handles, as the program calls them.
#pragma once

#include "gdi/GdiTypes.h"

// Device contexts.
HDC CreateCompatibleDC(HDC hdc);
HDC CreateDCA(LPCSTR pwszDriver, LPCSTR pwszDevice, LPCSTR pszPort, const void* pdm);
// The names without the A suffix are inline functions, not macros as in the Windows headers, so
// class members such as CFont::CreateFontIndirect keep their own names.
inline HDC CreateDC(LPCSTR d, LPCSTR v, LPCSTR p, const void* m) { return CreateDCA(d, v, p, m); }
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
// A positive nSavedDC is a level returned by SaveDC, a negative one counts back from the latest.
// After three saves, 2 and -2 both return to the second and discard the second and third.
BOOL RestoreDC(HDC hdc, int nSavedDC);
int GetDeviceCaps(HDC hdc, int index);
// Returns the object that was selected before. Keep it and select it back before deleting your
// own, since an object should not be deleted while a DC holds it.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
UINT RealizePalette(HDC hdc);
// The colour and mode setters return the previous value, which lets a caller put it back
// afterwards.
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
// Here the result is only success or failure; the old origin comes back through lppt, which may be
// null.
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt);
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt);
// Converts c points in place. Without scaling, LPtoDP subtracts the window origin and adds the
// viewport origin, and DPtoLP does the reverse: with origins 10 and 50, logical x 30 is device x
// 70.
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c);
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c);
// The DC takes a copy, so the caller still owns hrgn and must delete it. A null region removes the
// clipping.
int SelectClipRgn(HDC hdc, HRGN hrgn);
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode);
// hrgn must already exist and is overwritten. The result is 1 when a clip region is set, 0 when
// there is none and -1 on failure.
int GetClipRgn(HDC hdc, HRGN hrgn);
int GetClipBox(HDC hdc, LPRECT lprect);
// Can only narrow the clip; to widen it again, bracket the drawing with SaveDC and RestoreDC.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
BOOL GdiFlush();

// Objects.
BOOL DeleteObject(HGDIOBJ ho);
// c is the size of the buffer in bytes. With a null pv the call only reports the size needed.
int GetObjectA(HANDLE h, int c, LPVOID pv);
inline int GetObject(HANDLE h, int c, LPVOID pv) { return GetObjectA(h, c, pv); }
DWORD GetObjectType(HGDIOBJ h);
// Stock objects are shared and need no DeleteObject. FontOf relies on SYSTEM_FONT from here.
HGDIOBJ GetStockObject(int i);
HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* plpen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int iHatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP hbm);
HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush);
HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName);
inline HFONT CreateFont(int h, int w, int e, int o, int wt, DWORD i, DWORD u, DWORD s, DWORD cs, DWORD op, DWORD cp,
                        DWORD q, DWORD pf, LPCSTR face) {
  return CreateFontA(h, w, e, o, wt, i, u, s, cs, op, cp, q, pf, face);
}
// The description is copied, so it may be a local variable, as it is in CreateFontA. A null
// pointer gives a null handle.
HFONT CreateFontIndirectA(const LOGFONTA* lplf);
inline HFONT CreateFontIndirect(const LOGFONTA* lplf) { return CreateFontIndirectA(lplf); }

// Bitmaps. Compatible bitmaps are 32 bits a pixel, top-down. DIB sections keep the layout of their
// BITMAPINFO: rows padded to 4 bytes, bottom-up when biHeight > 0, 32-bit pixels as B, G, R, unused.
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
HBITMAP CreateBitmapIndirect(const BITMAP* pbm);
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// ppvBits receives the address of the pixels, which belong to the bitmap and go away with it. A
// 24-bit row of 10 pixels takes 30 bytes, padded to 32.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                         DWORD offset);
// start and cLines count scan lines, not bytes. With null lpvBits only the header is filled in.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi, UINT usage);
int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits, const BITMAPINFO* lpbmi,
              UINT ColorUse);
int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop);
LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits);
LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* pvBits);
// Bitmap resources by id (MAKEINTRESOURCE) from the module's resources, or a .bmp file with
// LR_LOADFROMFILE. Without LR_CREATEDIBSECTION the picture becomes a compatible bitmap.
HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);
inline HANDLE LoadImage(HINSTANCE h, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  return LoadImageA(h, name, type, cx, cy, fuLoad);
}
HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
inline HBITMAP LoadBitmap(HINSTANCE h, LPCSTR name) { return LoadBitmapA(h, name); }

// Palettes: kept and answered, never change a pixel.
HPALETTE CreatePalette(const LOGPALETTE* plpal);
HPALETTE CreateHalftonePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY* pPalEntries);

// Regions.
HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
// The right and bottom edges lie outside: a rectangle from 0 to 10 covers pixels 0 to 9.
HRGN CreateRectRgnIndirect(const RECT* lprect);
HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2);
HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h);
HRGN CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode);
// nCount is the size in bytes of the block; any number of rectangles.
HRGN ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData);
// hrgnDst must be an existing region; its old contents are replaced, and it may also be one of the
// sources. RGN_COPY uses hrgnSrc1 alone.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
int GetRgnBox(HRGN hrgn, LPRECT lprc);
BOOL PtInRegion(HRGN hrgn, int x, int y);
BOOL RectInRegion(HRGN hrgn, const RECT* lprect);
int OffsetRgn(HRGN hrgn, int x, int y);
BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2);
BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);
// Call with a null buffer first to get the size: a 32-byte header plus 16 bytes a rectangle, so 80
// for three.
DWORD GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData);
// Polygon fill modes. For a five-pointed star drawn in one stroke, ALTERNATE leaves the centre
// empty and WINDING fills it.
#define ALTERNATE 1
#define WINDING 2

// Drawing.
int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
BOOL InvertRect(HDC hDC, const RECT* lprc);
// Drawn by XOR, so a second call with the same rectangle erases it.
BOOL DrawFocusRect(HDC hDC, const RECT* lprc);
// qrc is not const because BF_ADJUST shrinks it to the area inside the edge.
BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL Polygon(HDC hdc, const POINT* apt, int cpt);
// Unlike Polygon, does not join the last point to the first, and leaves the current position
// alone.
BOOL Polyline(HDC hdc, const POINT* apt, int cpt);
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
// Starts at the current position and moves it to the end point, which is itself not drawn: from 0
// to 5 a thin pen sets pixels 0 to 4.
BOOL LineTo(HDC hdc, int x, int y);
BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h);
BOOL PaintRgn(HDC hdc, HRGN hrgn);
BOOL InvertRgn(HDC hdc, HRGN hrgn);
COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
// Widths or heights of opposite sign in source and destination mirror the picture.
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                int wSrc, int hSrc, DWORD rop);
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
BOOL TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                    int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, UINT crTransparent);
// With AC_SRC_ALPHA the source colours must already be multiplied by their alpha: half-transparent
// white is 128 in all four channels.
BOOL AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc, int xoriginSrc,
                int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn);

// Text.
int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
// A count of -1 means the text is null-terminated. DT_CALCRECT writes the needed size into r and
// draws nothing.
inline int DrawText(HDC hdc, LPCSTR s, int c, LPRECT r, UINT f) { return DrawTextA(hdc, s, c, r, f); }
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
inline BOOL TextOut(HDC hdc, int x, int y, LPCSTR s, int c) { return TextOutA(hdc, x, y, s, c); }
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
// lpDx, when given, holds the distance from each character to the next in place of the font's own
// advances.
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c,
                 const INT* lpDx);
inline BOOL ExtTextOut(HDC hdc, int x, int y, UINT o, const RECT* r, LPCSTR s, UINT c, const INT* dx) {
  return ExtTextOutA(hdc, x, y, o, r, s, c, dx);
}
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
inline BOOL GetTextExtentPoint32(HDC hdc, LPCSTR s, int c, LPSIZE sz) { return GetTextExtentPoint32A(hdc, s, c, sz); }
BOOL GetTextExtentPointA(HDC hdc, LPCSTR lpString, int c, LPSIZE lpsz);
inline BOOL GetTextExtentPoint(HDC hdc, LPCSTR s, int c, LPSIZE sz) { return GetTextExtentPointA(hdc, s, c, sz); }
BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRIC lptm);
inline BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) { return GetTextMetricsA(hdc, tm); }
// c is the size of the buffer, including room for the terminator.
int GetTextFaceA(HDC hdc, int c, LPSTR lpName);
inline int GetTextFace(HDC hdc, int c, LPSTR name) { return GetTextFaceA(hdc, c, name); }

// System colours (a fixed light scheme) and their stock brushes.
DWORD GetSysColor(int nIndex);
HBRUSH GetSysColorBrush(int nIndex);
