/*
 * Wraps Win32 registry access in a class that owns one open key, and keeps a linked list of string
 * triples that can be written to a file. Methods that work on the held key need a successful Open
 * or Create first, while the ones taking a parent key open a temporary CRegistryKey whose
 * destructor closes it again. The searches recurse through helpers that open and close their own
 * handles, below the held key or below each root hive. Most failures come back as FALSE without
 * the Windows error code. The triple list shares no state with the registry class.
 */
#include "foundation/RegistryKey.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "system/StdioFile.h"

namespace {

// String reads use a 256-byte buffer as the callers expect; one more byte always stays NUL, so a
// value of exactly 256 bytes without a terminator is cut there instead of read past the buffer.
constexpr DWORD kStringBuffer = 256;
constexpr DWORD kLargeStringBuffer = 2560;
constexpr DWORD kNameBuffer = 256;
constexpr DWORD kValueNameBuffer = QV_REG_MAX_VALUE_NAME + 1;

// The root hives in the order the searches visit them.
const HKEY kRoots[] = {HKEY_CLASSES_ROOT,  HKEY_CURRENT_CONFIG,   HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
                       HKEY_USERS,         HKEY_PERFORMANCE_DATA, HKEY_DYN_DATA};

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Only a value that fits the buffer is read: a longer one makes the query fail with
// ERROR_MORE_DATA and gives FALSE. strValue is assigned only on success, so a caller can preset a
// default. Assignment stops at the first NUL, so a REG_MULTI_SZ value yields only its first
// string.
BOOL ReadString(HKEY hKey, LPCSTR lpszValueName, CString& strValue) {
  char buf[kStringBuffer + 1] = {};
  DWORD type = 0, size = kStringBuffer;
  if (RegQueryValueExA(hKey, lpszValueName, nullptr, &type, (LPBYTE)buf, &size) != ERROR_SUCCESS) return FALSE;
  if (!IsStringType(type)) return FALSE;
  strValue = buf;
  return TRUE;
}

// Depth-first search below an open key: for a value name, or for a subkey name; exact bytes.
BOOL SearchTree(HKEY hKey, LPCSTR lpszName, bool bValue) {
  if (bValue) {
    std::vector<char> name(kValueNameBuffer);
    for (DWORD i = 0;; ++i) {
      // The enumeration overwrites this with the length of the name it found, so the full buffer
      // size has to be set again for each entry.
      DWORD cch = kValueNameBuffer;
      LONG rc = RegEnumValueA(hKey, i, name.data(), &cch, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      if (rc == ERROR_SUCCESS && std::strcmp(name.data(), lpszName) == 0) return TRUE;
      // A name too long for the buffer cannot be compared, so it is passed over and the index
      // moves on. Any other error ends the loop, which would otherwise have no end.
      if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) break;
    }
  }
  for (DWORD i = 0;; ++i) {
    char name[kNameBuffer];
    DWORD cch = kNameBuffer;
    LONG rc = RegEnumKeyExA(hKey, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc == ERROR_MORE_DATA) continue;
    if (rc != ERROR_SUCCESS) break;
    // The comparison comes before the subkey is opened, so a key that refuses access is still
    // found by name. Its contents are skipped, because the open below fails and the loop
    // continues.
    if (!bValue && std::strcmp(name, lpszName) == 0) return TRUE;
    HKEY hSub = nullptr;
    if (RegOpenKeyExA(hKey, name, 0, KEY_ALL_ACCESS, &hSub) != ERROR_SUCCESS) continue;
    BOOL found = SearchTree(hSub, lpszName, bValue);
    RegCloseKey(hSub);
    if (found) return TRUE;
  }
  return FALSE;
}

// The key at lpszPath itself is not compared by name; only subkeys below it are. In a search for a
// value, its own values do count. A path that cannot be opened gives FALSE, the same answer as a
// name that was not found.
BOOL SearchFrom(HKEY hParent, LPCSTR lpszPath, LPCSTR lpszName, bool bValue) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(hParent, lpszPath, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return FALSE;
  BOOL found = SearchTree(hKey, lpszName, bValue);
  RegCloseKey(hKey);
  return found;
}

// Finds a subkey named lpszName (without regard to case) below hRoot\path; the path of the key
// holding it goes to strFound.
BOOL FindKeyPath(HKEY hRoot, const CString* pPath, LPCSTR lpszName, CString& strFound) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(hRoot, pPath ? pPath->GetString() : nullptr, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS)
    return FALSE;
  // The names are collected first so that the handle can be closed before descending. The
  // recursion then holds no key open, however deep the tree is.
  std::vector<CString> subkeys;
  for (DWORD i = 0;; ++i) {
    char name[kNameBuffer];
    DWORD cch = kNameBuffer;
    LONG rc = RegEnumKeyExA(hKey, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc == ERROR_MORE_DATA) continue;  // too long to be the name sought; keep counting
    if (rc != ERROR_SUCCESS) break;
    subkeys.emplace_back(name);
  }
  RegCloseKey(hKey);
  for (const CString& sub : subkeys) {
    // Each subkey is compared and then searched to its full depth before its next sibling. Below
    // "A" with the subkeys "B" and "Run", where "B" also holds a "Run", the result is "A\B" and
    // not "A". The matched name is not part of strFound, and a match directly below the root
    // leaves strFound empty.
    if (AfxCompareNoCase(sub, lpszName) == 0) {
      strFound = pPath ? *pPath : CString();
      return TRUE;
    }
    CString deeper = pPath ? *pPath + "\\" + sub : sub;
    if (FindKeyPath(hRoot, &deeper, lpszName, strFound)) return TRUE;
  }
  return FALSE;
}

