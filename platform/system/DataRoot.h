// The data root: where the registry hives, the common and local application data folders and
// the private temporary folder live ($QUOVANTERO_ROOT, else $XDG_DATA_HOME/quovantero, else
// .local/share/quovantero in the home folder).
#pragma once

#include "core/String.h"

#include <sys/types.h>

// The exit code of a process whose data root cannot be used.
constexpr int AFX_DATA_ROOT_REFUSED_EXIT_CODE = 3;

// What the program creates is this user's alone: its files get this mode, its folders that one.
constexpr mode_t AFX_PRIVATE_FILE_MODE = 0600;
constexpr mode_t AFX_PRIVATE_FOLDER_MODE = 0700;

// The data root without a trailing slash, created (mode 0700) on first use. A data root that is
// not a folder of this user that this user can write into (owned by another, impossible to
// create, read-only) is never used: the process says why on stderr and ends with
// AFX_DATA_ROOT_REFUSED_EXIT_CODE, before anything of this user is written into it. A root of
// this user that others may enter is made 0700, said once on stderr.
CString AfxGetDataRoot();
// Ends the process as AfxGetDataRoot does when the data root, or a data folder in it, cannot be
// used; a program calls it first thing, once it can show why (a missing data folder is fine, as
// long as the root takes it). AfxIsDataRootUsable tells the same without ending anything.
void AfxCheckDataRoot();
BOOL AfxIsDataRootUsable();
// Shown why the data root is refused (the text of the stderr line), before the process ends: the
// program puts it where the user looks. Called at most once, on the thread that found the refusal;
// the process ends with AFX_DATA_ROOT_REFUSED_EXIT_CODE when it returns, and at once should it
// need the data root itself.
typedef void (*AFX_DATA_ROOT_REFUSAL_HANDLER)(LPCSTR lpszReason);
void AfxSetDataRootRefusalHandler(AFX_DATA_ROOT_REFUSAL_HANDLER fn);
// The home folder of this user: $HOME, else the user's entry in the password database; empty
// when neither gives an absolute path.
CString AfxGetHomeFolder();
// A folder under the data root ("registry", "common", "local", "appdata", "windows", "temp",
// "run": those AfxCheckDataRoot looks at), created on first use, ending with "/". Like the root,
// it must be this user's and writable (else the process ends the same way) and is made 0700 when
// others may enter it.
CString AfxGetDataFolder(LPCSTR name);

// Pieces of the layer that cache state derived from the data root register a reset here; the
// tests' per-test data root calls them all (qvtest::ResetPlatformState).
typedef void (*AFX_DATA_ROOT_RESET)();
bool AfxRegisterDataRootReset(AFX_DATA_ROOT_RESET fn);
void AfxResetDataRootState();
