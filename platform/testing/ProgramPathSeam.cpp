/*
 * Passes the path on construction and null on destruction, so lives should not nest.
 */
#include "testing/ProgramPathSeam.h"

#include "system/Resources.h"

namespace qvtest {

ScopedProgramPath::ScopedProgramPath(const std::string& path) { AfxSetProgramModulePath(path.c_str()); }

ScopedProgramPath::~ScopedProgramPath() { AfxSetProgramModulePath(nullptr); }

}  // namespace qvtest
