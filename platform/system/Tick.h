// Milliseconds since an arbitrary start (the monotonic clock) and sleeping.
#pragma once

#include "core/Types.h"

// Wraps around after 49.7 days, as the program expects of it.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD dwMilliseconds);
