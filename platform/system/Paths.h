// Paths at the layer's boundary: the program builds them with "\" as well as "/"; the file
// system sees "/" only. Folders the layer returns end with "/".
#pragma once

#include "core/String.h"

// The path with every "\" turned into "/".
CString AfxNativePath(LPCSTR lpszPath);
// The folder with exactly one "/" at its end ("" stays "").
CString AfxFolderPath(LPCSTR lpszFolder);
// The file name of a path: what follows its last "/" or "\".
CString AfxPathFileName(LPCSTR lpszPath);
