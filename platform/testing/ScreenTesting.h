// What the tests of the program read back from the window system, without a Qt type in sight:
// pixels of a window or of the whole screen, the screen's size, the platform plugin in use, and
// the few window-system actions a test needs (closing a window as its user would, a backdrop to
// photograph a window on).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gdi/Gdi.h"

class CWnd;

namespace qvtest {

// A picture read back, top row first; At gives CLR_INVALID outside it.
class Picture {
 public:
  Picture() = default;
  Picture(int width, int height, std::vector<COLORREF> pixels);
  // A picture of bitmap file data (a BMP); null when it does not decode.
  static Picture FromBmp(const BYTE* data, DWORD size);
  COLORREF At(int x, int y) const;
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool IsNull() const { return m_pixels.empty(); }
  // The part of the picture in the rectangle (clipped to it).
  Picture Copy(int x, int y, int width, int height) const;
  // How many pixels differ from the other picture, over the part both cover.
  int CountChanged(const Picture& other) const;
  // Saves the picture as a PNG file (the folder is made when missing).
  bool Save(const std::string& path) const;

 private:
  std::vector<COLORREF> m_pixels;
  int m_width = 0;
  int m_height = 0;
};

// The whole client area of a window drawn once (its own painting plus its children).
class GrabbedWindow : public Picture {
 public:
  explicit GrabbedWindow(CWnd* pWnd);
};

// The colour of a window's pixel as drawn by the window system.
COLORREF GrabPixel(CWnd* pWnd, int x, int y);
// The whole window painted into a picture in memory, as for the screen, and the colour of one of
// its pixels: what painting costs, without a copy of the picture.
COLORREF PaintWholeWindow(CWnd* pWnd, int x, int y);
// The whole screen as it shows now; null without a screen.
Picture GrabScreen();
SIZE ScreenSize();
// The platform plugin the windows are on ("xcb", "offscreen", ...).
std::string PlatformName();
bool IsSystemTrayAvailable();

// A double click as the window system delivers it: press, release, press with the double-click
// event, release.
void MouseDoubleClick(CWnd* pWnd, int x, int y);
// Closes a window the way its user does from the window system (the close button), not by a
// message of the program.
void CloseThroughWindowSystem(HWND hWnd);
// The same for the modal window in front, if there is one.
void CloseActiveModalWindow();
// Where the modal window in front is on the screen, its frame included; empty when there is none.
RECT ActiveModalWindowRect();
// TRUE when the program asked its message loop to end (PostQuitMessage); its code in *pCode.
bool QuitPosted(int* pCode = nullptr);

// A frameless window of the layer's own, painted with a dark gradient, shown at the rectangle
// until it goes: a desktop to photograph a shaped window on.
class Backdrop {
 public:
  Backdrop(int x, int y, int width, int height);
  ~Backdrop();
  Backdrop(const Backdrop&) = delete;
  Backdrop& operator=(const Backdrop&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace qvtest