// Turns a path such as "data\list.txt" into "data/list.txt" before it goes to the stream opener.
CString NativePath(LPCSTR lpszPath) {
  CString path(lpszPath);
  path.Replace('\\', '/');
  return path;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CRegistryKey

CRegistryKey::CRegistryKey() : m_hKey(nullptr) {}

CRegistryKey::~CRegistryKey() { Close(); }

BOOL CRegistryKey::Open(HKEY hKeyParent, LPCSTR lpszKeyName, REGSAM samDesired) {
  HKEY hKey = nullptr;
  // Opens into a local handle and closes the old key only after success. A failed call therefore
  // keeps the current key, and the object's own key can serve as hKeyParent because it is still
  // open at this point.
  if (RegOpenKeyExA(hKeyParent, lpszKeyName, 0, samDesired, &hKey) != ERROR_SUCCESS) return FALSE;
  Close();
  m_hKey = hKey;
  return TRUE;
}

BOOL CRegistryKey::Create(HKEY hKeyParent, LPCSTR lpszKeyName, REGSAM samDesired) {
  HKEY hKey = nullptr;
  DWORD disposition = 0;
  // Succeeds both for a key that exists already and for a new one; the disposition that tells them
  // apart is dropped. Missing keys along the path are created too. As in Open, the old key is
  // replaced only after success.
  if (RegCreateKeyExA(hKeyParent, lpszKeyName, 0, nullptr, 0, samDesired, nullptr, &hKey, &disposition) !=
      ERROR_SUCCESS)
    return FALSE;
  Close();
  m_hKey = hKey;
  return TRUE;
}

BOOL CRegistryKey::Close() {
  if (!m_hKey) return TRUE;
  LONG rc = RegCloseKey(m_hKey);
  // Cleared even when RegCloseKey reports an error, so the destructor or a second Close never
  // closes the same handle twice.
  m_hKey = nullptr;
  return rc == ERROR_SUCCESS;
}

BOOL CRegistryKey::QueryDWORDValue(DWORD& dwValue, LPCSTR lpszValueName) {
  // The size limits the read to four bytes, so longer data fails instead of overrunning the
  // variable. dwValue keeps its old content unless the read succeeds and the type is REG_DWORD.
  DWORD value = 0, type = 0, size = sizeof value;
  if (RegQueryValueExA(m_hKey, lpszValueName, nullptr, &type, (LPBYTE)&value, &size) != ERROR_SUCCESS) return FALSE;
  if (type != REG_DWORD) return FALSE;
  dwValue = value;
  return TRUE;
}

BOOL CRegistryKey::QueryStringValue(CString& strValue, LPCSTR lpszValueName) {
  return ReadString(m_hKey, lpszValueName, strValue);
}

// nBytes goes in as the size of pData and comes out as the size of the data. When the value has
// another type the result is FALSE, yet pData and nBytes may have been written by then.
BOOL CRegistryKey::QueryBinaryValue(LPBYTE pData, DWORD& nBytes, LPCSTR lpszValueName) {
  DWORD type = 0;
  if (RegQueryValueExA(m_hKey, lpszValueName, nullptr, &type, pData, &nBytes) != ERROR_SUCCESS) return FALSE;
  return type == REG_BINARY;
}

BOOL CRegistryKey::SetStringValue(LPCSTR lpszValue, LPCSTR lpszValueName) {
  const char* text = lpszValue ? lpszValue : "";
  // The size includes the terminating NUL: "abc" is stored as 4 bytes, and a null pointer, treated
  // as an empty string, as 1 byte.
  return RegSetValueExA(m_hKey, lpszValueName, 0, REG_SZ, (const BYTE*)text, (DWORD)std::strlen(text) + 1) ==
         ERROR_SUCCESS;
}

BOOL CRegistryKey::SetDWORDValue(DWORD dwValue, LPCSTR lpszValueName) {
  return RegSetValueExA(m_hKey, lpszValueName, 0, REG_DWORD, (const BYTE*)&dwValue, sizeof dwValue) == ERROR_SUCCESS;
}

BOOL CRegistryKey::SetBinaryValue(const BYTE* pData, DWORD nBytes, LPCSTR lpszValueName) {
  return RegSetValueExA(m_hKey, lpszValueName, 0, REG_BINARY, pData, nBytes) == ERROR_SUCCESS;
}

BOOL CRegistryKey::SetSubkeyDWORD(LPCSTR lpszSubkey, DWORD dwValue, LPCSTR lpszValueName) {
  CRegistryKey sub;
  // The value is written only if the subkey could be opened or created. The subkey's handle is
  // closed when sub goes out of scope, and the key held by this object stays open.
  return sub.Create(m_hKey, lpszSubkey, KEY_ALL_ACCESS) && sub.SetDWORDValue(dwValue, lpszValueName);
}

BOOL CRegistryKey::SetSubkeyString(LPCSTR lpszSubkey, LPCSTR lpszValue, LPCSTR lpszValueName) {
  CRegistryKey sub;
  return sub.Create(m_hKey, lpszSubkey, KEY_ALL_ACCESS) && sub.SetStringValue(lpszValue, lpszValueName);
}

BOOL CRegistryKey::SetSubkeyBinary(LPCSTR lpszSubkey, const BYTE* pData, DWORD nBytes, LPCSTR lpszValueName) {
  CRegistryKey sub;
  return sub.Create(m_hKey, lpszSubkey, KEY_ALL_ACCESS) && sub.SetBinaryValue(pData, nBytes, lpszValueName);
}

BOOL CRegistryKey::DeleteValue(LPCSTR lpszValueName) {
  return RegDeleteValueA(m_hKey, lpszValueName) == ERROR_SUCCESS;
}

// RegDeleteKeyA refuses a key that still has subkeys; DeleteTree is the method for those.
BOOL CRegistryKey::DeleteSubKey(LPCSTR lpszSubKey) { return RegDeleteKeyA(m_hKey, lpszSubKey) == ERROR_SUCCESS; }

// Empties the key at lpszPath, relative to the held key, and removes the key itself too if
// bDeleteKey is set. A failure part of the way returns FALSE and leaves what was deleted by then
// deleted.
BOOL CRegistryKey::DeleteTree(LPCSTR lpszPath, BOOL bDeleteKey) {
  CRegistryKey key;
  if (!key.Open(m_hKey, lpszPath, KEY_ALL_ACCESS)) return FALSE;
  // Values need deleting one by one only when the key stays; otherwise they go together with the
  // key at the end.
  if (!bDeleteKey) {
    std::vector<char> name(kValueNameBuffer);
    for (;;) {
      DWORD cch = kValueNameBuffer;
      // Always asks for index 0, because each deletion moves the remaining entries down. Counting
      // upwards would skip every second one. An error has to leave the loop, since index 0 would
      // return the same entry again.
      LONG rc = RegEnumValueA(key.m_hKey, 0, name.data(), &cch, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      if (rc != ERROR_SUCCESS || !key.DeleteValue(name.data())) return FALSE;
    }
  }
  for (;;) {
    char name[kNameBuffer];
    DWORD cch = kNameBuffer;
    LONG rc = RegEnumKeyExA(key.m_hKey, 0, name, &cch, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    // The recursion always deletes the subkey itself, so the next pass meets a different entry at
    // index 0.
    if (rc != ERROR_SUCCESS || !key.DeleteTree(name, TRUE)) return FALSE;
  }
  // Windows only marks a key for deletion while a handle to it is open, so this handle has to go
  // before the final delete.
  key.Close();
  // The result of the final delete counts: a subkey that stays would be met again by the loop
  // of the caller.
  if (bDeleteKey) return RegDeleteKeyA(m_hKey, lpszPath ? lpszPath : "") == ERROR_SUCCESS;
  return TRUE;
}

BOOL CRegistryKey::CountValues(DWORD dwType, DWORD& nCount) {
  nCount = 0;
  for (DWORD i = 0;; ++i) {
    char name[kNameBuffer];
    BYTE data[kStringBuffer];
    // Sizes and type are set afresh for each entry, as the call overwrites them. ERROR_MORE_DATA
    // counts as a hit for the type, because only the type matters here and not the data.
    DWORD cch = kNameBuffer, cb = sizeof data, type = REG_NONE;
    LONG rc = RegEnumValueA(m_hKey, i, name, &cch, nullptr, &type, data, &cb);
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) break;
    if (type == dwType) ++nCount;
  }
  // Returns TRUE even if the enumeration ended with an error; nCount then holds what was counted
  // up to there.
  return TRUE;
}

BOOL CRegistryKey::GetDWORDValues(DWORD*& pValues, DWORD& nCount) {
  DWORD total = 0;
  CountValues(REG_DWORD, total);
  // The array belongs to the caller, who must release it with delete[], even when nCount is 0. It
  // is sized by a count made beforehand, and the loop stops at that total, so values added in
  // between cannot overrun it. nCount may end up below the total.
  pValues = new DWORD[total]();
  nCount = 0;
  for (DWORD i = 0; nCount < total; ++i) {
    char name[kNameBuffer];
    DWORD value = 0, cch = kNameBuffer, cb = sizeof value, type = REG_NONE;
    LONG rc = RegEnumValueA(m_hKey, i, name, &cch, nullptr, &type, (LPBYTE)&value, &cb);
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) break;
    if (rc == ERROR_SUCCESS && type == REG_DWORD) pValues[nCount++] = value;
  }
  return TRUE;
}

BOOL CRegistryKey::GetStringValues(CString*& pValues, DWORD& nCount) {
  DWORD total = 0;
  CountValues(REG_SZ, total);
  // Handed to the caller, who frees it with delete[]. Only REG_SZ values are taken, without their
  // names and in enumeration order.
  pValues = new CString[total];
  nCount = 0;
  for (DWORD i = 0; nCount < total; ++i) {
    char name[kNameBuffer];
    char data[kStringBuffer + 1] = {};
    DWORD cch = kNameBuffer, cb = kStringBuffer, type = REG_NONE;
    LONG rc = RegEnumValueA(m_hKey, i, name, &cch, nullptr, &type, (LPBYTE)data, &cb);
    if (rc == ERROR_MORE_DATA) {
      // Too long for the usual buffers: read this entry again with larger ones.
      std::vector<char> bigName(kLargeStringBuffer), bigData(kLargeStringBuffer + 1, 0);
      cch = kLargeStringBuffer;
      cb = kLargeStringBuffer;
      rc = RegEnumValueA(m_hKey, i, bigName.data(), &cch, nullptr, &type, (LPBYTE)bigData.data(), &cb);
      if (rc == ERROR_SUCCESS && type == REG_SZ) pValues[nCount++] = CString(bigData.data());
      // A 300-byte string fails the first read and succeeds in this second one. An entry too long
      // even for the larger buffers is skipped, while any other error falls through to the check
      // below and ends the loop.
      if (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) continue;
    }
    if (rc != ERROR_SUCCESS) break;
    if (type == REG_SZ) pValues[nCount++] = CString(data);
  }
  return TRUE;
}

BOOL CRegistryKey::GetBinaryValues(CByteArray*& pValues, DWORD& nCount) {
  DWORD total = 0;
  CountValues(REG_BINARY, total);
  pValues = new CByteArray[total];
  nCount = 0;
  std::vector<char> name(kValueNameBuffer);
  for (DWORD i = 0; nCount < total; ++i) {
    DWORD cch = kValueNameBuffer, cb = 0, type = REG_NONE;
    // With no data buffer the call delivers the name, the type and the size in cb; the data is
    // then read by name into an array of exactly that size.
    LONG rc = RegEnumValueA(m_hKey, i, name.data(), &cch, nullptr, &type, nullptr, &cb);
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) break;
    if (rc != ERROR_SUCCESS || type != REG_BINARY) continue;
    CByteArray& out = pValues[nCount];
    out.SetSize(cb);
    if (cb && RegQueryValueExA(m_hKey, name.data(), nullptr, &type, out.GetData(), &cb) != ERROR_SUCCESS) {
      // nCount has not advanced, so the next binary value reuses this slot.
      out.SetSize(0);
      continue;
    }
    // The value may have shrunk between the two calls, so the array is trimmed to the bytes really
    // read. An empty value skips the read and still counts, as an empty array.
    out.SetSize(cb);
    ++nCount;
  }
  return TRUE;
}

