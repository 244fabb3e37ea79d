// Bitmap resources by id and the header of stored bitmap data.
#pragma once

#include <cstddef>
#include <vector>

#include "gdi/GdiTypes.h"

namespace qvgdi {

// Bitmap data by id: first the layer's own table filled by RegisterBitmapResource, then the
// RT_BITMAP resources of the module (the current resource module when NULL). The data is a .bmp
// file image or a packed DIB (header, colours, bits).
void RegisterBitmapResource(UINT id, std::vector<BYTE> data);
void UnregisterBitmapResource(UINT id);
BOOL FindBitmapResource(HINSTANCE hInst, UINT id, const BYTE** ppData, DWORD* pcbData);

// Packed DIB or .bmp bytes to a bitmap, keeping the stored depth and colour table when asDibSection.
HBITMAP BitmapFromBmpData(const BYTE* data, size_t size, BOOL asDibSection);
// Reads the info header (with its real size field) and up to 256 colour-table entries of bmp data.
BOOL ReadBmpHeader(const BYTE* data, size_t size, BITMAPINFOHEADER* pHeader, std::vector<RGBQUAD>* pColors);

}  // namespace qvgdi
