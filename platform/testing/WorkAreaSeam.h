// Makes the layer report a desktop with this screen size and work area (a panel on one of its
// edges) for the life of the object.
#pragma once

#include "ui/SystemMetrics.h"

namespace qvtest {

class ScopedWorkArea {
 public:
  ScopedWorkArea(SIZE screen, RECT workArea);
  ~ScopedWorkArea();
  ScopedWorkArea(const ScopedWorkArea&) = delete;
  ScopedWorkArea& operator=(const ScopedWorkArea&) = delete;
};

}  // namespace qvtest
