// CBannerTargetRecord: one Banner row (a link target) of a table update.
#pragma once

#include "core/String.h"

class CBannerTargetRecord {
 public:
  CBannerTargetRecord() = default;
  CBannerTargetRecord(const CBannerTargetRecord& other) = default;
  CBannerTargetRecord& operator=(const CBannerTargetRecord& other) = default;
  virtual ~CBannerTargetRecord() = default;

  CString BannerTargetSN;
  long ZoneID = 0;
  CString BannerURL;
  CString BannerName;
  long Frequency = 0;
  long Refresh = 0;
};
