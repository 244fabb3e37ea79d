/*
 * Binds a numeric key and a name to members, in both directions through one exchange routine.
 */
#include "database/MyFavourRecordset.h"

IMPLEMENT_DYNAMIC(CMyFavourRecordset, CDaoRecordset)

CMyFavourRecordset::CMyFavourRecordset(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {
  // Counts the DFX calls below; binding another column means raising it too.
  m_nFields = 2;
  m_nDefaultType = dbOpenDynaset;
}

CMyFavourRecordset::~CMyFavourRecordset() {
  if (IsOpen()) Close();
}

void CMyFavourRecordset::DoFieldExchange(CDaoFieldExchange* pFX) {
  pFX->SetFieldType(CDaoFieldExchange::outputColumn);
  DFX_Long(pFX, "[FavourSN]", m_FavourSN, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[FavourName]", m_FavourName, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
}
