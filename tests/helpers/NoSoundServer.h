// Points the sound clients of this process at a sound server that is not there, for as long as it
// lives, so that a desktop's own server does not count as a sound device.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace qvtest {

class NoSoundServer {
 public:
  NoSoundServer() {
    if (const char* value = std::getenv("PULSE_SERVER")) m_previous = value;
    setenv("PULSE_SERVER", "unix:/nonexistent/quovantero-test-pulse", 1);
  }
  ~NoSoundServer() {
    if (m_previous)
      setenv("PULSE_SERVER", m_previous->c_str(), 1);
    else
      unsetenv("PULSE_SERVER");
  }
  NoSoundServer(const NoSoundServer&) = delete;
  NoSoundServer& operator=(const NoSoundServer&) = delete;

 private:
  std::optional<std::string> m_previous;
};

}  // namespace qvtest
