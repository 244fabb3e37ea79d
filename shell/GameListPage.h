// CGameListPage: the game page. For now the least the frame calls: a child window from its
// template with its browser.
#pragma once

#include "core/Afx.h"
#include "shell/StationListViewer.h"
#include "ui/Dialog.h"

class CGameListPage : public CDialog {
 public:
  CStationListViewer* GetStationListViewer() { return &m_browser; }

  CStationListViewer m_browser;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
};
