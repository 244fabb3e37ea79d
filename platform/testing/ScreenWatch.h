// A watch on the whole X screen for the benchmarks that time what a program shows. A look copies
// the screen into memory the watch keeps and reads it in place: it allocates nothing and converts
// nothing, so it can look every few milliseconds, and what it adds to a figure is about one such
// period. A grab that made a new picture each time (5 MB here, with its conversion) took 60-90 ms
// beside a starting program, and that was then part of every figure.
#pragma once

#include <memory>

#include "core/Types.h"

namespace qvtest {

class CScreenWatch {
 public:
  CScreenWatch();
  ~CScreenWatch();
  CScreenWatch(const CScreenWatch&) = delete;
  CScreenWatch& operator=(const CScreenWatch&) = delete;

  // Connects to $DISPLAY; false without a 32-bit true-colour screen.
  bool Open();
  // Takes the screen as it is now; false when the server did not answer.
  bool Look();
  // Keeps the last look as the picture later looks are compared with.
  void KeepAsBefore();
  // How many pixels of the last look differ from the kept one.
  int CountChanged() const;
  // How many pixels of the last look have the colour.
  int CountColour(COLORREF colour) const;

 private:
  struct CX11;
  std::unique_ptr<CX11> m_x;
};

}  // namespace qvtest
