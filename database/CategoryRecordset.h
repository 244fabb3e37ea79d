// CCategoryRecordset on Category: the category codes and names.
// Each bound column is a public member, exchanged on every move and Update.
#pragma once

#include "dao/Dao.h"

class CCategoryRecordset : public CDaoRecordset {
  DECLARE_DYNAMIC(CCategoryRecordset)
 public:
  explicit CCategoryRecordset(CDaoDatabase* pDatabase = nullptr);
  ~CCategoryRecordset() override;
  void DoFieldExchange(CDaoFieldExchange* pFX) override;

  void SetCategorySN(const CString& value) { m_CategorySN = value; }
  void SetCategoryName(const CString& value) { m_CategoryName = value; }

  CString m_CategorySN;
  CString m_CategoryName;
  long m_IsUserDefined = 0;
  long m_IsDeleted = 0;
};
