#include "testing/TestSupport.h"

namespace qvtest {

void ResetPlatformState() {}

}  // namespace qvtest
