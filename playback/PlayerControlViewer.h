// CPlayerControlViewer: the control bar. For now the least the shell and the frame call: a child
// window from its template that keeps what it was told.
#pragma once

#include <functional>

#include "core/Afx.h"
#include "ui/Dialog.h"

class CPlayerControlViewer : public CDialog {
 public:
  CPlayerControlViewer() = default;
  ~CPlayerControlViewer() override = default;
  virtual void StopMedia() {
    ++m_nStopCount;
    if (m_fnOnStop) m_fnOnStop();
  }
  virtual void PlayStation(CString strStationSN) { m_strLastPlayed = strStationSN; }
  void SetCompactMode(BOOL bCompact) { m_bCompactMode = bCompact; }
  void ShowAlwaysOnTopButtons(BOOL bOnTop) { m_bAlwaysOnTopShown = bOnTop; }
  // The kind of player the bar works with.
  int GetCurrentPlayerKind() const { return m_nPlayerKind; }

  // The station the last play request named.
  CString m_strLastPlayed;
  int m_nPlayerKind = 0;
  int m_nStopCount = 0;
  BOOL m_bCompactMode = FALSE;
  BOOL m_bAlwaysOnTopShown = FALSE;
  // Runs inside StopMedia, so a caller can see the state playback is stopped in.
  std::function<void()> m_fnOnStop;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
};
