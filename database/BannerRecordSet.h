// CBannerRecordSet on Banner: the link targets, keyed "BT000" to "BT019".
// Each bound column is a public member, exchanged on every move and Update.
#pragma once

#include "dao/Dao.h"

class CBannerRecordSet : public CDaoRecordset {
  DECLARE_DYNAMIC(CBannerRecordSet)
 public:
  explicit CBannerRecordSet(CDaoDatabase* pDatabase = nullptr);
  ~CBannerRecordSet() override;
  void DoFieldExchange(CDaoFieldExchange* pFX) override;

  CString GetDefaultSQL() override;
  virtual CString GetTableName();

  CString GetBannerURL() const { return m_BannerURL; }
  void SetBannerTargetSN(const CString& value) { m_BannerTargetSN = value; }
  void SetBannerURL(const CString& value) { m_BannerURL = value; }
  void SetBannerName(const CString& value) { m_BannerName = value; }

  CString m_BannerTargetSN;
  long m_ZoneID = 0;
  CString m_BannerURL;
  CString m_BannerName;
  long m_Frequency = -1;
  BOOL m_Refresh = FALSE;
};
