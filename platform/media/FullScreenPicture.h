// What the Windows Media and RealPlayer controls share about their picture: its move into a
// window over the screen for full screen, and the mouse buttons their events report. Internal to
// the media layer.
#pragma once

#include <Qt>

class QObject;
class QWidget;

namespace qvmedia {

class MpvEngine;

// Moves the engine's picture into a window of its own over the screen of the control's widget
// (made on first use into *ppWindow: frameless, black, with the control's event filter) or,
// leaving full screen, back into home; the video output is made again for the window it is in.
void MovePictureForFullScreen(MpvEngine& engine, bool fullScreen, QWidget* control, QWidget* home,
                              QWidget** ppWindow, QObject* filter);

// The buttons held, as the controls' mouse events give them: 1 left, 2 right, 4 middle.
long MouseButtonMask(Qt::MouseButtons buttons);

}  // namespace qvmedia
