/*
 * Maps five columns of a dynaset to typed members, with a single routine serving both directions
 * of the exchange.
 */
#include "database/HistoryRecordset.h"

IMPLEMENT_DYNAMIC(CHistoryRecordset, CDaoRecordset)

CHistoryRecordset::CHistoryRecordset(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {
  // Counts the DFX calls below; the two change together.
  m_nFields = 5;
  m_nDefaultType = dbOpenDynaset;
}

CHistoryRecordset::~CHistoryRecordset() {
  if (IsOpen()) Close();
}

void CHistoryRecordset::DoFieldExchange(CDaoFieldExchange* pFX) {
  // Has to precede the DFX calls, which then bind result columns and not query parameters.
  pFX->SetFieldType(CDaoFieldExchange::outputColumn);
  DFX_Long(pFX, "[ID]", m_ID, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[StationSN]", m_StationSN, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_DateTime(pFX, "[StartTime]", m_StartTime, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[Status]", m_Status, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[PlayerType]", m_PlayerType, AFX_DAO_ENABLE_FIELD_CACHE);
}
