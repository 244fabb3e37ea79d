// The desktop session's autostart entries (XDG autostart), in place of the Run key's effect: one
// "<name>.desktop" file per entry in $XDG_CONFIG_HOME/autostart (by default ~/.config/autostart).
// A data root given by QUOVANTERO_ROOT keeps its entries in its own "autostart" folder, so a
// separate data root (a test's) never starts anything at the user's next login.
#pragma once

#include "core/String.h"

// The folder, ending with "/".
CString AfxGetAutostartFolder();
// Writes the entry that starts the program file (an absolute path) at login; the path is quoted
// in the Exec line. FALSE for a name other than letters, digits, "-", "_" and ".", a path that is
// not absolute or holds a control character, or a failed write.
BOOL AfxWriteAutostartEntry(LPCSTR lpszName, LPCSTR lpszProgram);
BOOL AfxDeleteAutostartEntry(LPCSTR lpszName);
// The program the entry starts ("" when there is no such entry).
CString AfxGetAutostartProgram(LPCSTR lpszName);
