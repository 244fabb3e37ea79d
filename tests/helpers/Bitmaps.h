// Bitmap fixtures: .bmp file images built in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/GdiTypes.h"

namespace qvtest {

// A .bmp file of w x h pixels with the given bit depth, palette (for 8 bits or less) and rows in
// stored order (bottom row first when h > 0). headerSize 12 writes the old core header.
std::vector<BYTE> MakeBmp(int w, int h, int bpp, const std::vector<RGBQUAD>& palette,
                          const std::vector<std::vector<BYTE>>& rowsAsStored, DWORD headerSize = 40);

// A 24-bit .bmp from a picture given top row first, one COLORREF a pixel.
std::vector<BYTE> MakeBmp24(int w, int h, const std::vector<COLORREF>& pixelsTopDown);

}  // namespace qvtest
