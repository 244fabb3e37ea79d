// CStationTypeRecord: one StationType row of a table update.
#pragma once

#include "core/String.h"

class CStationTypeRecord {
 public:
  CStationTypeRecord() = default;
  CStationTypeRecord(const CStationTypeRecord& other) = default;
  CStationTypeRecord& operator=(const CStationTypeRecord& other) = default;
  virtual ~CStationTypeRecord() = default;

  CString StationTypeSN;
  CString StationTypeName;
};
