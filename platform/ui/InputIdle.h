// The time of the user's last keyboard or mouse input, as the window system counts it.
#pragma once

#include "core/Types.h"

typedef struct tagLASTINPUTINFO {
  UINT cbSize;
  DWORD dwTime;  // GetTickCount() at the last input
} LASTINPUTINFO, *PLASTINPUTINFO;

// Fills dwTime from the X server's idle time (its screen-saver extension). FALSE where there is
// no X server (another Qt platform, such as offscreen), the server lacks the extension, or
// cbSize is not the size of the structure.
BOOL GetLastInputInfo(PLASTINPUTINFO plii);
