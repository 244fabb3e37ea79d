/*
 * Builds the start-up database and starts, stops and cleans up the program for the shell tests,
 * either inside the test process or as a child process. Both fixtures work in the data root of
 * their base class, so they set it up first and give it up last. ProgramTest leaves making the
 * database to the test, which must do so before starting the program; ChildProgramTest makes it
 * itself.
 */
#include "shell/ShellTestSupport.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "foundation/AppSettings.h"
#include "helpers/ChildProcess.h"
#include "helpers/FixtureDatabase.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "system/SpecialFolders.h"

namespace qvtest {

// Stations four and five share rank 4, and the scheduled tasks name stations that have no Station
// row.
std::vector<std::string> StartupRows() {
  return {"INSERT INTO PlayerType VALUES ('PT2', 'WMPPlayer')",
          "INSERT INTO Country VALUES (1, 'United States')",
          "INSERT INTO Genre VALUES (3, 'Music')",
          "INSERT INTO Language VALUES (1, 'English')",
          "INSERT INTO StationType VALUES ('ST1', 'Online Live TV')",
          "INSERT INTO VideoSearchLink VALUES ('Site', 'http://127.0.0.1/search?q=')",
          "INSERT INTO Banner VALUES ('BT018', 2, 'HelpFiles/mainpage.html', 'Main', -1, -1)",
          "INSERT INTO UpdateDB VALUES (1800)",
          "INSERT INTO Station (StationSN, StationName, QualityRank) VALUES ('SSN1', 'One', 1)",
          "INSERT INTO Station (StationSN, StationName, QualityRank) VALUES ('SSN2', 'Two', 2)",
          "INSERT INTO Station (StationSN, StationName, QualityRank) VALUES ('SSN3', 'Three', 3)",
          "INSERT INTO Station (StationSN, StationName, QualityRank) VALUES ('SSN4', 'Four', 4)",
          "INSERT INTO Station (StationSN, StationName, QualityRank) VALUES ('SSN5', 'Five', 4)",
          "INSERT INTO ScheduleTask (TaskID, StationSN, StationName, ActionType) VALUES (7, 'SSN7', 'Seven', 1)",
          "INSERT INTO ScheduleTask (TaskID, StationSN, StationName, ActionType) VALUES (8, 'SSN8', 'Eight', 2)"};
}

// The name is appended as it is, so the folder has to end with a separator.
std::string StartupDatabasePath() { return AfxGetSpecialFolder(CSIDL_COMMON_APPDATA).str() + "Quovantero.dll"; }

void MakeStartupDatabase(const std::vector<std::string>& extraRows) {
  setenv("QUOVANTERO_DB_PASSWORD", kFixturePassword, 1);
  std::vector<std::string> rows = StartupRows();
  // Extra rows follow the standard ones, so added search sites come after 'Site' in table order.
  rows.insert(rows.end(), extraRows.begin(), extraRows.end());
  // An earlier file is removed so that a repeated call starts from an empty database.
  std::remove(StartupDatabasePath().c_str());
  MakeFixtureDatabase(StartupDatabasePath(), rows);
}

void ProgramTest::SetUp() {
  DataRootTest::SetUp();
  ModalAnswers::Reset();
  app.m_pszAppName = "Quovantero";
  app.m_lTaskId = 0;
}

void ProgramTest::TearDown() {
  // The program ends while its data root still exists.
  StopProgram();
  unsetenv("QUOVANTERO_DB_PASSWORD");
  DataRootTest::TearDown();
}

CMainDialog* ProgramTest::StartProgram() {
  EXPECT_TRUE(app.CreateMainDialog(1));
  Pump(20);
  return app.last;
}

void ProgramTest::StopProgram() {
  app.ExitInstance();
  ResetUiState();
}

// The qualified name is needed: a plain QuitPosted() would find this member and call itself
// without end.
bool ProgramTest::QuitPosted() { return qvtest::QuitPosted(); }

void ChildProgramTest::SetUp() {
  DataRootTest::SetUp();
  MakeStartupDatabase();
  // Not the first run: no question keeps the start-up open.
  CAppSettings().SetFirstRun(FALSE);
}

void ChildProgramTest::TearDown() {
  // At -1 nothing is left to end, and kill with -1 would signal every process it may reach. The
  // wait after the kill collects the child.
  if (m_program > 0) {
    kill(m_program, SIGKILL);
    WaitChild(m_program, 5000);
  }
  unsetenv("QUOVANTERO_DB_PASSWORD");
  DataRootTest::TearDown();
}

int ChildProgramTest::WaitProgram(int timeoutMs) {
  int rc = WaitChild(m_program, timeoutMs);
  // A collected pid can be reused by the system, so TearDown must not signal it.
  m_program = -1;
  return rc;
}

bool WaitForFile(const std::string& path, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Only existence is checked, so the writer may not have finished; with a timeout of 0 the file
  // is not looked at.
  while (std::chrono::steady_clock::now() < end) {
    if (access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace qvtest
