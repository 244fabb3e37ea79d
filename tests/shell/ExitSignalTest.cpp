// The signals that ask the program to end run its own exit path in a real process: the exit
// statement, the database closed with its journal merged, the registry written; a second signal
// or a hung exit path ends it at once.
#include <gtest/gtest.h>


#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "dao/Dao.h"
#include "foundation/AppSettings.h"
#include "helpers/ChildProcess.h"
#include "helpers/FixtureDatabase.h"
#include "shell/ShellTestSupport.h"
#include "system/Registry.h"
#include "system/Tick.h"
#include "testing/ModalAnswers.h"
#include "ui/ModalHook.h"
#include "testing/TestSupport.h"
#include "ui/Signals.h"

namespace {

std::string g_folder;

void Note(const std::string& file) { std::ofstream(g_folder + "/" + file) << "1\n"; }

constexpr char kMarkerKey[] = "Software\\Exit test";

// The program's main dialog; says when its start-up is over, and in "hang" mode its Close
// never ends or "hold-box" for a start-up box that stays open until a signal came.
class CSignalledMainDialog : public CMainDialog {
 public:
  CSignalledMainDialog(long lTaskId, int nAttempt, bool bHang, std::string strMarker)
      : CMainDialog(nullptr, lTaskId, nAttempt), m_bHang(bHang), m_strMarker(std::move(strMarker)) {}

 protected:
  afx_msg void OnTimer(UINT_PTR nIDEvent) {
    BOOL first = nIDEvent == IDT_STARTUP && !m_bFirstTick;
    CMainDialog::OnTimer(nIDEvent);
    if (!first) return;
    // A value set after the start-up in a hive nothing else writes, its key left open: only
    // the end of the process writes it.
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMarkerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
      DWORD one = 1;
      RegSetValueExA(key, m_strMarker.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
    }
    Note("ready");
  }
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & 0xFFF0) == SC_CLOSE && m_bHang) {
      Note("closing");
      for (;;) Sleep(1000);
    }
    CMainDialog::OnSysCommand(nID, lParam);
  }
  bool m_bHang;
  std::string m_strMarker;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSignalledMainDialog, CMainDialog)
  ON_WM_TIMER()
  ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

// The start-up's box stays open until a signal came and its request to close was handled.
BOOL HoldBoxUntilSignal(const AFX_MODAL_REQUEST& request, INT_PTR* pResult) {
  if (request.kind != AfxModalMessageBox) return FALSE;
  Note("box");
  qvtest::PumpUntil([] { return AfxGetExitSignal() != 0; }, 60000);
  qvtest::Pump(200);
  *pResult = IDOK;
  return TRUE;
}

class CSignalledApp : public CQuovantaApp {
 public:
  bool hang = false;
  std::string marker;
  CMainDialog* NewMainDialog(int nAttempt) override {
    return new CSignalledMainDialog(m_lTaskId, nAttempt, hang, marker);
  }
};

}  // namespace

// The program's own entry code with its own application object. args: the folder for its notes,
// the grace time in milliseconds, the name of a registry value it sets, "hang" for a Close that
// never ends or "hold-box" for a start-up box that stays open until a signal came.
QV_CHILD_MAIN(qv_signalled_program) {
  g_folder = args.at(0);
  CSignalledApp app;
  app.hang = args.size() > 3 && args[3] == "hang";
  if (args.size() > 3 && args[3] == "hold-box") AfxSetModalAnswerHook(HoldBoxUntilSignal);
  app.marker = args.at(2);
  AfxEnableExitSignals((DWORD)std::stoul(args.at(1)));
  char name[] = "quovantero";
  char* argv[] = {name, nullptr};
  return AfxExitCodeAfterSignal(AfxWinMain(1, argv));
}

