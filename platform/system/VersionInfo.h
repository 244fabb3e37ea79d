// Version information of a module's file, from the version block the resource compiler builds
// (values from the build). A file is found among the loaded resource modules by its path, else
// read as a resource file (system/ResourceFile.h); any other file has no version information.
#pragma once

#include "system/Resources.h"

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle);
BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
// "\" gives the VS_FIXEDFILEINFO; "\VarFileInfo\Translation" the (language, code page) pairs as
// WORDs; "\StringFileInfo\<lang><codepage>\<Name>" a text (its length counts the NUL). Block
// and value names are compared without regard to case.
BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen);

// The serialised block of a version resource (what GetFileVersionInfoA copies).
DWORD AfxVersionBlockSize(const AFX_VERSION_INFO* pInfo);
void AfxWriteVersionBlock(const AFX_VERSION_INFO* pInfo, BYTE* pOut);
