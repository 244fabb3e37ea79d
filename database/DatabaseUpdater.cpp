#include "database/DatabaseUpdater.h"

#include <mutex>

#include "database/ClientDBManager.h"
#include "foundation/Constants.h"

namespace {

std::mutex g_addressLock;
CString g_strUpdateServerAddress;
bool g_bAddressSet = false;

}  // namespace

CString GetUpdateServerAddress() {
  std::lock_guard<std::mutex> lock(g_addressLock);
  return g_bAddressSet ? g_strUpdateServerAddress : GetUpdateConnectorLocation();
}

void SetUpdateServerAddress(const CString& strAddress) {
  std::lock_guard<std::mutex> lock(g_addressLock);
  g_strUpdateServerAddress = strAddress;
  g_bAddressSet = true;
}

CDatabaseUpdater::CDatabaseUpdater() : CDatabaseUpdater(nullptr) {}

CDatabaseUpdater::CDatabaseUpdater(CClientDBManager* pDBManager)
    : m_lStationVersion(1), m_lStationTypeVersion(1), m_lBannerTargetVersion(1), m_lPlayerTypeVersion(1),
      m_lCategoryVersion(1), m_lUpdateInterval(20), m_pDBManager(pDBManager) {
  Reset();
}

CDatabaseUpdater::~CDatabaseUpdater() { Reset(); }

BOOL CDatabaseUpdater::Reset() {
  ResetDocument();
  m_StationList0.RemoveAll();
  m_StationList1.RemoveAll();
  m_StationTypeList0.RemoveAll();
  m_StationTypeList1.RemoveAll();
  m_CategoryList0.RemoveAll();
  m_CategoryList1.RemoveAll();
  m_PlayerTypeList0.RemoveAll();
  m_PlayerTypeList1.RemoveAll();
  m_BannerTargetList0.RemoveAll();
  m_BannerTargetList1.RemoveAll();
  m_lStationVersion = m_lStationTypeVersion = m_lBannerTargetVersion = m_lPlayerTypeVersion = m_lCategoryVersion = 1;
  m_lUpdateInterval = 20;
  m_bStationMergeFailed = m_bBannerTargetMergeFailed = m_bCategoryMergeFailed = FALSE;
  return TRUE;
}

void CDatabaseUpdater::ResetDocument() {
  m_Document.ResetPos();
  m_Document.ParseText("");
}

CString CDatabaseUpdater::BuildRequestUrl(const CString& strAddress, const CString& strGuid, const CString& strVersion,
                                          const char* pszTableName) {
  CString url = strAddress.IsEmpty() ? CString("http://") + GetUpdateServerAddress() : strAddress;
  return url + "?GUID=" + strGuid + "&versionSN=" + strVersion + "&tableName=" + pszTableName;
}

BOOL CDatabaseUpdater::FetchStationUpdates(CString, CString, CString) { return FALSE; }
BOOL CDatabaseUpdater::FetchBannerTargetUpdates(CString, CString, CString) { return FALSE; }
BOOL CDatabaseUpdater::FetchCategoryUpdates(CString, CString, CString) { return FALSE; }
BOOL CDatabaseUpdater::FetchStationTypeUpdates(CString, CString, CString) { return FALSE; }
BOOL CDatabaseUpdater::FetchPlayerTypeUpdates(CString, CString, CString) { return FALSE; }

BOOL CDatabaseUpdater::ApplyStationUpdates() { return FALSE; }
BOOL CDatabaseUpdater::ApplyBannerTargetUpdates() { return FALSE; }
BOOL CDatabaseUpdater::ApplyCategoryUpdates() { return FALSE; }
BOOL CDatabaseUpdater::ApplyStationTypeUpdates() { return FALSE; }
BOOL CDatabaseUpdater::ApplyPlayerTypeUpdates() { return FALSE; }

BOOL CDatabaseUpdater::SaveStationVersion() { return FALSE; }
BOOL CDatabaseUpdater::SaveBannerTargetVersion() { return FALSE; }
BOOL CDatabaseUpdater::SaveCategoryVersion() { return FALSE; }
BOOL CDatabaseUpdater::SaveStationTypeVersion() { return FALSE; }
BOOL CDatabaseUpdater::SavePlayerTypeVersion() { return FALSE; }
BOOL CDatabaseUpdater::SaveTableVersionsVersion() { return FALSE; }
BOOL CDatabaseUpdater::SaveUpdateDBVersion() { return FALSE; }
BOOL CDatabaseUpdater::SaveAutoUpdateFreq() { return FALSE; }
void CDatabaseUpdater::LoadUpdateServerAddress() {}
