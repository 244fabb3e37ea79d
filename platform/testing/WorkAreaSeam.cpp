/*
 * Sets the reported values on construction and withdraws them with nulls on destruction.
 */
#include "testing/WorkAreaSeam.h"

namespace qvtest {

ScopedWorkArea::ScopedWorkArea(SIZE screen, RECT workArea) { AfxSetReportedWorkArea(&screen, &workArea); }

ScopedWorkArea::~ScopedWorkArea() { AfxSetReportedWorkArea(nullptr, nullptr); }

}  // namespace qvtest
