// The class library's application profile, as free functions that the application object wraps.
// Once a registry key is set, the profile lives under
// HKEY_CURRENT_USER\Software\<company>\<application name>: a section is a subkey of it, the
// section "" the key itself, an entry a value. Without a registry key there is no profile: reads
// give the default and writes fail.
#pragma once

#include "core/String.h"

// SetRegistryKey: company and application name; an empty company clears the key.
void AfxSetProfileRegistryKey(LPCSTR lpszCompany, LPCSTR lpszAppName);
// "Software\<company>\<application name>", or "" when no registry key is set.
CString AfxGetProfileRegistryKey();

// The application's key and a section's key, opened with KEY_READ | KEY_WRITE and created when
// missing; NULL when there is no registry key or the key cannot be made. The caller closes them.
HKEY AfxGetAppRegistryKey();
HKEY AfxGetSectionKey(LPCSTR lpszSection);

// A REG_DWORD entry of 4 bytes, else the default. Reading never creates a key.
UINT AfxGetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
BOOL AfxWriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
// A REG_SZ entry (up to its first NUL), else the default.
CString AfxGetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
// A NULL entry removes the section (a section with subkeys of its own stays); a NULL value
// removes the entry.
BOOL AfxWriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
