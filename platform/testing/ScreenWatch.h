// A watch on the whole X screen for the benchmarks that time what a program shows. A look copies
// the screen into memory the watch keeps and reads it in place: it allocates nothing and converts
// nothing, so it can look every few milliseconds, and what it adds to a figure is about one such
// period. A grab that made a new picture each time (5 MB here, with its conversion) took 60-90 ms
// beside a starting program, and that was then part of every figure.
#pragma once

#include <memory>
#include <vector>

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
  // The screen's size.
  int Width() const;
  int Height() const;
  // How many pixels of rows firstRow to endRow - 1 of a picture (width pixels a row, from the
  // top) show unchanged at left, top of the last look; pixels of the colour skip are not counted.
  int CountSame(int left, int top, const std::vector<COLORREF>& picture, int width, int firstRow, int endRow,
                COLORREF skip) const;
  // How many pixels of the rectangle in the last look are brighter than level (red, green and
  // blue added up, 0 to 765): text over a dark background.
  int CountBrighter(int left, int top, int width, int height, int level) const;

 private:
  struct CX11;
  std::unique_ptr<CX11> m_x;
};

}  // namespace qvtest
