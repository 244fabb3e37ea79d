// CMyFavourRecordset on MyFavour: the favourite groups.
// Each bound column is a public member, exchanged on every move and Update.
#pragma once

#include "dao/Dao.h"

class CMyFavourRecordset : public CDaoRecordset {
  DECLARE_DYNAMIC(CMyFavourRecordset)
 public:
  explicit CMyFavourRecordset(CDaoDatabase* pDatabase = nullptr);
  ~CMyFavourRecordset() override;
  void DoFieldExchange(CDaoFieldExchange* pFX) override;

  long m_FavourSN = 0;
  CString m_FavourName;
};
