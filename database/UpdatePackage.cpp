#include "database/UpdatePackage.h"

#include "database/ClientDBManager.h"

CUpdatePackage::CUpdatePackage(int nKind) : m_nKind(nKind) {}

CUpdatePackage::~CUpdatePackage() { Discard(); }

int CUpdatePackage::Download(CString strURL) { return Finish(UPR_NO_KEY); }

int CUpdatePackage::Run(const std::vector<CString>& args, BOOL bWait, DWORD* pdwExitCode) {
  return Finish(UPR_NOT_VERIFIED);
}

int CUpdatePackage::Install(CClientDBManager* pManager) { return Finish(UPR_NOT_VERIFIED); }

void CUpdatePackage::Discard() {}

CString CUpdatePackage::DescribeResult(int nResult) { return CString(); }

void CUpdatePackage::SetTimeouts(DWORD dwConnectMs, DWORD dwReceiveMs, DWORD dwTotalMs) {
  m_dwConnectTimeoutMs = dwConnectMs;
  m_dwReceiveTimeoutMs = dwReceiveMs;
  m_dwTotalTimeoutMs = dwTotalMs;
}

int CUpdatePackage::Finish(int nResult) {
  m_nLastResult = nResult;
  return nResult;
}
