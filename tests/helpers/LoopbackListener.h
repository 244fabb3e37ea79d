// Listeners on 127.0.0.1, for tests that show nothing goes out.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qvtest {

// A socket on 127.0.0.1 that counts what reaches it: datagrams, or connections for a stream.
class LoopbackListener {
 public:
  explicit LoopbackListener(int type) : m_type(type) {
    m_fd = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_fd < 0 || bind(m_fd, (sockaddr*)&address, size) != 0 || (type == SOCK_STREAM && listen(m_fd, 8) != 0) ||
        getsockname(m_fd, (sockaddr*)&address, &size) != 0)
      return;
    m_port = ntohs(address.sin_port);
  }
  ~LoopbackListener() {
    if (m_fd >= 0) close(m_fd);
  }
  int Port() const { return m_port; }
  // What has reached it so far.
  int Arrived() {
    for (;;) {
      if (m_type == SOCK_DGRAM) {
        char datagram[2048];
        if (recv(m_fd, datagram, sizeof datagram, 0) < 0) break;
      } else {
        int connection = accept(m_fd, nullptr, nullptr);
        if (connection < 0) break;
        close(connection);
      }
      ++m_count;
    }
    return m_count;
  }

 private:
  int m_type;
  int m_fd = -1;
  int m_port = 0;
  int m_count = 0;
};

}  // namespace qvtest
