/*
 * Hands each test switch straight to the media layer, which holds the state; none is kept here.
 */
#include "testing/MediaTesting.h"

#include "media/MpvEngine.h"
#include "media/WmpControl.h"

namespace qvtest {

void SetMediaSubObjectFaults(unsigned missingMask, unsigned refusedMask) {
  qvmedia::SetSubObjectFaults(missingMask, refusedMask);
}

void SetMediaEngineMissing(bool missing) { qvmedia::MpvEngine::SetMissingForTests(missing); }

}  // namespace qvtest
