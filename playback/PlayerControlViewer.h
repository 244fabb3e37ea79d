// CPlayerControlViewer: the control bar. For now the least the shell and the frame call: a child
// window from its template.
#pragma once

#include "core/Afx.h"
#include "ui/Dialog.h"

class CPlayerControlViewer : public CDialog {
 public:
  CPlayerControlViewer() = default;
  ~CPlayerControlViewer() override = default;
  virtual void StopMedia() {}
  virtual void PlayStation(CString strStationSN) {}
  virtual void SetCompactMode(BOOL bCompact) {}
  virtual void ShowAlwaysOnTopButtons(BOOL bOnTop) {}
  // The kind of player the bar works with.
  int GetCurrentPlayerKind() const { return m_nPlayerKind; }

  int m_nPlayerKind = 0;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
};
