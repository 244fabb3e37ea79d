// CPlayerTypeRecord: one PlayerType row of a table update.
#pragma once

#include "core/String.h"

class CPlayerTypeRecord {
 public:
  CPlayerTypeRecord() = default;
  CPlayerTypeRecord(const CPlayerTypeRecord& other) = default;
  CPlayerTypeRecord& operator=(const CPlayerTypeRecord& other) = default;
  virtual ~CPlayerTypeRecord() = default;

  CString PlayerTypeSN;
  CString PlayerTypeName;
};
