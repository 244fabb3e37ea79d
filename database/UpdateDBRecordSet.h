// CUpdateDBRecordSet on UpdateDB: one row, the seconds between background update checks.
// Each bound column is a public member, exchanged on every move and Update.
#pragma once

#include "dao/Dao.h"

class CUpdateDBRecordSet : public CDaoRecordset {
  DECLARE_DYNAMIC(CUpdateDBRecordSet)
 public:
  explicit CUpdateDBRecordSet(CDaoDatabase* pDatabase = nullptr);
  ~CUpdateDBRecordSet() override;
  void DoFieldExchange(CDaoFieldExchange* pFX) override;

  CString GetDefaultSQL() override;
  CString GetDefaultDBName() override;
  virtual CString GetTableName();

  long m_AutoUpdateFreq = 0;
};
