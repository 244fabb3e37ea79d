// CStationRecordset on Station: the catalogue and the user's own channels.
// Each bound column is a public member, exchanged on every move and Update.
#pragma once

#include "dao/Dao.h"

// Holds one current row at a time, so a value needed after a move must be copied out first. To
// change a row, call Edit or AddNew, then the setters, then Update: a setter alone changes only
// memory, and moving on before Update loses the value.
class CStationRecordset : public CDaoRecordset {
  DECLARE_DYNAMIC(CStationRecordset)
 public:
  explicit CStationRecordset(CDaoDatabase* pDatabase = nullptr);
  ~CStationRecordset() override;
  void DoFieldExchange(CDaoFieldExchange* pFX) override;

  // The text getters return copies: a name taken from row 1 stays as it was after MoveNext has
  // loaded row 2 into the members.
  CString GetStationSN() const { return m_StationSN; }
  CString GetCategorySN() const { return m_CategorySN; }
  CString GetStationTypeSN() const { return m_StationTypeSN; }
  CString GetPlayerTypeSN() const { return m_PlayerTypeSN; }
  CString GetStationName() const { return m_StationName; }
  CString GetWebURL() const { return m_WebURL; }
  // The plain column, not always the address played: with StreamURL "a" and LongStreamURL "b" this
  // gives "a", while GetPlayStreamURL gives "b".
  CString GetStreamURL() const { return m_StreamURL; }
  CString GetCity() const { return m_City; }
  CString GetState() const { return m_State; }
  CString GetUserComments() const { return m_UserComments; }
  // The address to play: LongStreamURL when it is not empty (a single space counts), else StreamURL.
  CString GetPlayStreamURL() const { return m_LongStreamURL != "" ? m_LongStreamURL : m_StreamURL; }

  long GetGenreID() const { return m_GenreID; }
  void SetGenreID(long value) { m_GenreID = value; }
  long GetLanguageID() const { return m_LanguageID; }
  void SetLanguageID(long value) { m_LanguageID = value; }
  long GetCountryID() const { return m_CountryID; }
  void SetCountryID(long value) { m_CountryID = value; }
  long GetBandwidth() const { return m_Bandwidth; }
  void SetBandwidth(long value) { m_Bandwidth = value; }
  long GetQualityRank() const { return m_QualityRank; }
  void SetQualityRank(long value) { m_QualityRank = value; }
  void SetIsUserDefined(long value) { m_IsUserDefined = value; }
  void SetStatusCode(long value) { m_StatusCode = value; }
  void SetRetryCount(long value) { m_RetryCount = value; }

  void SetStationSN(const CString& value) { m_StationSN = value; }
  void SetCategorySN(const CString& value) { m_CategorySN = value; }
  void SetStationTypeSN(const CString& value) { m_StationTypeSN = value; }
  void SetPlayerTypeSN(const CString& value) { m_PlayerTypeSN = value; }
  void SetStationName(const CString& value) { m_StationName = value; }
  void SetWebURL(const CString& value) { m_WebURL = value; }
  void SetStreamURL(const CString& value) { m_StreamURL = value; }
  void SetCity(const CString& value) { m_City = value; }
  void SetState(const CString& value) { m_State = value; }
  void SetUserComments(const CString& value) { m_UserComments = value; }
  // A non-empty value takes over from StreamURL in GetPlayStreamURL; setting an empty text brings
  // StreamURL back.
  void SetLongStreamURL(const CString& value) { m_LongStreamURL = value; }
  void SetDeleteAt(CString value) { m_DeleteAt = value; }

  CString m_StationSN;
  CString m_CategorySN;
  // The numeric members start at 0 because a plain long would otherwise be indeterminate; before a
  // row is loaded, that 0 is not data.
  long m_GenreID = 0;
  CString m_StationTypeSN;
  CString m_PlayerTypeSN;
  long m_LanguageID = 0;
  long m_CountryID = 0;
  CString m_StationName;
  CString m_WebURL;
  CString m_StreamURL;
  CString m_City;
  CString m_State;
  long m_Bandwidth = 0;
  long m_QualityRank = 0;
  CString m_UserComments;
  long m_IsUserDefined = 0;
  long m_IsDeleted = 0;
  CString m_DeleteAt;
  CString m_LongStreamURL;
  // StatusCode comes before RetryCount here but after it in CStationRecord. Both are long, so a
  // copy by position would swap them without an error; copy by name.
  long m_StatusCode = 0;
  long m_RetryCount = 0;
};
