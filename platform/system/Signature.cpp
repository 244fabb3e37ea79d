#include "system/Signature.h"

CString AfxEncodeBase64(const void* pData, size_t nSize) { return CString(); }

BOOL AfxDecodeBase64(LPCSTR pszText, size_t nExpected, std::string& bytes) { return FALSE; }

AFX_SIGNATURE_RESULT AfxVerifySignature(const void* pData, size_t nSize, LPCSTR pszSignature, LPCSTR pszPublicKey) {
  return SIG_NO_KEY;
}

BOOL AfxMakeSigningKeyPair(CString& strPublicKey, std::string& secretKey) { return FALSE; }

CString AfxSignData(const void* pData, size_t nSize, const std::string& secretKey) { return CString(); }

CVerifiedFile::~CVerifiedFile() { Close(); }

AFX_SIGNATURE_RESULT CVerifiedFile::Open(LPCSTR pszPath, LPCSTR pszSignature, LPCSTR pszPublicKey,
                                         ULONGLONG nMaxSize) {
  return SIG_NO_KEY;
}

void CVerifiedFile::Close() {}

BOOL CVerifiedFile::CreateProcess(const std::vector<CString>& args, LPCSTR pszFolder, LPPROCESS_INFORMATION pInfo) {
  return FALSE;
}

BOOL CVerifiedFile::WriteCopy(LPCSTR pszPath) const { return FALSE; }
