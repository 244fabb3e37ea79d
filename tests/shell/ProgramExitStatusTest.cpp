// The program's exit status: 0 after its own exit, 1 after a start that failed, so that whoever
// started it (a shell, make) can tell the two apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/AppSettings.h"
#include "helpers/ChildProcess.h"
#include "shell/MainDialog.h"
#include "shell/QuovantaApp.h"
#include "shell/ShellTestSupport.h"
#include "testing/ModalAnswers.h"
#include "ui/WinApp.h"

namespace {

// Ends the program through its own exit (WM_CLOSE) once a good start-up is over.
class CClosingMainDialog : public CMainDialog {
 public:
  CClosingMainDialog(long lTaskId, int nAttempt) : CMainDialog(nullptr, lTaskId, nAttempt) {}

 protected:
  afx_msg void OnTimer(UINT_PTR nIDEvent) {
    CMainDialog::OnTimer(nIDEvent);
    if (nIDEvent == IDT_STARTUP && m_bStartupFinished && !m_bStartupFailed && !m_bClosing) {
      m_bClosing = TRUE;
      PostMessage(WM_CLOSE);
    }
  }
  BOOL m_bClosing = FALSE;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClosingMainDialog, CMainDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

class CClosingApp : public CQuovantaApp {
 public:
  CMainDialog* NewMainDialog(int nAttempt) override { return new CClosingMainDialog(m_lTaskId, nAttempt); }
};

}  // namespace

QV_CHILD_MAIN(qv_program_to_its_end) {
  // The boxes of a failed start are answered at once (cancel), as no one sits at this screen.
  qvtest::ModalAnswers::Install();
  CClosingApp app;
  char name[] = "quovantero";
  char* argv[] = {name, nullptr};
  return AfxWinMain(1, argv);
}

namespace {

class ProgramExitStatusTest : public qvtest::ChildProgramTest {};

TEST_F(ProgramExitStatusTest, TellsItsOwnEndFromAFailedStart) {
  struct Case {
    const char* what;
    bool database;
    int status;
  } cases[] = {
      {"a good start ended by the program's own exit", true, 0},
      {"a start without its channel database", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(qvtest::StartupDatabasePath().c_str());
    if (c.database) qvtest::MakeStartupDatabase();
    // Not the first run: no question keeps the start-up open.
    CAppSettings().SetFirstRun(FALSE);
    m_program = qvtest::StartChild("qv_program_to_its_end");
    ASSERT_GT(m_program, 0);
    // A hung program is killed by the wait.
    EXPECT_EQ(WaitProgram(60000), c.status);
  }
}

}  // namespace
