#include "testing/MediaTesting.h"

#include "media/WmpControl.h"

namespace qvtest {

void SetMediaSubObjectFaults(unsigned missingMask, unsigned refusedMask) {
  qvmedia::SetSubObjectFaults(missingMask, refusedMask);
}

}  // namespace qvtest