BOOL CRegistryKey::GetLastWriteTime(FILETIME& ftLastWrite) {
  return RegQueryInfoKeyA(m_hKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, &ftLastWrite) == ERROR_SUCCESS;
}

// A FILETIME counts units of 100 ns, so its low 32 bits wrap around after about 429 seconds. The
// result can show that the time changed, but not which of two times is later, and it may be
// negative.
BOOL CRegistryKey::GetLastWriteTimeLow(int& nLow) {
  FILETIME ft{};
  if (!GetLastWriteTime(ft)) return FALSE;
  nLow = (int)ft.dwLowDateTime;
  return TRUE;
}

BOOL CRegistryKey::KeyExists(LPCSTR lpszPath, LPCSTR lpszKeyName) {
  if (!lpszKeyName) return FALSE;
  // An open key limits the search to its own tree; without one, lpszPath is tried below each root
  // hive in turn. A match at any depth counts, not just a direct subkey.
  if (m_hKey) return SearchFrom(m_hKey, lpszPath, lpszKeyName, false);
  for (HKEY root : kRoots)
    if (SearchFrom(root, lpszPath, lpszKeyName, false)) return TRUE;
  return FALSE;
}

BOOL CRegistryKey::ValueExists(LPCSTR lpszPath, LPCSTR lpszValueName) {
  if (!lpszValueName) return FALSE;
  if (m_hKey) return SearchFrom(m_hKey, lpszPath, lpszValueName, true);
  for (HKEY root : kRoots)
    if (SearchFrom(root, lpszPath, lpszValueName, true)) return TRUE;
  return FALSE;
}

