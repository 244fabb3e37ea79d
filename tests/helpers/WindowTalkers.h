// Connections of this user that crowd a published window, as a careless or hostile program of the
// same user might: each group runs on a thread of its own, connects again at once whenever the
// window lets one of its connections go, and ends with the object.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ui/RemoteWindow.h"

namespace qvtest {

// A message frame as a sender writes it, or only its first length bytes.
std::vector<BYTE> MessageFrame(UINT message, uint64_t id = 1, uint64_t wParam = 0, int64_t lParam = 0,
                               size_t length = CRemoteWindowFrame::nSize);

class WindowTalkers {
 public:
  enum Kind {
    kSilent,     // connects and says nothing
    kTalker,     // sends a harmless message, reads its answer, and sends again periodMs later
    kHalfFrame,  // sends the first half of a frame on each connection, every periodMs
  };
  // A private message no window of the program handles.
  static constexpr unsigned kHarmlessMessage = 0x8000 + 0x3F00;
  struct Group {
    Kind kind;
    int count;
    int periodMs;
  };

  // address: CRemoteWindow::AddressOf the window's title; message: what a talker sends.
  WindowTalkers(std::string address, Kind kind, int count, int periodMs = 2000, unsigned message = kHarmlessMessage);
  // Each group at once.
  static std::vector<std::unique_ptr<WindowTalkers>> Crowd(const std::string& address, const std::vector<Group>& groups,
                                                           unsigned message = kHarmlessMessage);
  // TRUE once they are at it: each talker was answered, the silent ones are connected (as many as
  // a window holds, 32, at least), the half frames are always at it.
  bool Settled() const;
  static bool Settled(const std::vector<std::unique_ptr<WindowTalkers>>& crowd);
  ~WindowTalkers();
  WindowTalkers(const WindowTalkers&) = delete;
  WindowTalkers& operator=(const WindowTalkers&) = delete;

  // Connections open now; answers the talkers read; connections the window let go.
  int Connected() const { return m_connected; }
  int Answered() const { return m_answered; }
  int LetGo() const { return m_letGo; }

 private:
  void Run();

  const std::string m_address;
  const Kind m_kind;
  const int m_count;
  const int m_periodMs;
  const unsigned m_message;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_connected{0};
  std::atomic<int> m_answered{0};
  std::atomic<int> m_letGo{0};
  std::thread m_thread;
};

}  // namespace qvtest
