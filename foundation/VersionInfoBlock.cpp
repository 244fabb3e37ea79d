/*
 * Loads a file's version resource into one heap block and reads strings and fixed fields out of
 * it. The translation table and the fixed info are pointers into that block, so Reset, which Load
 * also begins with, invalidates those handed out before. The selected language and code page, the
 * first translation's after a load, decide which string table GetString reads.
 */
#include "foundation/VersionInfoBlock.h"

#include <cstdlib>
#include <cstring>

BOOL CHeapBlock::Allocate(size_t nSize) {
  // The old block goes first, so its contents are lost even when the new allocation fails.
  Free();
  // A request for 0 bytes still takes one, so that a null pointer can only mean failure.
  m_pData = static_cast<BYTE*>(std::malloc(nSize ? nSize : 1));
  if (!m_pData) return FALSE;
  m_nSize = nSize;
  return TRUE;
}

void CHeapBlock::Free() {
  std::free(m_pData);
  m_pData = nullptr;
  m_nSize = 0;
}

void CHeapBlock::Clear() {
  if (m_pData) std::memset(m_pData, 0, m_nSize);
}

CVersionInfoBlock::CVersionInfoBlock()
    : m_wLanguage(0), m_wCodePage(1252), m_pTranslations(nullptr), m_nTranslations(0), m_pFixedInfo(nullptr) {}

CVersionInfoBlock::~CVersionInfoBlock() { Reset(); }

void CVersionInfoBlock::Reset() {
  m_block.Free();
  m_wLanguage = 0;
  m_wCodePage = 1252;
  m_pTranslations = nullptr;
  m_nTranslations = 0;
  m_pFixedInfo = nullptr;
}

BOOL CVersionInfoBlock::Load(LPCSTR lpszFileName) {
  Reset();
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(lpszFileName, &handle);
  if (size == 0) return FALSE;
  if (!m_block.Allocate(size)) {
    SetLastError(ERROR_OUTOFMEMORY);
    return FALSE;
  }
  if (!GetFileVersionInfoA(lpszFileName, handle, size, m_block.GetData())) {
    Reset();
    return FALSE;
  }
  LPVOID value = nullptr;
  UINT len = 0;
  // A block without complete fixed info fails the load; a missing translation table does not.
  if (!VerQueryValueA(m_block.GetData(), "\\", &value, &len) || len < sizeof(VS_FIXEDFILEINFO)) {
    Reset();
    return FALSE;
  }
  m_pFixedInfo = static_cast<const VS_FIXEDFILEINFO*>(value);
  if (VerQueryValueA(m_block.GetData(), "\\VarFileInfo\\Translation", &value, &len) && len >= sizeof(DWORD)) {
    m_pTranslations = static_cast<const DWORD*>(value);
    m_nTranslations = len / sizeof(DWORD);
    // An entry of 0x04B00409 gives language 0x0409 and code page 0x04B0, which GetString turns
    // into "040904b0".
    m_wLanguage = LOWORD(m_pTranslations[0]);
    m_wCodePage = HIWORD(m_pTranslations[0]);
  }
  return TRUE;
}

CString CVersionInfoBlock::GetString(LPCSTR lpszName) const {
  if (!m_block.GetData() || !lpszName) return CString();
  CString query;
  query.Format("\\StringFileInfo\\%04x%04x\\%s", m_wLanguage, m_wCodePage, lpszName);
  LPVOID value = nullptr;
  UINT len = 0;
  if (!VerQueryValueA(m_block.GetData(), query, &value, &len) || len == 0) return CString();
  return CString(static_cast<LPCSTR>(value), (int)strnlen(static_cast<LPCSTR>(value), len));
}

const DWORD* CVersionInfoBlock::GetTranslation(UINT nIndex) const {
  return nIndex < m_nTranslations ? m_pTranslations + nIndex : nullptr;
}

BOOL CVersionInfoBlock::SelectTranslation(UINT nIndex) {
  const DWORD* t = GetTranslation(nIndex);
  if (!t) return FALSE;
  m_wLanguage = LOWORD(*t);
  m_wCodePage = HIWORD(*t);
  return TRUE;
}

FILETIME CVersionInfoBlock::GetFileDate() const {
  FILETIME ft = {0, 0};
  // FILETIME takes the low half first.
  if (m_pFixedInfo) ft = {m_pFixedInfo->dwFileDateLS, m_pFixedInfo->dwFileDateMS};
  return ft;
}

ULONGLONG CVersionInfoBlock::GetFileVersion64() const {
  // Widened before the shift, which would otherwise lose the high half. 0x00010002 and 0x00030004
  // give 0x0001000200030004.
  return m_pFixedInfo ? ((ULONGLONG)m_pFixedInfo->dwFileVersionMS << 32) | m_pFixedInfo->dwFileVersionLS : 0;
}

ULONGLONG CVersionInfoBlock::GetProductVersion64() const {
  return m_pFixedInfo ? ((ULONGLONG)m_pFixedInfo->dwProductVersionMS << 32) | m_pFixedInfo->dwProductVersionLS : 0;
}
