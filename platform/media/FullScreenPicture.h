// What the Windows Media and RealPlayer controls share about their picture: its move into a
// window over the screen for full screen, the buttons pressed there, and the mouse buttons their
// events report. Internal to the media layer.
#pragma once

#include <Qt>

#include "ui/Wnd.h"

class QMouseEvent;
class QObject;
class QWidget;

namespace qvmedia {

class MpvEngine;

// Moves the engine's picture into a window of its own over the screen of the control's widget
// (made on first use into *ppWindow: frameless, black, with the control's event filter) or,
// leaving full screen, back into home; the video output is made again for the window it is in.
void MovePictureForFullScreen(MpvEngine& engine, bool fullScreen, QWidget* control, QWidget* home,
                              QWidget** ppWindow, QObject* filter);

// A button pressed, released or double-clicked over the full-screen window, posted to the window
// as the system delivers it there (it has no window of the layer to reach on its own): the
// button's message with the point in the window's client coordinates. Other events are left.
void PostButtonToWindow(HWND hWnd, const QMouseEvent* event);

// The buttons held, as the controls' mouse events give them: 1 left, 2 right, 4 middle.
long MouseButtonMask(Qt::MouseButtons buttons);

}  // namespace qvmedia
