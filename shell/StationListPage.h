// CStationListPage: the station page. For now the least the start-up calls.
#pragma once

#include "core/Afx.h"

class CStationListPage {
 public:
  void FillCountryList() {}
};
