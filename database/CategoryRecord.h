// CCategoryRecord: one Category row of a table update.
#pragma once

#include "core/String.h"

struct CCategoryRecord {
  CCategoryRecord() = default;
  CCategoryRecord(const CCategoryRecord& other) = default;
  CCategoryRecord& operator=(const CCategoryRecord& other) = default;
  ~CCategoryRecord() = default;

  CString CategorySN;
  CString CategoryName;
  long IsUserDefined = 0;
  long IsDeleted = 0;
};
