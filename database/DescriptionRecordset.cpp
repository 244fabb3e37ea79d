/*
 * Ties four columns of a dynaset to members through one exchange routine, which the DAO base class
 * runs for reading and writing alike.
 */
#include "database/DescriptionRecordset.h"

IMPLEMENT_DYNAMIC(CDescriptionRecordset, CDaoRecordset)

CDescriptionRecordset::CDescriptionRecordset(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {
  // Must equal the number of DFX calls in DoFieldExchange, so a column added there raises it too.
  m_nFields = 4;
  m_nDefaultType = dbOpenDynaset;
}

CDescriptionRecordset::~CDescriptionRecordset() {
  if (IsOpen()) Close();
}

void CDescriptionRecordset::DoFieldExchange(CDaoFieldExchange* pFX) {
  pFX->SetFieldType(CDaoFieldExchange::outputColumn);
  DFX_Text(pFX, "[DescriptionSN]", m_DescriptionSN, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[StationSN]", m_StationSN, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[DescriptionValue]", m_DescriptionValue, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[IsExpired]", m_IsExpired, AFX_DAO_ENABLE_FIELD_CACHE);
}

// Changes only the member; the row follows when Update runs after Edit or AddNew.
void CDescriptionRecordset::SetDescriptionSN(CString value) { m_DescriptionSN = value; }
