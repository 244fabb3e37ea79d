// CDBAutoUpdate: the hidden window of the background table update. For now the least the main
// dialog and the tray window call.
#pragma once

#include "core/Afx.h"
#include "ui/Dialog.h"

class CMainDialog;

class CDBAutoUpdate : public CDialog {
 public:
  explicit CDBAutoUpdate(CMainDialog* pOwner) : m_pOwner(pOwner) {}
  BOOL Start() { return TRUE; }
  void Rearm() {}
  void Disable() {}
  CMainDialog* m_pOwner;
};
