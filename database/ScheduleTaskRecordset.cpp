/*
 * Maps nine task columns to members. The framework calls DoFieldExchange for reading and for
 * writing, so one list of bindings serves both.
 */
#include "database/ScheduleTaskRecordset.h"

IMPLEMENT_DYNAMIC(CScheduleTaskRecordset, CDaoRecordset)

CScheduleTaskRecordset::CScheduleTaskRecordset(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {
  // Four longs and five texts are bound below; the count must change together with that list.
  m_nFields = 9;
  m_nDefaultType = dbOpenDynaset;
}

CScheduleTaskRecordset::~CScheduleTaskRecordset() {
  if (IsOpen()) Close();
}

void CScheduleTaskRecordset::DoFieldExchange(CDaoFieldExchange* pFX) {
  // Has to come before the DFX calls, which it marks as columns rather than parameters.
  pFX->SetFieldType(CDaoFieldExchange::outputColumn);
  DFX_Long(pFX, "[TaskID]", m_TaskID, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[StationSN]", m_StationSN, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[StationName]", m_StationName, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[ActionType]", m_ActionType, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[Directory]", m_Directory, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[FileName]", m_FileName, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[MaxSize]", m_MaxSize, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[MaxTime]", m_MaxTime, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[DefinedTime]", m_DefinedTime, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
}
