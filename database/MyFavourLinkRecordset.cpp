/*
 * Binds three columns of an open recordset to members, so that a move fills them and Update writes
 * them back.
 */
#include "database/MyFavourLinkRecordset.h"

IMPLEMENT_DYNAMIC(CMyFavourLinkRecordset, CDaoRecordset)

CMyFavourLinkRecordset::CMyFavourLinkRecordset(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {
  // Must equal the number of DFX calls in DoFieldExchange, here two longs and one text.
  m_nFields = 3;
  m_nDefaultType = dbOpenDynaset;
}

CMyFavourLinkRecordset::~CMyFavourLinkRecordset() {
  if (IsOpen()) Close();
}

void CMyFavourLinkRecordset::DoFieldExchange(CDaoFieldExchange* pFX) {
  pFX->SetFieldType(CDaoFieldExchange::outputColumn);
  DFX_Long(pFX, "[ID]", m_ID, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[FavourSN]", m_FavourSN, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[StationSN]", m_StationSN, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
}
