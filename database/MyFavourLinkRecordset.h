// CMyFavourLinkRecordset on MyFavourLink: a station in a favourite group.
// Each bound column is a public member, exchanged on every move and Update.
#pragma once

#include "dao/Dao.h"

class CMyFavourLinkRecordset : public CDaoRecordset {
  DECLARE_DYNAMIC(CMyFavourLinkRecordset)
 public:
  explicit CMyFavourLinkRecordset(CDaoDatabase* pDatabase = nullptr);
  ~CMyFavourLinkRecordset() override;
  void DoFieldExchange(CDaoFieldExchange* pFX) override;

  CString GetStationSN() const { return m_StationSN; }
  void SetStationSN(CString value) { m_StationSN = value; }
  void SetFavourSN(long value) { m_FavourSN = value; }

  long m_ID = 0;
  long m_FavourSN = 0;
  CString m_StationSN;
};
