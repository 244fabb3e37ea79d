/*
 * Builds .bmp files as byte vectors: MakeBmp lays out the headers, the palette and the stored rows
 * in one zeroed buffer, and MakeBmp24 turns a top-down picture into such rows and hands them on.
 */
#include "helpers/Bitmaps.h"

#include <cstdlib>
#include <cstring>

namespace qvtest {

std::vector<BYTE> MakeBmp(int w, int h, int bpp, const std::vector<RGBQUAD>& palette,
                          const std::vector<std::vector<BYTE>>& rowsAsStored, DWORD headerSize) {
  // Stored rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, so (72 + 31) /
  // 32 = 3 units, 12 bytes.
  int stride = ((w * bpp + 31) / 32) * 4;
  int colors = bpp <= 8 ? (int)palette.size() : 0;
  // A core-header palette holds three bytes a colour, without the reserved byte of RGBQUAD.
  int entry = headerSize == 12 ? 3 : 4;
  DWORD off = 14 + headerSize + colors * entry;
  std::vector<BYTE> out(off + (size_t)stride * std::abs(h), 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
  out[0] = 'B', out[1] = 'M';
  put32(2, (uint32_t)out.size());
  put32(10, off);
  put32(14, headerSize);
  if (headerSize == 12) {
    put16(18, (uint16_t)w), put16(20, (uint16_t)h), put16(22, 1), put16(24, (uint16_t)bpp);
  } else {
    put32(18, (uint32_t)w), put32(22, (uint32_t)h), put16(26, 1), put16(28, (uint16_t)bpp);
    put32(46, (uint32_t)colors);
  }
  for (int i = 0; i < colors; ++i) std::memcpy(&out[14 + headerSize + i * entry], &palette[i], entry);
  for (size_t y = 0; y < rowsAsStored.size(); ++y)
    std::memcpy(&out[off + y * stride], rowsAsStored[y].data(), rowsAsStored[y].size());
  return out;
}

std::vector<BYTE> MakeBmp24(int w, int h, const std::vector<COLORREF>& pixelsTopDown) {
  std::vector<std::vector<BYTE>> rows;
  // The bottom row goes first, as a positive height means. Rows are left unpadded because
  // MakeBmp's buffer already holds zeros there.
  for (int y = h - 1; y >= 0; --y) {
    std::vector<BYTE> row;
    for (int x = 0; x < w; ++x) {
      COLORREF c = pixelsTopDown[(size_t)y * w + x];
      row.push_back(GetBValue(c));
      row.push_back(GetGValue(c));
      row.push_back(GetRValue(c));
    }
    rows.push_back(row);
  }
  return MakeBmp(w, h, 24, {}, rows);
}

}  // namespace qvtest
