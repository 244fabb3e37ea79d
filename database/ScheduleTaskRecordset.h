// CScheduleTaskRecordset on ScheduleTask: scheduled tasks; ActionType 1 plays the station.
// Each bound column is a public member, exchanged on every move and Update.
#pragma once

#include "dao/Dao.h"

// Carries one task row at a time in its members. The getters return copies of the current values,
// and the setters change only the member. A change reaches the table when the caller brackets it
// with Edit or AddNew and Update; a move without Update drops it.
class CScheduleTaskRecordset : public CDaoRecordset {
  DECLARE_DYNAMIC(CScheduleTaskRecordset)
 public:
  explicit CScheduleTaskRecordset(CDaoDatabase* pDatabase = nullptr);
  ~CScheduleTaskRecordset() override;
  void DoFieldExchange(CDaoFieldExchange* pFX) override;

  CString GetStationSN() const { return m_StationSN; }
  CString GetStationName() const { return m_StationName; }
  CString GetDirectory() const { return m_Directory; }
  CString GetFileName() const { return m_FileName; }
  CString GetDefinedTime() const { return m_DefinedTime; }
  void SetStationSN(const CString& value) { m_StationSN = value; }
  void SetStationName(const CString& value) { m_StationName = value; }
  void SetDirectory(CString value) { m_Directory = value; }
  void SetFileName(CString value) { m_FileName = value; }
  void SetDefinedTime(CString value) { m_DefinedTime = value; }

  // The longs start at 0 because, unlike CString, they have no constructor to give them a value.
  long m_TaskID = 0;
  CString m_StationSN;
  CString m_StationName;
  long m_ActionType = 0;
  CString m_Directory;
  CString m_FileName;
  long m_MaxSize = 0;
  long m_MaxTime = 0;
  CString m_DefinedTime;
};
