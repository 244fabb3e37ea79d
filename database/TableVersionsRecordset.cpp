/*
 * Maps the five TableVersions columns to members in both directions, with the column count and
 * dynaset type set before Open and a recordset still open closed on destruction.
 */
#include "database/TableVersionsRecordset.h"

IMPLEMENT_DYNAMIC(CTableVersionsRecordset, CDaoRecordset)

CTableVersionsRecordset::CTableVersionsRecordset(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {
  // Matches the five DFX calls in DoFieldExchange; a column added there needs 6 here.
  m_nFields = 5;
  m_nDefaultType = dbOpenDynaset;
}

CTableVersionsRecordset::~CTableVersionsRecordset() {
  if (IsOpen()) Close();
}

void CTableVersionsRecordset::DoFieldExchange(CDaoFieldExchange* pFX) {
  pFX->SetFieldType(CDaoFieldExchange::outputColumn);
  DFX_Long(pFX, "[ID]", m_ID, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[VersionID]", m_VersionID, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[TableNameID]", m_TableNameID, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[TableName]", m_TableName, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[UpdatedDate]", m_UpdatedDate, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
}
