// What the Windows Media and RealPlayer controls share about their picture: the window the engine
// draws into and its move into a window over the screen for full screen, the buttons pressed
// there, and the mouse buttons their events report. Internal to the media layer.
#pragma once

#include <memory>

#include <QMargins>
#include <QPointer>
#include <Qt>

#include "ui/Wnd.h"

class QEvent;
class QMouseEvent;
class QObject;
class QWidget;

namespace qvmedia {

// The picture: a native window of its own, inside the control's window, that the engine draws
// into. Full screen moves that window into a window over the screen (made at the first use:
// frameless, black, with the control's event filter) and back; the engine is never told. It goes
// on drawing into the same window wherever that stands, so the stream plays on untouched: no new
// video output, no seek, no new request, no gap in the sound. The picture takes no mouse input:
// the window it stands in gets it.
class CFullScreenPicture {
 public:
  // margins: what the picture keeps clear of in home, at each of its edges.
  CFullScreenPicture(QWidget* home, const QMargins& margins, QObject* filter);
  // The engine that draws into the picture must be gone by now.
  ~CFullScreenPicture();
  CFullScreenPicture(const CFullScreenPicture&) = delete;
  CFullScreenPicture& operator=(const CFullScreenPicture&) = delete;

  // The picture's X11 window, for the engine.
  unsigned long EngineWindow() const;
  void SetFullScreen(bool fullScreen);
  bool IsFullScreenWindow(const QObject* object) const;

 private:
  // Keeps the picture filling the place it stands in as that resizes.
  bool Follow(QObject* watched, QEvent* event);
  void Place();

  QPointer<QWidget> m_home;
  QMargins m_margins;
  QObject* m_filter;
  std::unique_ptr<QObject> m_follow;
  QPointer<QWidget> m_frame;  // what moves: the picture's own parent
  QPointer<QWidget> m_picture;
  QPointer<QWidget> m_window;
  bool m_fullScreen = false;
};

// A button pressed, released or double-clicked over the full-screen window, posted to the window
// as the system delivers it there (it has no window of the layer to reach on its own): the
// button's message with the point in the window's client coordinates. Other events are left.
void PostButtonToWindow(HWND hWnd, const QMouseEvent* event);

// The buttons held, as the controls' mouse events give them: 1 left, 2 right, 4 middle.
long MouseButtonMask(Qt::MouseButtons buttons);

}  // namespace qvmedia
