/*
 * Links four Category columns to members in both directions; it defines no default query, so the
 * caller gives one, as OpenTable does by turning "Category" into "SELECT * FROM [Category]".
 */
#include "database/CategoryRecordset.h"

IMPLEMENT_DYNAMIC(CCategoryRecordset, CDaoRecordset)

CCategoryRecordset::CCategoryRecordset(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {
  m_nFields = 4;
  m_nDefaultType = dbOpenDynaset;
}

CCategoryRecordset::~CCategoryRecordset() {
  if (IsOpen()) Close();
}

void CCategoryRecordset::DoFieldExchange(CDaoFieldExchange* pFX) {
  // Marks the fields below as result columns, not query parameters; another DFX call here needs
  // m_nFields raised from 4.
  pFX->SetFieldType(CDaoFieldExchange::outputColumn);
  DFX_Text(pFX, "[CategorySN]", m_CategorySN, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[CategoryName]", m_CategoryName, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[IsUserDefined]", m_IsUserDefined, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[IsDeleted]", m_IsDeleted, AFX_DAO_ENABLE_FIELD_CACHE);
}
