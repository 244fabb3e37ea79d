/*
 * Sets the reported version on construction and passes null on destruction, not the earlier
 * version, so lives should not nest.
 */
#include "testing/OsVersionSeam.h"

namespace qvtest {

ScopedOsVersion::ScopedOsVersion(DWORD platformId, DWORD major, DWORD minor, bool fail) {
  AFX_OS_VERSION v = {platformId, major, minor, 1000, fail ? TRUE : FALSE};
  AfxSetReportedOsVersion(&v);
}

ScopedOsVersion::~ScopedOsVersion() { AfxSetReportedOsVersion(nullptr); }

}  // namespace qvtest
