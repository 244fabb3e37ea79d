// CVersionInfoBlock: a lighter reader of a file's version block, one translation at a time.
#pragma once

#include "core/Afx.h"
#include "system/VersionInfo.h"

// Holds a heap block (C runtime malloc and free).
class CHeapBlock {
 public:
  CHeapBlock() = default;
  ~CHeapBlock() { Free(); }
  // A copy would free the same block a second time.
  CHeapBlock(const CHeapBlock&) = delete;
  CHeapBlock& operator=(const CHeapBlock&) = delete;
  // A size of 0 succeeds. The bytes are not initialised.
  BOOL Allocate(size_t nSize);
  void Free();
  // Zeroes the block.
  void Clear();
  BYTE* GetData() const { return m_pData; }
  // The size asked for, so 0 after a request for 0 bytes.
  size_t GetSize() const { return m_nSize; }

 private:
  BYTE* m_pData = nullptr;
  size_t m_nSize = 0;
};

// Owns the loaded block and keeps pointers into it, plus the language and code page that the
// string getters use.
class CVersionInfoBlock {
 public:
  CVersionInfoBlock();
  ~CVersionInfoBlock();
  // On FALSE the object is left empty, as after Reset, and what an earlier call loaded is gone.
  BOOL Load(LPCSTR lpszFileName);
  void Reset();

  // "\StringFileInfo\<language><code page>\<name>" of the current translation; "" when absent.
  CString GetString(LPCSTR lpszName) const;
  // This and the getters below read the current translation, so SelectTranslation changes what
  // they return.
  CString GetCompanyName() const { return GetString("CompanyName"); }
  CString GetFileDescription() const { return GetString("FileDescription"); }
  CString GetFileVersion() const { return GetString("FileVersion"); }
  CString GetInternalName() const { return GetString("InternalName"); }
  CString GetLegalCopyright() const { return GetString("LegalCopyright"); }
  CString GetOriginalFilename() const { return GetString("OriginalFilename"); }
  CString GetProductname() const { return GetString("Productname"); }
  CString GetProductVersion() const { return GetString("ProductVersion"); }
  CString GetComments() const { return GetString("Comments"); }
  CString GetLegalTrademarks() const { return GetString("LegalTrademarks"); }
  CString GetPrivateBuild() const { return GetString("PrivateBuild"); }
  CString GetSpecialBuild() const { return GetString("SpecialBuild"); }

  UINT GetTranslationCount() const { return m_nTranslations; }
  // The entry (language in the low word, code page in the high word), or NULL.
  const DWORD* GetTranslation(UINT nIndex) const;
  // FALSE for an index past the table, with the selection unchanged.
  BOOL SelectTranslation(UINT nIndex);
  WORD GetLanguage() const { return m_wLanguage; }
  WORD GetCodePage() const { return m_wCodePage; }

  // NULL until a load succeeds, and valid only until the next Load or Reset.
  const VS_FIXEDFILEINFO* GetFixedInfo() const { return m_pFixedInfo; }
  // Tells which bits of GetFileFlags are valid.
  DWORD GetFileFlagsMask() const { return m_pFixedInfo ? m_pFixedInfo->dwFileFlagsMask : 0; }
  DWORD GetFileFlags() const { return m_pFixedInfo ? m_pFixedInfo->dwFileFlags : 0; }
  DWORD GetFileOS() const { return m_pFixedInfo ? m_pFixedInfo->dwFileOS : 0; }
  DWORD GetFileType() const { return m_pFixedInfo ? m_pFixedInfo->dwFileType : 0; }
  DWORD GetFileSubtype() const { return m_pFixedInfo ? m_pFixedInfo->dwFileSubtype : 0; }
  FILETIME GetFileDate() const;
  // The parts run from the high word down, so two versions compare correctly as plain integers.
  ULONGLONG GetFileVersion64() const;
  ULONGLONG GetProductVersion64() const;

 private:
  WORD m_wLanguage;
  WORD m_wCodePage;
  // Owns the memory that the two pointers below point into.
  CHeapBlock m_block;
  const DWORD* m_pTranslations;
  UINT m_nTranslations;
  const VS_FIXEDFILEINFO* m_pFixedInfo;
};
