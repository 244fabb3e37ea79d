// Anchors of the benchmarks: the same work done straight on the libraries the layer is built on,
// so that a benchmark of the program prints the layer's figure beside the bare library's.
#pragma once

#include <memory>

#include "gdi/Gdi.h"

namespace qvtest {

// A picture already in memory as the drawing library's image; each Build hands its runs of
// pixels other than the key to the library's region in one call.
class CRegionAnchor {
 public:
  CRegionAnchor(HBITMAP hbm, COLORREF key);
  ~CRegionAnchor();
  CRegionAnchor(const CRegionAnchor&) = delete;
  CRegionAnchor& operator=(const CRegionAnchor&) = delete;
  // The number of rectangles of the region built.
  int Build() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Counts, while it lives, the times the user-interface thread's event loop goes to sleep; each
// sleep ends in a wake-up.
class CWakeCounter {
 public:
  CWakeCounter();
  ~CWakeCounter();
  CWakeCounter(const CWakeCounter&) = delete;
  CWakeCounter& operator=(const CWakeCounter&) = delete;
  int Count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// A bare event loop of the library with two timers of the periods given, run until they have
// ticked nTicks times together: the fewest wake-ups those timers can cost. Returns the ticks.
int RunBareTimerLoop(unsigned nPeriodA, unsigned nPeriodB, int nTicks);

}  // namespace qvtest
