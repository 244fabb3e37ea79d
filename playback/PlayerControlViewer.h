// CPlayerControlViewer: the control bar. For now the least the shell calls.
#pragma once

#include "core/Afx.h"

class CPlayerControlViewer {
 public:
  CPlayerControlViewer() = default;
  virtual ~CPlayerControlViewer() = default;
  virtual void StopMedia() {}
  virtual void PlayStation(CString strStationSN) { m_strLastPlayed = strStationSN; }
  // The station the last play request named.
  CString m_strLastPlayed;
};
