// CHistoryRecordset on History: stations played.
// Each bound column is a public member, exchanged on every move and Update.
#pragma once

#include "dao/Dao.h"

class CHistoryRecordset : public CDaoRecordset {
  DECLARE_DYNAMIC(CHistoryRecordset)
 public:
  explicit CHistoryRecordset(CDaoDatabase* pDatabase = nullptr);
  ~CHistoryRecordset() override;
  void DoFieldExchange(CDaoFieldExchange* pFX) override;

  long m_ID = 0;
  CString m_StationSN;
  COleDateTime m_StartTime;
  long m_Status = 0;
  long m_PlayerType = 0;
};
