// A window of any class that counts what it was sent: its paints and the times it was hidden or
// shown.
#pragma once

#include "ui/Ui.h"

namespace qvtest {

template <class Base>
class CCountingWindow : public Base {
 public:
  using Base::Base;
  int paints = 0;  // WM_PAINT
  int hides = 0;   // WM_SHOWWINDOW that hides it
  int shows = 0;   // WM_SHOWWINDOW that shows it

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) ++paints;
    if (message == WM_SHOWWINDOW && !wParam) ++hides;
    if (message == WM_SHOWWINDOW && wParam) ++shows;
    return Base::WindowProc(message, wParam, lParam);
  }
};

}  // namespace qvtest
