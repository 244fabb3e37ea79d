// The anchor of the Flash benchmark: the bundled Flash player alone in a bare web view (no
// control, no bridge movie), served with its page over a loopback address given by the
// benchmark, loading a movie by its address and waiting for its first frame on the screen.
#pragma once

#include <memory>
#include <string>

#include "gdi/Gdi.h"

namespace qvtest {

class CBareFlashPlayer {
 public:
  // A shown top-level view of the size given at the screen position given, on the page at the
  // address (which loads the player's script and offers load(url)).
  CBareFlashPlayer(const std::string& pageUrl, int x, int y, int cx, int cy);
  ~CBareFlashPlayer();
  CBareFlashPlayer(const CBareFlashPlayer&) = delete;
  CBareFlashPlayer& operator=(const CBareFlashPlayer&) = delete;

  // Whether the page is there, after waiting for it up to the time given.
  bool WaitForPage(int timeoutMs);
  // Loads the movie and runs the event loop until a pixel of the row of cx pixels from the view's
  // point (x, y) shows the colour given; the milliseconds that took, or -1 after the time-out.
  double LoadToColour(const std::string& movieUrl, int x, int y, int cx, COLORREF colour, int timeoutMs);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Whether a pixel of the screen's row of cx pixels from (x, y) shows the colour, as shown now.
bool ScreenRowShows(int x, int y, int cx, COLORREF colour);

}  // namespace qvtest
