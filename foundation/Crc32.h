// CCrc32: the standard CRC-32 (reflected polynomial 0x04C11DB7, as zlib and Ethernet use).
#pragma once

#include "core/String.h"

class CCrc32 {
 public:
  CCrc32();
  virtual ~CCrc32();

  // Fills the lookup table; Checksum fills it itself when this has not run yet.
  void BuildTable();
  // The lowest nBits bits of dwValue in reverse order (bit 0 becomes bit nBits - 1); 0 for a
  // count of 0 or less; counts above 32 count as 32.
  static DWORD Reflect(DWORD dwValue, int nBits);
  // The CRC-32 of the string's bytes, without its terminator.
  DWORD Checksum(const CString& strText);

 private:
  DWORD m_table[256];
};