namespace {

class ExitSignalTest : public qvtest::ChildProgramTest {
 protected:
  // Starts the program and waits for the end of its start-up.
  void Start(const std::string& graceMs, const std::string& value, const char* mode = nullptr,
             const char* wait = "ready") {
    std::vector<std::string> args{Root(), graceMs, value};
    if (mode) args.push_back(mode);
    m_program = qvtest::StartChild("qv_signalled_program", args);
    ASSERT_GT(m_program, 0);
    ASSERT_TRUE(qvtest::WaitForFile(Root() + "/" + wait)) << wait;
  }
  static bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
  static bool Written(const std::string& value) {
    qvtest::ResetPlatformState();
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMarkerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD data = 0, size = sizeof data;
    LONG rc = RegQueryValueExA(key, value.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && data == 1;
  }
  static long StationsOfRank(long rank) {
    CDaoDatabase db;
    db.Open(qvtest::StartupDatabasePath().c_str(), FALSE, TRUE, CString(";PWD=") + qvtest::kFixturePassword);
    CDaoRecordset rs(&db);
    rs.Open(dbOpenDynaset, ("SELECT QualityRank FROM Station WHERE QualityRank=" + std::to_string(rank)).c_str(), 0);
    long n = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) ++n;
    rs.Close();
    db.Close();
    return n;
  }
};

TEST_F(ExitSignalTest, EachSignalRunsTheProgramsOwnExitPath) {
  const std::string db = qvtest::StartupDatabasePath();
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    qvtest::MakeStartupDatabase();
    std::remove((Root() + "/ready").c_str());
    const std::string value = std::string("Pending ") + std::to_string(sig);
    Start(std::to_string(AFX_EXIT_SIGNAL_GRACE_MS), value);
    ASSERT_TRUE(Exists(db + "-wal")) << "the database is open in the running program";
    kill(m_program, sig);
    EXPECT_EQ(WaitProgram(), 128 + sig);
    EXPECT_FALSE(Exists(db + "-wal")) << "the journal was merged and removed";
    EXPECT_FALSE(Exists(db + "-shm"));
    EXPECT_FALSE(Exists(db + "-journal"));
    EXPECT_TRUE(Written(value)) << "the registry was written at the end";
    EXPECT_EQ(StationsOfRank(4), 0) << "the exit statement ran";
    EXPECT_EQ(StationsOfRank(3), 3);
  }
}

// In a large catalogue with many stations off air, turning them all online takes longer than
// the grace: the exit does what its share of the grace allows and still ends in order.
TEST_F(ExitSignalTest, ManyStationsOffAirStillLetTheExitEndInOrderWithinTheGrace) {
  constexpr long kOffAir = 400000;
  qvtest::MakeStartupDatabase(
      {"INSERT INTO Station (StationSN, StationName, GenreID, CountryID, IsDeleted, QualityRank, StatusCode) "
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
       std::to_string(kOffAir) + ") SELECT 'SSX' || i, 'Name ' || i, i MOD 15, i MOD 100, 0, 4, 0 FROM n"});
  const std::string db = qvtest::StartupDatabasePath();
  const long before = StationsOfRank(4);
  ASSERT_GT(before, kOffAir);
  // The program's own grace: its share for the statement is two seconds, far less than this
  // catalogue needs, and the rest leaves the exit's last steps room also on a busy machine.
  Start(std::to_string(AFX_EXIT_SIGNAL_GRACE_MS), "Pending off air");
  kill(m_program, SIGTERM);
  EXPECT_EQ(WaitProgram(), 128 + SIGTERM);
  EXPECT_TRUE(Written("Pending off air")) << "the exit path ran to its end";
  EXPECT_FALSE(Exists(db + "-wal")) << "the journal was merged and removed";
  const long after = StationsOfRank(4);
  EXPECT_LT(after, before) << "the stations turned online so far stay online";
}

TEST_F(ExitSignalTest, ASignalWhileTheStartUpShowsItsBoxEndsTheProgramInOrder) {
  // The previous start died, so the start-up stops in its report before the frame exists.
  CAppSettings().SetLoadProgramSteps(8);
  Start(std::to_string(AFX_EXIT_SIGNAL_GRACE_MS), "Pending", "hold-box", "box");
  kill(m_program, SIGTERM);
  EXPECT_EQ(WaitProgram(), 128 + SIGTERM);
  const std::string db = qvtest::StartupDatabasePath();
  EXPECT_FALSE(Exists(db + "-wal"));
  EXPECT_FALSE(Exists(db + "-shm"));
}

TEST_F(ExitSignalTest, ASecondSignalOrAHungExitPathEndsItAtOnce) {
  struct Case {
    const char* what;
    const char* graceMs;
    int second;  // 0: none, the grace time runs out
  };
  for (const Case& c : {Case{"a second signal", "600000", SIGINT}, Case{"the grace time ran out", "1000", 0}}) {
    SCOPED_TRACE(c.what);
    std::remove((Root() + "/ready").c_str());
    std::remove((Root() + "/closing").c_str());
    const std::string value = std::string("Pending ") + c.what;
    Start(c.graceMs, value, "hang");
    kill(m_program, SIGTERM);
    ASSERT_TRUE(qvtest::WaitForFile(Root() + "/closing")) << "the exit path began";
    if (c.second) kill(m_program, c.second);
    EXPECT_EQ(WaitProgram(), 128 + (c.second ? c.second : SIGTERM));
    EXPECT_FALSE(Written(value)) << "nothing of the exit path ran after it";
  }
}

}  // namespace
