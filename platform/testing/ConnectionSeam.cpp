/*
 * Sets the connection flags the layer reports when the object is made, and withdraws them with
 * null when it goes.
 */
#include "testing/ConnectionSeam.h"

namespace qvtest {

ScopedConnectedState::ScopedConnectedState(bool connected) {
  const DWORD flags = connected ? INTERNET_CONNECTION_LAN | INTERNET_CONNECTION_CONFIGURED : 0;
  AfxSetReportedConnectedState(&flags);
}

ScopedConnectedState::~ScopedConnectedState() { AfxSetReportedConnectedState(nullptr); }

}  // namespace qvtest
