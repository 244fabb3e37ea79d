// The window system's own window behind a window of the layer, for tests that check a window is
// never made again while it is on the screen (which its user sees as the window vanishing).
#pragma once

#include <vector>

class CWnd;

namespace qvtest {

// The native window id of the window's top level as it is now; 0 when it has none yet.
unsigned long long NativeWindowId(const CWnd& wnd);

}  // namespace qvtest

namespace qvtest {

// What the program asks the window manager about the states of its windows (the _NET_WM_STATE
// requests sent to the root window), seen as a window manager would see them: the test server has
// none. Counts from its construction.
class CWindowManagerRequests {
 public:
  CWindowManagerRequests();
  ~CWindowManagerRequests();
  CWindowManagerRequests(const CWindowManagerRequests&) = delete;
  CWindowManagerRequests& operator=(const CWindowManagerRequests&) = delete;
  // Whether the window was asked to be kept above others (on) or no longer (off) since then.
  bool AskedAbove(unsigned long long window, bool on);

 private:
  void* m_display = nullptr;
  struct Request {
    unsigned long long window;
    long action;
    unsigned long first, second;
  };
  std::vector<Request> m_requests;
};

}  // namespace qvtest