BOOL CRegistryKey::SearchKeyPath(HKEY hRoot, LPCSTR lpszStartPath, LPCSTR lpszKeyName, CString& strPath) {
  if (!lpszKeyName) return FALSE;
  CString start(lpszStartPath);
  // A null start path stays null, so that the paths found are built without a leading backslash.
  const CString* pStart = lpszStartPath ? &start : nullptr;
  CString found;
  if (hRoot) {
    if (!FindKeyPath(hRoot, pStart, lpszKeyName, found)) return FALSE;
    // With a given root the path is appended to what strPath already holds, whereas the search
    // over the root hives below replaces it. The result does not say which hive matched.
    strPath += found;
    return TRUE;
  }
  for (HKEY root : kRoots) {
    if (FindKeyPath(root, pStart, lpszKeyName, found)) {
      strPath = found;
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CRegistryKey::SetKeyDWORD(HKEY hKeyParent, LPCSTR lpszSubkey, DWORD dwValue, LPCSTR lpszValueName,
                               REGSAM samDesired) {
  return SetKeyBinaryTyped(hKeyParent, lpszSubkey, REG_DWORD, (const BYTE*)&dwValue, sizeof dwValue, lpszValueName,
                           samDesired);
}

BOOL CRegistryKey::SetKeyBinary(HKEY hKeyParent, LPCSTR lpszSubkey, const BYTE* pData, DWORD nBytes,
                                LPCSTR lpszValueName, REGSAM samDesired) {
  return SetKeyBinaryTyped(hKeyParent, lpszSubkey, REG_BINARY, pData, nBytes, lpszValueName, samDesired);
}

BOOL CRegistryKey::ReadKeyDWORD(HKEY hKeyParent, LPCSTR lpszSubkey, DWORD& dwValue, LPCSTR lpszValueName,
                                REGSAM samDesired) {
  CRegistryKey key;
  if (!key.Open(hKeyParent, lpszSubkey, samDesired)) return FALSE;
  DWORD value = 0, type = 0, size = sizeof value;
  if (RegQueryValueExA(key.m_hKey, lpszValueName, nullptr, &type, (LPBYTE)&value, &size) != ERROR_SUCCESS)
    return FALSE;
  if (type != REG_DWORD && type != REG_DWORD_BIG_ENDIAN) return FALSE;
  dwValue = value;
  return TRUE;
}

BOOL CRegistryKey::ReadKeyBinary(HKEY hKeyParent, LPCSTR lpszSubkey, LPBYTE pData, DWORD& nBytes,
                                 LPCSTR lpszValueName, REGSAM samDesired) {
  CRegistryKey key;
  return key.Open(hKeyParent, lpszSubkey, samDesired) && key.QueryBinaryValue(pData, nBytes, lpszValueName);
}

BOOL CRegistryKey::ReadKeyString(HKEY hKeyParent, LPCSTR lpszSubkey, CString& strValue, LPCSTR lpszValueName,
                                 REGSAM samDesired) {
  CRegistryKey key;
  return key.Open(hKeyParent, lpszSubkey, samDesired) && key.QueryStringValue(strValue, lpszValueName);
}

BOOL CRegistryKey::DeleteKeyValue(HKEY hKeyParent, LPCSTR lpszSubkey, LPCSTR lpszValueName, REGSAM samDesired) {
  CRegistryKey key;
  return key.Open(hKeyParent, lpszSubkey, samDesired) && key.DeleteValue(lpszValueName);
}

BOOL CRegistryKey::SetKeyBinaryTyped(HKEY hKeyParent, LPCSTR lpszSubkey, DWORD dwType, const BYTE* pData,
                                     DWORD nBytes, LPCSTR lpszValueName, REGSAM samDesired) {
  CRegistryKey key;
  // Tries to open first and creates the key only if that fails.
  if (!key.Open(hKeyParent, lpszSubkey, samDesired) && !key.Create(hKeyParent, lpszSubkey, samDesired)) return FALSE;
  if (RegSetValueExA(key.m_hKey, lpszValueName, 0, dwType, pData, nBytes) != ERROR_SUCCESS) return FALSE;
  // Forces the change to disk before returning. FALSE from here means the flush failed, although
  // the value has already been set.
  return RegFlushKey(key.m_hKey) == ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------------------------
// CStringTripleList

CStringTripleList::CStringTripleList() : m_pHead(nullptr), m_nCount(0) {}

CStringTripleList::~CStringTripleList() {
  while (m_pHead) {
    Node* next = m_pHead->pNext;
    delete m_pHead;
    m_pHead = next;
  }
}

BOOL CStringTripleList::Append(LPCSTR lpsz1, LPCSTR lpsz2, LPCSTR lpsz3) {
  // The number is the count before the append, so three appends to an empty list get 0, 1 and 2.
  Node* node = new Node{CString(lpsz1), CString(lpsz2), CString(lpsz3), m_nCount, nullptr};
  Node** link = &m_pHead;
  while (*link) link = &(*link)->pNext;
  *link = node;
  ++m_nCount;
  return TRUE;
}

// Puts the new node before the first one whose number is not smaller; nNumber equal to the count
// is still accepted. Existing nodes keep their numbers: inserting 1 into 0, 1, 2 gives 0, 1, 1, 2
// with the new node ahead of the old 1.
BOOL CStringTripleList::Insert(LPCSTR lpsz1, LPCSTR lpsz2, LPCSTR lpsz3, int nNumber) {
  if (nNumber > m_nCount) return FALSE;
  Node** link = &m_pHead;
  while (*link && (*link)->nNumber < nNumber) link = &(*link)->pNext;
  *link = new Node{CString(lpsz1), CString(lpsz2), CString(lpsz3), nNumber, *link};
  ++m_nCount;
  return TRUE;
}

BOOL CStringTripleList::Remove(LPCSTR lpsz1, LPCSTR lpsz2, LPCSTR lpsz3) {
  // Walks the links rather than the nodes, so unlinking the head needs no special case. Only the
  // first triple with all three strings equal is removed.
  for (Node** link = &m_pHead; *link; link = &(*link)->pNext) {
    Node* node = *link;
    if (node->str1 == CString(lpsz1) && node->str2 == CString(lpsz2) && node->str3 == CString(lpsz3)) {
      *link = node->pNext;
      delete node;
      --m_nCount;
      return TRUE;
    }
  }
  return FALSE;
}

BOOL CStringTripleList::RemoveByNumber(int nNumber) {
  if (nNumber >= m_nCount) return FALSE;
  for (Node** link = &m_pHead; *link; link = &(*link)->pNext) {
    Node* node = *link;
    if (node->nNumber == nNumber) {
      *link = node->pNext;
      delete node;
      --m_nCount;
      return TRUE;
    }
  }
  // The count only follows nodes that really went.
  return FALSE;
}

BOOL CStringTripleList::SaveToFile(LPCSTR lpszPath) {
  // Binary mode keeps the NULs and "\r\n" as written. An existing file is emptied here, so a later
  // failure leaves it incomplete.
  FILE* f = AfxOpenStdioStream(NativePath(lpszPath), "wb");
  if (!f) return FALSE;
  bool ok = true;
  auto piece = [&](const CString& s) {
    // Each piece goes out with its terminating NUL.
    if (std::fwrite(s.GetString(), 1, (size_t)s.GetLength() + 1, f) != (size_t)s.GetLength() + 1) ok = false;
  };
  int ordinal = 1;
  // Numbers the records by position from 1, independent of nNumber. The first record with the
  // strings "a", "b" and "c" takes 23 bytes, ten of them terminating NULs, which a reader of the
  // file has to expect.
  for (Node* node = m_pHead; node && ordinal <= m_nCount; node = node->pNext, ++ordinal) {
    CString number;
    number.Format("%d", ordinal);
    piece("(*");
    piece(number);
    piece("*)");
    piece("\t");
    piece(node->str1);
    piece("\t");
    piece(node->str2);
    piece("\t");
    piece(node->str3);
    piece("\r\n");
  }
  if (std::fflush(f) != 0) ok = false;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Buffered data may fail to reach the file only at this point, so the result of closing counts
  // as well. After a failed write the code still gets here, so the stream is closed either way.
  if (std::fclose(f) != 0) ok = false;
  return ok ? TRUE : FALSE;
}
