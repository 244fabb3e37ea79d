// What the benchmarks that show the station browser share: a host dialog that Enter and Escape do
// not close, and a browser that reads from the benchmark's own database manager.
#pragma once

#include "database/ClientDBManager.h"
#include "shell/StationListViewer.h"
#include "ui/Dialog.h"

class CBenchHost : public CDialog {
 protected:
  void OnOK() override {}
  void OnCancel() override {}
};

class CBenchViewer : public CStationListViewer {
 public:
  explicit CBenchViewer(CClientDBManager* pManager) : m_pManager(pManager) {}

 protected:
  CClientDBManager* GetDBManager() override { return m_pManager; }
  CClientDBManager* m_pManager;
};
