// CRegistryKey: one open registry key that closes itself, with typed reads and writes, deletion,
// enumeration and searches. Every member reports success as BOOL and none throws.
// CStringTripleList: a small list of string triples kept beside it.
#pragma once

#include "core/Collections.h"
#include "core/String.h"
#include "system/Registry.h"

class CRegistryKey {
 public:
  CRegistryKey();
  ~CRegistryKey();
  CRegistryKey(const CRegistryKey&) = delete;
  CRegistryKey& operator=(const CRegistryKey&) = delete;

  // Opening and closing. On failure the key held before stays held.
  BOOL Open(HKEY hKeyParent, LPCSTR lpszKeyName, REGSAM samDesired = KEY_ALL_ACCESS);
  BOOL Create(HKEY hKeyParent, LPCSTR lpszKeyName, REGSAM samDesired = KEY_ALL_ACCESS);
  BOOL Close();

  // Typed reads: TRUE only when the read succeeds and the value has the expected type. Strings
  // are read through a 256-byte buffer; a longer value fails.
  BOOL QueryDWORDValue(DWORD& dwValue, LPCSTR lpszValueName);
  BOOL QueryStringValue(CString& strValue, LPCSTR lpszValueName);
  BOOL QueryBinaryValue(LPBYTE pData, DWORD& nBytes, LPCSTR lpszValueName);

  // Typed writes under the held key, and under a subkey of it (created when missing).
  BOOL SetStringValue(LPCSTR lpszValue, LPCSTR lpszValueName);
  BOOL SetDWORDValue(DWORD dwValue, LPCSTR lpszValueName);
  BOOL SetBinaryValue(const BYTE* pData, DWORD nBytes, LPCSTR lpszValueName);
  BOOL SetSubkeyDWORD(LPCSTR lpszSubkey, DWORD dwValue, LPCSTR lpszValueName);
  BOOL SetSubkeyString(LPCSTR lpszSubkey, LPCSTR lpszValue, LPCSTR lpszValueName);
  BOOL SetSubkeyBinary(LPCSTR lpszSubkey, const BYTE* pData, DWORD nBytes, LPCSTR lpszValueName);

  // Deletion. DeleteSubKey fails for a subkey with subkeys of its own; DeleteTree empties
  // held\path (bDeleteKey FALSE) or removes it with its whole subtree (TRUE).
  BOOL DeleteValue(LPCSTR lpszValueName);
  BOOL DeleteSubKey(LPCSTR lpszSubKey);
  BOOL DeleteTree(LPCSTR lpszPath, BOOL bDeleteKey);

  // The held key's values of one type. The arrays are allocated here with new[] and freed by the
  // caller with delete[]; nCount is the number of entries filled.
  BOOL CountValues(DWORD dwType, DWORD& nCount);
  BOOL GetDWORDValues(DWORD*& pValues, DWORD& nCount);
  BOOL GetStringValues(CString*& pValues, DWORD& nCount);
  BOOL GetBinaryValues(CByteArray*& pValues, DWORD& nCount);

  BOOL GetLastWriteTime(FILETIME& ftLastWrite);
  BOOL GetLastWriteTimeLow(int& nLow);

  // Depth-first searches by exact (case-sensitive) name below held\path, or, when no key is held,
  // below path in each root hive that opens with full access.
  BOOL KeyExists(LPCSTR lpszPath, LPCSTR lpszKeyName);
  BOOL ValueExists(LPCSTR lpszPath, LPCSTR lpszValueName);
  // Finds a key by name without regard to case below hRoot\lpszStartPath (every root hive when
  // hRoot is NULL) and gives the path, relative to the root, of the key that holds it: appended
  // to strPath with a root given, assigned to it without.
  BOOL SearchKeyPath(HKEY hRoot, LPCSTR lpszStartPath, LPCSTR lpszKeyName, CString& strPath);

  // One-shot helpers that open (or create), act and close. The writers flush the key.
  static BOOL SetKeyDWORD(HKEY hKeyParent, LPCSTR lpszSubkey, DWORD dwValue, LPCSTR lpszValueName, REGSAM samDesired);
  static BOOL SetKeyBinary(HKEY hKeyParent, LPCSTR lpszSubkey, const BYTE* pData, DWORD nBytes,
                           LPCSTR lpszValueName, REGSAM samDesired);
  // REG_DWORD or REG_DWORD_BIG_ENDIAN; the bytes come back as stored.
  static BOOL ReadKeyDWORD(HKEY hKeyParent, LPCSTR lpszSubkey, DWORD& dwValue, LPCSTR lpszValueName,
                           REGSAM samDesired);
  static BOOL ReadKeyBinary(HKEY hKeyParent, LPCSTR lpszSubkey, LPBYTE pData, DWORD& nBytes, LPCSTR lpszValueName,
                            REGSAM samDesired);
  static BOOL ReadKeyString(HKEY hKeyParent, LPCSTR lpszSubkey, CString& strValue, LPCSTR lpszValueName,
                            REGSAM samDesired);
  static BOOL DeleteKeyValue(HKEY hKeyParent, LPCSTR lpszSubkey, LPCSTR lpszValueName, REGSAM samDesired);

 private:
  static BOOL SetKeyBinaryTyped(HKEY hKeyParent, LPCSTR lpszSubkey, DWORD dwType, const BYTE* pData, DWORD nBytes,
                                LPCSTR lpszValueName, REGSAM samDesired);

  HKEY m_hKey;
};

// A singly linked list of string triples, each with a number.
class CStringTripleList {
 public:
  CStringTripleList();
  ~CStringTripleList();
  CStringTripleList(const CStringTripleList&) = delete;
  CStringTripleList& operator=(const CStringTripleList&) = delete;

  // Adds at the end; the new node's number is the count before the append.
  BOOL Append(LPCSTR lpsz1, LPCSTR lpsz2, LPCSTR lpsz3);
  // FALSE when nNumber exceeds the count; else the node goes before the first node whose number
  // is not below nNumber (the others keep their numbers).
  BOOL Insert(LPCSTR lpsz1, LPCSTR lpsz2, LPCSTR lpsz3, int nNumber);
  // Removes the first node whose three strings equal these, byte for byte.
  BOOL Remove(LPCSTR lpsz1, LPCSTR lpsz2, LPCSTR lpsz3);
  // Removes the first node with this number; FALSE when the number is not below the count or no
  // node carries it.
  BOOL RemoveByNumber(int nNumber);
  // Writes each entry as "(*", its ordinal from 1, "*)", a tab, the three strings separated by
  // tabs and CR LF, each of these pieces followed by a NUL byte.
  BOOL SaveToFile(LPCSTR lpszPath);

  int GetCount() const { return m_nCount; }

 private:
  struct Node {
    CString str1, str2, str3;
    int nNumber;
    Node* pNext;
  };
  Node* m_pHead;
  int m_nCount;
};
