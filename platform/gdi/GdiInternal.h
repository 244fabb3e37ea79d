// The drawing layer as the window layer sees it: DCs over Qt painters and images, and the Qt value
// behind a handle. Layer-internal: the program never includes this header.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <QSize>

#include <atomic>
#include <cstddef>
#include <vector>

#include "gdi/GdiTypes.h"

class QPainter;

namespace qvgdi {

// Colours: COLORREF is 0x00BBGGRR, QRgb is 0xAARRGGBB.
QColor ToQColor(COLORREF cr);
COLORREF ToColorRef(const QColor& c);

// A DC that paints through a painter the caller keeps alive until DeleteDC (e.g. in a paint event).
// The size is the device's, for GetClipBox and GetDeviceCaps. The painter's state is restored after
// every operation.
HDC CreatePainterDC(QPainter* painter, QSize deviceSize);
// A DC that draws into an image the caller keeps alive (Format_RGB32 or Format_ARGB32*).
HDC CreateImageDC(QImage* image);
// A DC without a surface: attributes, fonts and text measuring only (a window's DC outside painting).
HDC CreateInfoDC();
// The screen's DC, owned by the layer (never delete it).
HDC ScreenDC();

// Regions.
QRegion RegionOf(HRGN hrgn);          // empty for an unknown handle
HRGN CreateRegionFrom(const QRegion& region);
BOOL SetRegion(HRGN hrgn, const QRegion& region);

// Bitmaps: a top-down copy of the picture, and a new 32-bit bitmap from an image.
QImage ImageOf(HBITMAP hbm);
HBITMAP CreateBitmapFrom(const QImage& image);

// The format of a stored picture by its first bytes ("gif", "png", "bmp", "jpeg", "ico" for icons
// and cursors), for the image reader; empty when they name none of these. A reader given no
// format loads every image plug-in to ask each whether it can read the bytes.
const char* PictureFormatOf(const void* data, size_t size);

// Fonts: the Qt font a logical font maps to.
QFont FontOf(HFONT hfont);
QFont FontFromLogFont(const LOGFONTA& lf);
// The installed face a face name maps to.
QString MapFaceName(const char* faceName);

// Brushes and pens.
BOOL BrushColor(HBRUSH hbr, COLORREF* pColor);  // FALSE for a null or pattern brush
BOOL IsValidObject(HGDIOBJ h);

// For tests: while set, the longest text (in bytes) handed to a DC's text calls (measured or
// drawn) is kept in *pLongest. nullptr stops it.
void WatchTextLengths(std::atomic<size_t>* pLongest);

}  // namespace qvgdi
