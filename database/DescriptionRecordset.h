// CDescriptionRecordset on Description: texts about stations.
// Each bound column is a public member, exchanged on every move and Update.
#pragma once

#include "dao/Dao.h"

class CDescriptionRecordset : public CDaoRecordset {
  DECLARE_DYNAMIC(CDescriptionRecordset)
 public:
  explicit CDescriptionRecordset(CDaoDatabase* pDatabase = nullptr);
  ~CDescriptionRecordset() override;
  void DoFieldExchange(CDaoFieldExchange* pFX) override;

  virtual void SetDescriptionSN(CString value);

  CString m_DescriptionSN;
  CString m_StationSN;
  CString m_DescriptionValue;
  long m_IsExpired = 0;
};
