// CStationListPage: the station page. For now the least the start-up and the frame call: a
// child window from its template with its browser.
#pragma once

#include "core/Afx.h"
#include "shell/StationListViewer.h"
#include "ui/Dialog.h"

class CStationListPage : public CDialog {
 public:
  void FillCountryList() {}
  CStationListViewer* GetStationListViewer() { return &m_browser; }

  CStationListViewer m_browser;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
};
