// CStationListViewer: the station browser of a list page. For now the least the frame calls.
#pragma once

#include "core/Afx.h"

class CStationListViewer {
 public:
  CString GetCurrentStationSN() const { return m_strCurrentSN; }
  CString m_strCurrentSN;
};
