// The window system's own window behind a window of the layer, for tests that check a window is
// never made again while it is on the screen (which its user sees as the window vanishing).
#pragma once

class CWnd;

namespace qvtest {

// The native window id of the window's top level as it is now; 0 when it has none yet.
unsigned long long NativeWindowId(const CWnd& wnd);

}  // namespace qvtest
