// Makes the layer report the machine as offline (or connected) for the life of the object, whatever its network
// interfaces say.
#pragma once

#include "inet/WinInet.h"

namespace qvtest {

class ScopedConnectedState {
 public:
  explicit ScopedConnectedState(bool connected);
  ~ScopedConnectedState();
  ScopedConnectedState(const ScopedConnectedState&) = delete;
  ScopedConnectedState& operator=(const ScopedConnectedState&) = delete;
};

}  // namespace qvtest
