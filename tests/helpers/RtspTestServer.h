// An RTSP server of the tests' own (GStreamer's RTSP server library) on 127.0.0.1, for as long
// as the object lives: a moving test picture with a tone at rtsp://127.0.0.1:PORT/live. The
// child ends when its standard input closes (Stop, or the object going), or with the process.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "BuildPaths.h"

namespace qvtest {

class RtspTestServer {
 public:
  RtspTestServer() {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    m_pid = fork();
    if (m_pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      dup2(in[0], 0);
      dup2(out[1], 1);
      execl("/usr/bin/python3", "python3", QV_SOURCE_DIR "/tests/platform/rtsp-test-server.py", (char*)nullptr);
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    m_stdin = in[1];
    // The port, or nothing within a minute (the server starts slowly on a busy machine).
    std::string line;
    pollfd p = {out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 60000) > 0) {
      char buf[64];
      ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, (size_t)n);
    }
    close(out[0]);
    m_port = std::atoi(line.c_str());
  }
  ~RtspTestServer() { Stop(); }
  RtspTestServer(const RtspTestServer&) = delete;
  RtspTestServer& operator=(const RtspTestServer&) = delete;

  int Port() const { return m_port; }
  std::string Url() const { return "rtsp://127.0.0.1:" + std::to_string(m_port) + "/live"; }
  // Ends the server (its streams with it) and waits for it.
  void Stop() {
    if (m_stdin >= 0) close(m_stdin);
    m_stdin = -1;
    if (m_pid <= 0) return;
    for (int i = 0; i < 100; ++i) {
      if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = -1;
        return;
      }
      usleep(50 * 1000);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
  int m_stdin = -1;
  int m_port = 0;
};

}  // namespace qvtest
