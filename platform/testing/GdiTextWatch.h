// How long the texts were that the program handed the drawing layer to measure or draw: the work
// of laying out a text grows with its length, so a test can see that only what shows was handed
// over without timing anything.
#pragma once

#include <atomic>
#include <cstddef>

namespace qvtest {

// While it lives (one at a time), the longest text in bytes that any DC's text call took.
class GdiTextWatch {
 public:
  GdiTextWatch();
  ~GdiTextWatch();
  GdiTextWatch(const GdiTextWatch&) = delete;
  GdiTextWatch& operator=(const GdiTextWatch&) = delete;
  size_t Longest() const { return m_longest.load(); }

 private:
  std::atomic<size_t> m_longest{0};
};

}  // namespace qvtest
