/*
 * Ties six Banner columns to members through one exchange routine that serves both reading and
 * writing, and supplies the query for an open that names none.
 */
#include "database/BannerRecordSet.h"

IMPLEMENT_DYNAMIC(CBannerRecordSet, CDaoRecordset)

CBannerRecordSet::CBannerRecordSet(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {
  // Must equal the number of DFX calls in DoFieldExchange, here six; change both together.
  m_nFields = 6;
  m_nDefaultType = dbOpenDynaset;
}

CBannerRecordSet::~CBannerRecordSet() {
  // Closes while the bound members still exist: they are destroyed before the base destructor
  // runs.
  if (IsOpen()) Close();
}

void CBannerRecordSet::DoFieldExchange(CDaoFieldExchange* pFX) {
  pFX->SetFieldType(CDaoFieldExchange::outputColumn);
  DFX_Text(pFX, "[BannerTargetSN]", m_BannerTargetSN, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[ZoneID]", m_ZoneID, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[BannerURL]", m_BannerURL, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[BannerName]", m_BannerName, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[Frequency]", m_Frequency, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Bool(pFX, "[Refresh]", m_Refresh, AFX_DAO_ENABLE_FIELD_CACHE);
}

CString CBannerRecordSet::GetDefaultSQL() { return "SELECT * FROM Banner"; }

CString CBannerRecordSet::GetTableName() { return "Banner"; }
