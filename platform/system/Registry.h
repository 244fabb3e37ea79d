// The Win32 registry, kept in files under the data root's registry/ folder.
//
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER are two hives, each one file ("machine.hive",
// "user.hive"). HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes and HKEY_CURRENT_CONFIG
// is HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Hardware Profiles\Current, as on the system they
// stand in for; HKEY_USERS is an empty hive that lives in memory only; HKEY_PERFORMANCE_DATA and
// HKEY_DYN_DATA do not open (ERROR_INVALID_HANDLE).
//
// Names of keys and values are case-insensitive for every letter (not only ASCII) and
// case-preserving. Values are raw bytes with their type. Subkeys enumerate sorted by name without
// regard to case, values in the order they were created. All calls are thread-safe, and the
// processes of one user share the hives: each sees what the others have written, and their
// changes merge value by value.
//
// Bounds, as on the system: keys nest at most 512 levels deep below a hive's root, one
// RegCreateKeyExA makes at most 32 new levels, a key name has at most 255 characters and a value
// name at most 16383 (ERROR_INVALID_PARAMETER beyond).
#pragma once

#include "core/Types.h"

// Predefined roots.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)
#define HKEY_PERFORMANCE_DATA ((HKEY)(ULONG_PTR)0x80000004u)
#define HKEY_CURRENT_CONFIG ((HKEY)(ULONG_PTR)0x80000005u)
#define HKEY_DYN_DATA ((HKEY)(ULONG_PTR)0x80000006u)

// Value types.
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_RESOURCE_LIST 8u
#define REG_QWORD 11u
#define REG_QWORD_LITTLE_ENDIAN 11u

// Standard and generic access rights (shared with other securable objects).
#ifndef DELETE
#define DELETE 0x00010000u
#endif
#ifndef READ_CONTROL
#define READ_CONTROL 0x00020000u
#endif
#ifndef WRITE_DAC
#define WRITE_DAC 0x00040000u
#endif
#ifndef WRITE_OWNER
#define WRITE_OWNER 0x00080000u
#endif
#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000u
#endif
#ifndef STANDARD_RIGHTS_REQUIRED
#define STANDARD_RIGHTS_REQUIRED 0x000F0000u
#endif
#ifndef STANDARD_RIGHTS_READ
#define STANDARD_RIGHTS_READ READ_CONTROL
#endif
#ifndef STANDARD_RIGHTS_WRITE
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#endif
#ifndef STANDARD_RIGHTS_ALL
#define STANDARD_RIGHTS_ALL 0x001F0000u
#endif
#ifndef MAXIMUM_ALLOWED
#define MAXIMUM_ALLOWED 0x02000000u
#endif
#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000u
#endif
#ifndef GENERIC_WRITE
#define GENERIC_WRITE 0x40000000u
#endif
#ifndef GENERIC_EXECUTE
#define GENERIC_EXECUTE 0x20000000u
#endif
#ifndef GENERIC_ALL
#define GENERIC_ALL 0x10000000u
#endif

// Key access rights.
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_WOW64_RES 0x0300u
#define KEY_READ ((STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY) & ~SYNCHRONIZE)
#define KEY_WRITE ((STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY) & ~SYNCHRONIZE)
#define KEY_EXECUTE (KEY_READ & ~SYNCHRONIZE)
#define KEY_ALL_ACCESS                                                                            \
  ((STANDARD_RIGHTS_ALL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | \
    KEY_NOTIFY | KEY_CREATE_LINK) &                                                               \
   ~SYNCHRONIZE)

// Options of RegCreateKeyExA / RegOpenKeyExA.
#define REG_OPTION_RESERVED 0x00000000u
#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_OPTION_VOLATILE 0x00000001u
#define REG_OPTION_CREATE_LINK 0x00000002u
#define REG_OPTION_BACKUP_RESTORE 0x00000004u
#define REG_OPTION_OPEN_LINK 0x00000008u

// Dispositions of RegCreateKeyExA.
#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

// Longest key name (one path component) and value name, in characters.
#define QV_REG_MAX_KEY_NAME 255
#define QV_REG_MAX_VALUE_NAME 16383

struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// Every call returns ERROR_SUCCESS or a Win32 error code. Subkey paths are separated by "\"; a
// trailing (or doubled) backslash is ignored, a leading one gives ERROR_BAD_PATHNAME. A NULL or
// empty value name is the key's default value. The predefined roots are recognised by the low 32
// bits of the handle. A failed open sets *phkResult to NULL, except when the parent handle
// itself is bad: then it stays as it was.
LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// Creating needs no right on the parent handle; the new handle gets samDesired.
LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                     REGSAM samDesired, const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                     LPDWORD lpdwDisposition);
// Writes the key's hive when it has changes not yet on disk (atomically, so they survive a crash
// of the process; only RegFlushKey also survives a crash of the machine).
LONG RegCloseKey(HKEY hKey);
// Copies the stored bytes as they are, whatever the type; a REG_SZ or REG_EXPAND_SZ stored without
// its terminator gets one in the buffer when there is room (the size stays that of the stored
// bytes). With lpData NULL and lpcbData set, only the size is given (0 for a missing value); a
// buffer too small gives ERROR_MORE_DATA with the size needed in *lpcbData and leaves the buffer
// untouched. lpType and lpcbData may point to one variable: the size is read first and written
// last.
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData);
// A REG_SZ or REG_EXPAND_SZ whose data does not end with a NUL is stored with one added.
LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                    DWORD cbData);
LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
// Fails with ERROR_ACCESS_DENIED when the key still has subkeys. An empty subkey deletes the key
// of hKey itself.
LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
// Name sizes count characters; on input they include room for the NUL, on success they exclude
// it. ERROR_NO_MORE_ITEMS past the last entry.
LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                   LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime);
// The type is given whenever the entry exists, also when a buffer is too small (ERROR_MORE_DATA).
// When only the name does not fit, the data is still copied and its size given.
LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                      LPFILETIME lpftLastWriteTime);
// Writes the key's hive to disk durably before it returns.
LONG RegFlushKey(HKEY hKey);

// Read-only mode for tests: opens that ask for any right to change something fail with
// ERROR_ACCESS_DENIED, opens for reading succeed, and creates, sets and deletes fail. On while the
// environment variable QUOVANTERO_REGISTRY_READONLY is "1", or while forced on here (FALSE ends
// the forcing; the per-test reset of the data root ends it too).
void AfxSetRegistryReadOnly(BOOL bReadOnly);
BOOL AfxIsRegistryReadOnly();

// Writes every hive that has changes not yet on disk (also done at normal exit).
void AfxFlushRegistry();
