/*
 * Forwards the tests' platform reset to the data root's state.
 */
#include "system/DataRoot.h"
#include "testing/TestSupport.h"

namespace qvtest {

void ResetPlatformState() { AfxResetDataRootState(); }

}  // namespace qvtest
