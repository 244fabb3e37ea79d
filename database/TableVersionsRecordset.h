// CTableVersionsRecordset on TableVersions: the local version of each table id.
// Each bound column is a public member, exchanged on every move and Update.
#pragma once

#include "dao/Dao.h"

class CTableVersionsRecordset : public CDaoRecordset {
  DECLARE_DYNAMIC(CTableVersionsRecordset)
 public:
  explicit CTableVersionsRecordset(CDaoDatabase* pDatabase = nullptr);
  ~CTableVersionsRecordset() override;
  void DoFieldExchange(CDaoFieldExchange* pFX) override;

  long m_ID = 0;
  long m_VersionID = 0;
  long m_TableNameID = 0;
  CString m_TableName;
  CString m_UpdatedDate;
};
