// What the shell tests share: a channel database with the lookups in the common folder, a main
// dialog that writes down its checkpoints, and an application object that makes it.
#pragma once

#include <signal.h>

#include <string>
#include <vector>

#include "helpers/DataRoot.h"
#include "helpers/RecordingPlaceholders.h"
#include "shell/MainDialog.h"
#include "shell/QuovantaApp.h"
#include "testing/TrayHostSeam.h"

namespace qvtest {

// The rows every start needs, and a station per QualityRank of the list.
std::vector<std::string> StartupRows();
// A database in the data root's common folder, with StartupRows() and the extra rows, and the
// password setting pointed at the fixtures' password.
void MakeStartupDatabase(const std::vector<std::string>& extraRows = {});
std::string StartupDatabasePath();

class CUncreatableFrame : public CTabPagesViewer {
 public:
  using CTabPagesViewer::CTabPagesViewer;
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd) override { return FALSE; }
};

class CRecordingMainDialog : public CMainDialog {
 public:
  CRecordingMainDialog(long lTaskId, int nAttempt) : CMainDialog(nullptr, lTaskId, nAttempt) {}
  std::vector<int> checkpoints;
  // The process ends with SIGKILL right after this checkpoint is stored (-1: never).
  int killAfter = -1;
  // The frame's window cannot be made.
  bool frameFails = false;
  // Where the checkpoints of every attempt go too (nullptr: nowhere).
  std::vector<int>* everyCheckpoint = nullptr;

  CRecordingFrame* Frame() const { return RecordingFrame(m_pFrame); }
  CRecordingTrayIconWnd* Tray() const { return static_cast<CRecordingTrayIconWnd*>(m_pTrayIconWnd); }

 protected:
  CTabPagesViewer* NewFrame(int nDisplayMode) override {
    if (frameFails) return new CUncreatableFrame(this, nDisplayMode);
    return new CRecordingFrame(this, nDisplayMode);
  }
  CTrayIconWnd* NewTrayIconWnd() override { return new CRecordingTrayIconWnd(this); }
  void SetCheckpoint(int nCode) override {
    checkpoints.push_back(nCode);
    if (everyCheckpoint) everyCheckpoint->push_back(nCode);
    CMainDialog::SetCheckpoint(nCode);
    if (nCode == killAfter) raise(SIGKILL);
  }
};

class CTestQuovantaApp : public CQuovantaApp {
 public:
  CMainDialog* NewMainDialog(int nAttempt) override {
    auto* d = new CRecordingMainDialog(m_lTaskId, nAttempt);
    d->killAfter = killAfter;
    d->frameFails = frameFails;
    d->everyCheckpoint = &checkpoints;
    attempts.push_back(nAttempt);
    last = d;
    return d;
  }
  CRecordingMainDialog* last = nullptr;
  int killAfter = -1;
  bool frameFails = false;
  // The attempts made, and the checkpoints they wrote, in order.
  std::vector<int> attempts;
  std::vector<int> checkpoints;
};

// A data root, a tray host and the program's application object; each test starts the program
// itself, as often as it needs, and whatever runs at its end is ended.
class ProgramTest : public DataRootTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // One creation attempt, then the messages it posted; the main dialog or nullptr.
  CMainDialog* StartProgram();
  void StopProgram();
  static bool QuitPosted();

  FakeTrayHost tray;
  CTestQuovantaApp app;
};

// A data root with the start-up database, not at its first run, for tests that run the program
// in a child process (m_program), which is killed at the end if it still runs.
class ChildProgramTest : public DataRootTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Its exit code, 128 + signal, or -1 when it did not end in time.
  int WaitProgram(int timeoutMs = 30000);
  pid_t m_program = -1;
};

// TRUE once the file exists, polled for at most timeoutMs.
bool WaitForFile(const std::string& path, int timeoutMs = 60000);

}  // namespace qvtest
