// CStationRecord: one Station row held outside a recordset. The fields follow the table's
// columns, except that RetryCount comes before StatusCode.
#pragma once

#include "core/String.h"

class CStationRecord {
 public:
  CStationRecord() = default;
  CStationRecord(const CStationRecord& other) = default;
  CStationRecord& operator=(const CStationRecord& other) = default;
  ~CStationRecord() = default;

  CString StationSN;
  CString CategorySN;
  long GenreID = 0;
  CString StationTypeSN;
  CString PlayerTypeSN;
  long LanguageID = 0;
  long CountryID = 0;
  CString StationName;
  CString WebURL;
  CString StreamURL;
  CString City;
  CString State;
  long Bandwidth = 0;
  long QualityRank = 0;
  CString UserComments;
  long IsUserDefined = 0;
  long IsDeleted = 0;
  CString DeleteAt;
  CString LongStreamURL;
  long RetryCount = 0;
  long StatusCode = 0;
};
