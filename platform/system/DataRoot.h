// The data root: where the registry hives, the common and local application data folders and
// the private temporary folder live ($QUOVANTERO_ROOT, else $XDG_DATA_HOME/quovantero).
#pragma once

#include "core/String.h"

// The data root without a trailing slash, created (mode 0700) on first use.
CString AfxGetDataRoot();
// A folder under the data root ("registry", "common", "local", "temp"), created on first use,
// ending with "/".
CString AfxGetDataFolder(LPCSTR name);

// Pieces of the layer that cache state derived from the data root register a reset here; the
// tests' per-test data root calls them all (qvtest::ResetPlatformState).
typedef void (*AFX_DATA_ROOT_RESET)();
bool AfxRegisterDataRootReset(AFX_DATA_ROOT_RESET fn);
void AfxResetDataRootState();
