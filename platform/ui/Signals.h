// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP) end it through its own exit
// path: the handler only notes the signal, and the user-interface thread then closes the main
// window as its system menu's Close does. A second signal, or an exit path still running after
// the grace time, ends the process at once.
#pragma once

#include "core/Types.h"

// Long enough for the exit path (media stopped, the database and the registry written and
// closed); short enough that a hung exit does not outlive the request.
constexpr DWORD AFX_EXIT_SIGNAL_GRACE_MS = 5000;

// Call before AfxWinMain: the handlers are installed once the Qt application exists and stay
// until it goes; before and after that the signals keep their default action.
void AfxEnableExitSignals(DWORD dwGraceMs = AFX_EXIT_SIGNAL_GRACE_MS);
// The signal that asked the program to end, or 0.
int AfxGetExitSignal();
// How long the exit path may run after a signal before the process ends at once.
DWORD AfxGetExitSignalGrace();
// The process's exit code once AfxWinMain returned nCode: 128 + the signal when a signal ended
// the program (as a shell reports a process the signal killed), else nCode.
int AfxExitCodeAfterSignal(int nCode);
