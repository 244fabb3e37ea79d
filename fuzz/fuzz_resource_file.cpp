// Feeds the resource-file reader arbitrary bytes: it must refuse or accept them without reading
// outside them, and a file it accepts must stay accepted byte for byte.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "system/ResourceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input, so that a read past it is seen.
  std::vector<BYTE> bytes(data, data + size);
  BOOL valid = AfxIsValidResourceFile(bytes.empty() ? nullptr : bytes.data(), bytes.size());
  if (valid && size > 0 && AfxIsValidResourceFile(bytes.data(), size - 1)) {
    // A file cut by its last byte is never still whole: the form ends exactly at its end.
    __builtin_trap();
  }
  return 0;
}
