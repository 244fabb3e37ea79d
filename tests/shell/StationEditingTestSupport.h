// What the tests of the station commands and the channel editor share: a small channel database
// in the common folder with the lookups and a few stations, its manager, and a way to read rows.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "database/ClientDBManager.h"
#include "database/DatabaseTestSupport.h"
#include "shell/StationDetailDlg.h"

namespace qvtest {

// The lookups every editor needs, a catalogue station, a user channel and a station whose SN
// holds apostrophes, as some server keys do.
std::vector<std::string> StationEditingRows();

class StationDatabaseTest : public DatabasePartsTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A new manager on the same file, as after a restart of the program.
  void ReopenDatabase();
  // Every row of the statement, its columns joined by "|".
  std::vector<std::string> Rows(const char* sql);
  std::string Row(const char* sql);
  std::string DatabasePath() const { return CommonDatabasePath(); }

  std::unique_ptr<CClientDBManager> manager;
};

// The editor over a given manager, with its messages written down and answered from a queue
// (OK when the queue is empty and okByDefault is set, else Cancel).
class CTestStationDetailDlg : public CStationDetailDlg {
 public:
  CTestStationDetailDlg(CClientDBManager* pManager, CString strSN, int nListMode = 0, CString strCategory = "")
      : CStationDetailDlg(nullptr, nullptr, strSN, nListMode, strCategory, "label"), m_pManager(pManager) {}
  using CStationDetailDlg::CheckValues;
  using CStationDetailDlg::OnOK;

  std::vector<std::string> shown;
  std::deque<bool> answers;
  bool okByDefault = false;

 protected:
  CClientDBManager* GetDBManager() override { return m_pManager; }
  BOOL ShowMessage(const CString& strText) override {
    shown.push_back(strText.str());
    if (answers.empty()) return okByDefault;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }

 private:
  CClientDBManager* m_pManager;
};

}  // namespace qvtest
