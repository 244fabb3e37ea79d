// Makes the layer report another version of Windows for the life of the object.
#pragma once

#include "system/OsVersion.h"

namespace qvtest {

class ScopedOsVersion {
 public:
  ScopedOsVersion(DWORD platformId, DWORD major, DWORD minor, bool fail = false);
  ~ScopedOsVersion();
  ScopedOsVersion(const ScopedOsVersion&) = delete;
  ScopedOsVersion& operator=(const ScopedOsVersion&) = delete;
};

}  // namespace qvtest
