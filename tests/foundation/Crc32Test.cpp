/*
 * Checks the table-driven checksum against published values and against a slow version written
 * here, which shares no table with it and so cannot repeat an error in one. Reflect, the bit
 * reversal, is tested on its own.
 */
#include "foundation/Crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A bit-at-a-time CRC-32, independent of the table.
DWORD BitwiseCrc32(const std::string& bytes) {
  // Starting with all ones and inverting at the end gives 0 for empty input, as the first known
  // vector expects.
  DWORD crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    // The lowest bit goes first, so the register shifts right and uses the reversed polynomial.
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
  }
  return ~crc;
}

TEST(CCrc32Test, KnownVectors) {
  struct Case {
    std::string text;
    DWORD crc;
  } cases[] = {
      {"", 0},
      {"123456789", 0xCBF43926u},
      {"a", 0xE8B7BE43u},
      {"abc", 0x352441C2u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {"\xFF", 0xFF000000u},
      {"\xC3\xA9t\xC3\xA9", 0x44D16CD4u},
      {std::string("a\0b", 3), BitwiseCrc32(std::string("a\0b", 3))},  // every byte counts, NUL too
  };
  CCrc32 crc;
  crc.BuildTable();
  for (const Case& c : cases) {
    EXPECT_EQ(crc.Checksum(CString(c.text)), c.crc) << c.text;
  }
}

TEST(CCrc32Test, EveryByteMatchesTheBitwiseChecksumAndTheTableFillsItselfWhenForgotten) {
  // BuildTable is never called on the second object; its first Checksum has to fill the table.
  CCrc32 built, forgotten;
  built.BuildTable();
  std::string all;
  for (int b = 0; b < 256; ++b) {
    std::string one(1, (char)b);
    all += one;
    ASSERT_EQ(built.Checksum(CString(one)), BitwiseCrc32(one)) << b;
  }
  EXPECT_EQ(forgotten.Checksum(CString(all)), BitwiseCrc32(all));
}

TEST(CCrc32Test, ReflectReversesTheLowBits) {
  struct Case {
    DWORD value;
    int bits;
    DWORD reflected;
  } cases[] = {
      {1, 1, 1},          {1, 8, 0x80},       {0xF0, 8, 0x0F},          {0x1FF, 8, 0xFF},  // high bits dropped
      {0b110, 3, 0b011},  {1, 32, 0x80000000u}, {0x12345678u, 32, 0x1E6A2C48u}, {1, 40, 0x80000000u},
      {0xFFFFFFFFu, 0, 0}, {0xFFFFFFFFu, -3, 0},
  };
  // Only the lowest bits take part: 0b110 over 3 bits becomes 0b011. A count above 32 acts as 32,
  // and zero or less gives 0.
  for (const Case& c : cases) EXPECT_EQ(CCrc32::Reflect(c.value, c.bits), c.reflected) << c.value << "/" << c.bits;
}

}  // namespace
