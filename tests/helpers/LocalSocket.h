// Local sockets at the names the layer gives out: a name beginning with "/" is a path, any other
// one a name in the abstract namespace.
#pragma once

#include <string>

namespace qvtest {

// A connected SOCK_SEQPACKET socket, or -1.
int ConnectLocal(const std::string& name, bool nonBlocking = false);
// A SOCK_SEQPACKET socket bound to the name and listening, or -1 (errno tells why).
int ListenLocal(const std::string& name, int backlog);

}  // namespace qvtest
