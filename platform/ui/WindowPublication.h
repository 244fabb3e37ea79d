// Layer-internal: the application's main window made findable by the other processes of this
// user under its title (FindWindowA there), and their messages handed to it.
#pragma once

#include "core/Types.h"

struct QvWindow;

namespace qvui {

// Called when a top-level window is made and before its creation messages run: publishes it
// when it is the application's main window, so that a second start finds it even while the
// window is still starting up.
void PublishIfMainWindow(QvWindow* w);
// The window's title changed / the window goes away.
void RetitlePublished(QvWindow* w);
void UnpublishWindow(QvWindow* w);
}  // namespace qvui
