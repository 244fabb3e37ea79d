/*
 * Binds the single AutoUpdateFreq column and supplies its own SELECT, so that Open can be called
 * without a statement.
 */
#include "database/UpdateDBRecordSet.h"

IMPLEMENT_DYNAMIC(CUpdateDBRecordSet, CDaoRecordset)

CUpdateDBRecordSet::CUpdateDBRecordSet(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {
  m_nFields = 1;
  m_nDefaultType = dbOpenDynaset;
}

CUpdateDBRecordSet::~CUpdateDBRecordSet() {
  if (IsOpen()) Close();
}

void CUpdateDBRecordSet::DoFieldExchange(CDaoFieldExchange* pFX) {
  pFX->SetFieldType(CDaoFieldExchange::outputColumn);
  DFX_Long(pFX, "[AutoUpdateFreq]", m_AutoUpdateFreq, AFX_DAO_ENABLE_FIELD_CACHE);
}

// Selects all columns of UpdateDB, though only AutoUpdateFreq has a member; the exchange finds it
// by name, not by position.
CString CUpdateDBRecordSet::GetDefaultSQL() { return "SELECT * FROM UpdateDB"; }

CString CUpdateDBRecordSet::GetDefaultDBName() { return CString(); }

CString CUpdateDBRecordSet::GetTableName() { return "UpdateDB"; }
