#include "system/PrivateFolder.h"

CString AfxCreatePrivateFolder(LPCSTR pszParent, LPCSTR pszPrefix) { return CString(); }

BOOL AfxRemoveFolderTree(LPCSTR pszFolder) { return FALSE; }
