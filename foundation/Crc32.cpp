#include "foundation/Crc32.h"

namespace {
constexpr DWORD kPolynomial = 0x04C11DB7u;
}

// The table starts zeroed, so that a checksum asked for before BuildTable is still defined.
CCrc32::CCrc32() : m_table{} {}

CCrc32::~CCrc32() = default;

void CCrc32::BuildTable() {
  for (DWORD i = 0; i < 256; ++i) {
    DWORD entry = Reflect(i, 8) << 24;
    for (int round = 0; round < 8; ++round) entry = (entry << 1) ^ ((entry & 0x80000000u) ? kPolynomial : 0);
    m_table[i] = Reflect(entry, 32);
  }
}

DWORD CCrc32::Reflect(DWORD dwValue, int nBits) {
  if (nBits <= 0) return 0;
  if (nBits > 32) nBits = 32;
  DWORD result = 0;
  for (int bit = 0; bit < nBits; ++bit)
    if (dwValue & (1u << bit)) result |= 1u << (nBits - 1 - bit);
  return result;
}

DWORD CCrc32::Checksum(const CString& strText) {
  // Entry 1 of a built table is never 0.
  if (m_table[1] == 0) BuildTable();
  DWORD crc = 0xFFFFFFFFu;
  const unsigned char* p = (const unsigned char*)strText.GetString();
  for (int i = 0; i < strText.GetLength(); ++i) crc = m_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
