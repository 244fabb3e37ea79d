// Folders of this process's own: made with a fresh name and mode 0700, so no other user can
// read, add or swap a file in them, and removed with everything in them.
#pragma once

#include "core/String.h"

// A new folder under the parent ("<parent>/<prefix>XXXXXX", mode 0700), ending with "/"; empty
// when it cannot be made.
CString AfxCreatePrivateFolder(LPCSTR pszParent, LPCSTR pszPrefix);
// Removes the folder and everything in it; a symbolic link inside is removed, never followed.
BOOL AfxRemoveFolderTree(LPCSTR pszFolder);
