/*
 * Keeps a fixed number of local socket connections going against one window address from a
 * background thread, and counts what becomes of them. The constructor starts that thread, which
 * opens idle slots, sends whole or half frames according to the kind, polls for answers and
 * hang-ups, and reopens slots that were closed. The slots belong to the thread alone; others see
 * only the atomic counters, from which Settled judges progress. The destructor raises the stop
 * flag and joins, so the thread never outlives the object.
 */
#include "helpers/WindowTalkers.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "helpers/LocalSocket.h"

namespace qvtest {

namespace {

using Clock = std::chrono::steady_clock;

struct Talk {
  int fd = -1;
  Clock::time_point next;  // when it connects or speaks again
  // Raised before each send, so a late answer to an earlier message does not match.
  uint64_t nRequestId = 0;
  bool bWaiting = false;  // for the answer to its message
};

// True only if the whole frame went out at once. MSG_DONTWAIT makes a full buffer a failure
// instead of a stall for all slots, and MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
bool SendFrame(int fd, uint64_t id, unsigned message, size_t length) {
  const std::vector<BYTE> frame = MessageFrame(message, id, 0, 0, length);
  return send(fd, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL) == (ssize_t)frame.size();
}

}  // namespace

std::vector<BYTE> MessageFrame(UINT message, uint64_t id, uint64_t wParam, int64_t lParam, size_t length) {
  CRemoteWindowFrame f;
  f.nKind = CRemoteWindowFrame::kindMessage;
  f.nRequestId = id;
  f.nMessage = message;
  f.wParam = wParam;
  f.lParam = lParam;
  BYTE out[CRemoteWindowFrame::nSize];
  f.Encode(out);
  return std::vector<BYTE>(out, out + std::min(length, sizeof out));
}

WindowTalkers::WindowTalkers(std::string address, Kind kind, int count, int periodMs, unsigned message)
    : m_address(std::move(address)), m_kind(kind), m_count(count), m_periodMs(periodMs), m_message(message) {
  m_thread = std::thread([this] { Run(); });
}

std::vector<std::unique_ptr<WindowTalkers>> WindowTalkers::Crowd(const std::string& address,
                                                                 const std::vector<Group>& groups, unsigned message) {
  std::vector<std::unique_ptr<WindowTalkers>> crowd;
  for (const Group& g : groups) crowd.push_back(std::make_unique<WindowTalkers>(address, g.kind, g.count, g.periodMs, message));
  return crowd;
}

bool WindowTalkers::Settled() const {
  switch (m_kind) {
    case kTalker: return m_answered >= m_count;
    case kSilent: return m_connected >= std::min(m_count, 32);
    default: return true;
  }
}

bool WindowTalkers::Settled(const std::vector<std::unique_ptr<WindowTalkers>>& crowd) {
  return std::all_of(crowd.begin(), crowd.end(), [](const auto& t) { return t->Settled(); });
}

WindowTalkers::~WindowTalkers() {
  m_stop = true;
  m_thread.join();
}

void WindowTalkers::Run() {
  std::vector<Talk> talks((size_t)m_count);
  const auto period = std::chrono::milliseconds(m_periodMs);
  auto close = [&](Talk& t, Clock::time_point now, bool letGo) {
    ::close(t.fd);
    t.fd = -1;
    t.bWaiting = false;
    --m_connected;
    // The thread's own closing at the end passes false, so it does not count as the window's
    // doing.
    if (letGo) ++m_letGo;
    // Back in the window's queue at once; one that only sends half frames comes at its pace.
    t.next = m_kind == kHalfFrame ? now + period : now;
  };
  while (!m_stop) {
    auto now = Clock::now();
    for (Talk& t : talks) {
      if (t.fd < 0 && now >= t.next) {
        t.fd = ConnectLocal(m_address, true);
        if (t.fd < 0) {
          t.next = now + std::chrono::milliseconds(10);
          continue;
        }
        ++m_connected;
        t.next = now;
        if (m_kind == kHalfFrame) SendFrame(t.fd, 1, m_message, CRemoteWindowFrame::nSize / 2);
      }
      if (t.fd >= 0 && m_kind == kTalker && !t.bWaiting && now >= t.next) {
        t.bWaiting = SendFrame(t.fd, ++t.nRequestId, m_message, CRemoteWindowFrame::nSize);
        if (!t.bWaiting) t.next = now + std::chrono::milliseconds(10);
      }
    }
    std::vector<pollfd> fds;
    // Maps each poll entry back to its slot; the pointers hold because talks is never resized.
    std::vector<Talk*> of;
    for (Talk& t : talks) {
      if (t.fd < 0) continue;
      fds.push_back({t.fd, POLLIN | POLLRDHUP, 0});
      of.push_back(&t);
    }
    // The 10 ms limit bounds how late a due send or the stop flag is noticed.
    if (poll(fds.data(), fds.size(), 10) <= 0) continue;
    now = Clock::now();
    for (size_t i = 0; i < fds.size(); ++i) {
      Talk& t = *of[i];
      if (!fds[i].revents) continue;
      // One byte more than a frame, so that a longer read cannot pass for exactly one frame.
      BYTE buf[CRemoteWindowFrame::nSize + 1];
      // A hang-up with nothing to read gives 0 and so ends in the close below.
      const ssize_t n = (fds[i].revents & POLLIN) ? recv(t.fd, buf, sizeof buf, MSG_DONTWAIT) : 0;
      CRemoteWindowFrame f;
      if (n == (ssize_t)CRemoteWindowFrame::nSize && f.Decode(buf, (size_t)n)) {
        if (f.nKind == CRemoteWindowFrame::kindAnswer && f.nRequestId == t.nRequestId && t.bWaiting) {
          ++m_answered;
          t.bWaiting = false;
          t.next = now + period;
        }
        continue;
      }
      if (n < 0) continue;
      close(t, now, true);
    }
  }
  for (Talk& t : talks)
    if (t.fd >= 0) close(t, Clock::now(), false);
}

}  // namespace qvtest
