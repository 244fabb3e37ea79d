/*
 * Ties the 21 columns of Station to the recordset's public members, so that a row is read and
 * written through plain variables. The constructor sets the column count and the dynaset type
 * before any Open. DoFieldExchange then carries values both ways: into the members on a move, out
 * of them on Update. The class has no default SQL of its own, so the caller of Open supplies the
 * statement.
 */
#include "database/StationRecordset.h"

IMPLEMENT_DYNAMIC(CStationRecordset, CDaoRecordset)

CStationRecordset::CStationRecordset(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) {
  // Must equal the number of DFX calls made under outputColumn below, 21 now; one more column
  // needs a member, a DFX line and 22 here.
  m_nFields = 21;
  m_nDefaultType = dbOpenDynaset;
}

CStationRecordset::~CStationRecordset() {
  // A recordset never opened, or closed already, is skipped. Closing here happens while the bound
  // members still exist; they are gone once the base destructor runs.
  if (IsOpen()) Close();
}

void CStationRecordset::DoFieldExchange(CDaoFieldExchange* pFX) {
  // Has to precede the DFX calls: it marks them as result columns, which m_nFields counts, not as
  // query parameters.
  pFX->SetFieldType(CDaoFieldExchange::outputColumn);
  DFX_Text(pFX, "[StationSN]", m_StationSN, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[CategorySN]", m_CategorySN, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[GenreID]", m_GenreID, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[StationTypeSN]", m_StationTypeSN, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[PlayerTypeSN]", m_PlayerTypeSN, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[LanguageID]", m_LanguageID, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[CountryID]", m_CountryID, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[StationName]", m_StationName, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[WebURL]", m_WebURL, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[StreamURL]", m_StreamURL, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[City]", m_City, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[State]", m_State, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[Bandwidth]", m_Bandwidth, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[QualityRank]", m_QualityRank, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[UserComments]", m_UserComments, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[IsUserDefined]", m_IsUserDefined, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[IsDeleted]", m_IsDeleted, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[DeleteAt]", m_DeleteAt, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Text(pFX, "[LongStreamURL]", m_LongStreamURL, AFX_DAO_TEXT_DEFAULT_SIZE, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[StatusCode]", m_StatusCode, AFX_DAO_ENABLE_FIELD_CACHE);
  DFX_Long(pFX, "[RetryCount]", m_RetryCount, AFX_DAO_ENABLE_FIELD_CACHE);
}
