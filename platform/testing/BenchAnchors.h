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

}  // namespace qvtest
