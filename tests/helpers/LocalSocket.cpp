/*
 * Turns a name into a Unix socket address and opens a SOCK_SEQPACKET socket on it, as a client or
 * as a listener. Both sides build the address with the same helper, so one name leads both to the
 * same socket. The caller owns the descriptor returned.
 */
#include "helpers/LocalSocket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace qvtest {

namespace {

bool AddressOf(const std::string& name, sockaddr_un& sa, socklen_t& len) {
  std::memset(&sa, 0, sizeof sa);
  sa.sun_family = AF_UNIX;
  const bool path = !name.empty() && name[0] == '/';
  // A path keeps its NUL; an abstract name begins with one.
  if (name.size() + 1 > sizeof sa.sun_path) return false;
  std::memcpy(sa.sun_path + (path ? 0 : 1), name.data(), name.size());
  // In the abstract namespace every byte within the length belongs to the name, so only the name
  // and its one NUL are counted: 4 past the offset for "abc".
  len = (socklen_t)(offsetof(sockaddr_un, sun_path) + name.size() + 1);
  return true;
}

}  // namespace

int ConnectLocal(const std::string& name, bool nonBlocking) {
  sockaddr_un sa;
  socklen_t len;
  if (!AddressOf(name, sa, len)) return -1;
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&sa), len) != 0) {
    const int err = errno;
    close(fd);
    errno = err;
    fd = -1;
  }
  return fd;
}

int ListenLocal(const std::string& name, int backlog) {
  sockaddr_un sa;
  socklen_t len;
  if (!AddressOf(name, sa, len)) return -1;
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd >= 0 && (bind(fd, reinterpret_cast<sockaddr*>(&sa), len) != 0 || listen(fd, backlog) != 0)) {
    const int err = errno;
    close(fd);
    errno = err;
    fd = -1;
  }
  return fd;
}

}  // namespace qvtest
