/*
 * Writes a fixed table of registry values under HKEY_LOCAL_MACHINE that present two media controls
 * as installed. AfxRegisterMediaControls walks the table, and Write changes a value only when
 * IsRegistered finds it missing or different.
 */
#include "media/ControlRegistration.h"

#include <cstring>

#include "system/Registry.h"

namespace {

struct Value {
  const char* key;
  const char* name;  // "" for the key's default value
  const char* text;  // NULL for a DWORD
  DWORD number;
};

const Value kValues[] = {
    {"SOFTWARE\\Classes\\CLSID\\{6BF52A52-394A-11D3-B153-00C04F79FAA6}", "", "Windows Media Player control (libmpv)", 0},
    {"SOFTWARE\\Microsoft\\Active Setup\\Installed Components\\{6BF52A52-394A-11d3-B153-00C04F79FAA6}", "IsInstalled",
     nullptr, 1},
    {"SOFTWARE\\Microsoft\\Active Setup\\Installed Components\\{6BF52A52-394A-11d3-B153-00C04F79FAA6}", "Version",
     "12,0,7601,17514", 0},
    {"SOFTWARE\\Classes\\CLSID\\{CFCDAA03-8BE4-11CF-B84B-0020AFBBCCFA}", "", "RealPlayer control (libmpv)", 0},
    {"SOFTWARE\\RealNetworks\\RealPlayer", "install", "success", 0},
    {"SOFTWARE\\RealNetworks\\RealPlayer", "version", "12.0.0.1", 0},
};

// Whether the value already holds what registration writes: then the hive is not written again
// (each write goes to disk at once, at every start of the program).
BOOL IsRegistered(const Value& v) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, v.key, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return FALSE;
  // The longest text in the table takes 38 bytes with its NUL. A stored value too big for these 64
  // bytes makes the query fail, so the value is written anew.
  BYTE data[64] = {};
  DWORD type = 0, size = sizeof data;
  const LONG rc = RegQueryValueExA(hKey, v.name, nullptr, &type, data, &size);
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS) return FALSE;
  if (!v.text) return type == REG_DWORD && size == sizeof(DWORD) && std::memcmp(data, &v.number, sizeof(DWORD)) == 0;
  // Registry strings are counted with their NUL, so "success" has to be 8 bytes long.
  const DWORD length = (DWORD)std::strlen(v.text) + 1;
  return type == REG_SZ && size == length && std::memcmp(data, v.text, length) == 0;
}

BOOL Write(const Value& v) {
  if (IsRegistered(v)) return TRUE;
  HKEY hKey = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, v.key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey,
                      nullptr) != ERROR_SUCCESS)
    return FALSE;
  LONG rc = v.text ? RegSetValueExA(hKey, v.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.text),
                                    (DWORD)std::strlen(v.text) + 1)
                   : RegSetValueExA(hKey, v.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v.number), sizeof(DWORD));
  // Flushed only after a good write, so rc keeps the first failure.
  if (rc == ERROR_SUCCESS) rc = RegFlushKey(hKey);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

}  // namespace

BOOL AfxRegisterMediaControls() {
  BOOL ok = TRUE;
  // Write stands before ok, so a failure doesn't cut the work short: the remaining values are
  // still tried, and the result stays FALSE.
  for (const Value& v : kValues) ok = Write(v) && ok;
  return ok;
}
