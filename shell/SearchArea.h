// CSearchArea: the search box. For now the least the start-up calls.
#pragma once

#include "core/Afx.h"

class CSearchArea {
 public:
  void FillSearchScopes() {}
};
