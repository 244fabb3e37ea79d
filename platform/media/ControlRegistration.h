// The registration of the layer's media controls, as their installers do it on the system they
// stand in for: the class keys of the Windows Media and RealPlayer controls and the keys that
// say the players behind them are installed, with versions the program accepts. The controls are
// part of the layer (on libmpv), so they are always there; the program's player detection reads
// these keys like any other.
#pragma once

#include "core/Types.h"

// Writes the keys under HKEY_LOCAL_MACHINE (again, when they are there already) and flushes them;
// FALSE when the registry cannot be written. The application calls it once at start-up.
BOOL AfxRegisterMediaControls();
