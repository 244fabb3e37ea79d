// Starts of the real program that end at once, seen as the user sees them. Second starts
// (build/quovantero -id N) while the running instance asks the user something: the running instance plays a clip, each task plays another station, so its play
// request asks the replace question in a box, answered here by a click through the X server. A
// second start waits however long the box stays open and ends with 1 once it was handled; a
// second hand-over meanwhile nests its own question; twenty hand-overs during an open box are
// each delivered once, in order; a stopped running instance ends a second start with 2 and says so.
// A normal start leaves stderr empty.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BuildPaths.h"
#include "foundation/AppSettings.h"
#include "foundation/Constants.h"
#include "helpers/ChildProcess.h"
#include "helpers/DataRoot.h"
#include "helpers/FixtureDatabase.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "shell/MainDialog.h"
#include "shell/QuovantaApp.h"
#include "shell/TabPagesViewer.h"
#include "system/SpecialFolders.h"
#include "ui/ModalHook.h"

namespace {

constexpr char kPlayingSN[] = "SSN88000001";  // plays when the running instance is up
constexpr char kTaskSN[] = "SSN88000002";     // what the scheduled tasks play
constexpr int kPlayTask = 1, kNestedTask = 2;  // tasks that play kTaskSN
constexpr int kQuietTasks = 101;               // 101 to 120: tasks that do nothing
// The box of the play request (style 10): its close cross in the title, as a point in the box.
constexpr int kTitleCloseX = 332, kTitleCloseY = 12;

std::string g_folder;

void Note(const std::string& file, const std::string& line) {
  std::ofstream out(g_folder + "/" + file, std::ios::app);
  out << line << "\n";
}

// The running instance: plays kPlayingSN once it is up, says "ready" when that plays, and writes
// down each task as it begins and ends; everything else is the program's own.
class CTaskRecorder : public CMainDialog {
 public:
  CTaskRecorder(long lTaskId, int nAttempt) : CMainDialog(nullptr, lTaskId, nAttempt) {}

 protected:
  afx_msg LRESULT OnTaskRecorded(WPARAM wParam, LPARAM lParam) {
    Note("log", "begin " + std::to_string((long)lParam));
    LRESULT r = CMainDialog::OnPlayScheduledTask(wParam, lParam);
    Note("log", "end " + std::to_string((long)lParam));
    return r;
  }
  afx_msg void OnTimer(UINT_PTR nIDEvent) {
    CMainDialog::OnTimer(nIDEvent);
    if (nIDEvent != IDT_STARTUP || !m_bStartupFinished || !m_pFrame || m_bReady) return;
    if (!m_bStarted) {
      m_bStarted = TRUE;
      m_pFrame->GetControlBar()->PlayStation(kPlayingSN);
    } else if (m_pFrame->m_pPlayerScreen->IsAnyPlaying()) {
      m_bReady = TRUE;
      Note("ready", "ready");
    }
  }
  BOOL m_bStarted = FALSE, m_bReady = FALSE;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTaskRecorder, CMainDialog)
  ON_MESSAGE(WM_PLAY_SCHEDULED_TASK, OnTaskRecorded)
  ON_WM_TIMER()
END_MESSAGE_MAP()

class CTaskRecorderApp : public CQuovantaApp {
 public:
  CMainDialog* NewMainDialog(int nAttempt) override { return new CTaskRecorder(m_lTaskId, nAttempt); }
};

// Every program box that opens is written down with its place on the screen, and left to the user.
BOOL NoteBox(const AFX_MODAL_REQUEST& request, INT_PTR*) {
  if (request.kind == AfxModalDialog && request.nTemplateID == 113 && request.pWnd) {
    CRect rc;
    request.pWnd->GetWindowRect(&rc);
    Note("boxes", std::to_string(rc.left) + " " + std::to_string(rc.top));
  }
  return FALSE;
}

}  // namespace

// args: the folder for its notes.
QV_CHILD_MAIN(qv_running_instance_with_boxes) {
  g_folder = args.at(0);
  AfxSetModalAnswerHook(NoteBox);
  CTaskRecorderApp app;
  char name[] = "quovantero";
  char* argv[] = {name, nullptr};
  return AfxWinMain(1, argv);
}

namespace {

const std::string kProgram = std::string(QV_BINARY_DIR) + "/quovantero";

// The real program with these arguments, its standard error into errPath, in this environment
// (this process's when empty).
pid_t Spawn(const std::vector<std::string>& args, const std::string& errPath, std::vector<std::string> env = {}) {
  std::vector<std::string> argv{kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  return qvtest::SpawnProgram(argv, errPath, env);
}

// The exit code, 128 + signal, or -1 while it still runs after timeoutMs.
int WaitFor(pid_t pid, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0 || std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

class HandOverScreenTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
    unsetenv("QUOVANTERO_DB_PASSWORD");
    const std::string clip = std::string(QV_BINARY_DIR) + "/HelpFiles/clips/testsrc2.mp4";
    std::vector<std::string> statements;
    for (const char* sn : {kPlayingSN, kTaskSN})
      statements.push_back(std::string("INSERT INTO Station VALUES ('") + sn +
                           "', 'CSN0000', 0, 'ST3', 'PT2', 1, 99, 'Clip " + sn + "', '', '" + clip +
                           "', '', '', 500, 1, '', 0, 0, '', '', 0, 0)");
    for (int id : {kPlayTask, kNestedTask})
      statements.push_back("INSERT INTO ScheduleTask VALUES (" + std::to_string(id) + ", '" + kTaskSN +
                           "', 'Clip', 1, '', '', 0, 0, '')");
    for (int id = kQuietTasks; id < kQuietTasks + 20; ++id)
      statements.push_back("INSERT INTO ScheduleTask VALUES (" + std::to_string(id) + ", '" + kTaskSN +
                           "', 'Clip', 0, '', '', 0, 0, '')");
    const std::string db = AfxGetSpecialFolder(CSIDL_COMMON_APPDATA).str() + "Quovantero.dll";
    qvtest::WriteFile(db, qvtest::ReadFile(std::string(QV_BINARY_DIR) + "/Quovantero.dll"));
    qvtest::RunOnDatabase(db, statements, GetDatabasePassword().str());
    CAppSettings().SetFirstRun(FALSE);
    m_first = qvtest::StartChild("qv_running_instance_with_boxes", {Root()});
    ASSERT_GT(m_first, 0);
    ASSERT_TRUE(qvtest::PollUntil([&] { return !Notes("ready").empty(); }, 40000)) << "the running instance plays";
  }
  void TearDown() override {
    for (pid_t pid : m_seconds) {
      kill(pid, SIGKILL);
      WaitFor(pid, 5000);
    }
    if (m_first > 0) {
      kill(m_first, SIGCONT);
      kill(m_first, SIGKILL);
      WaitFor(m_first, 5000);
    }
    DataRootTest::TearDown();
  }

  std::string Notes(const char* file) const {
    std::ifstream in(Root() + "/" + file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Err(long id) const { return Root() + "/second-" + std::to_string(id) + ".err"; }
  pid_t SecondStart(long id) {
    pid_t pid = Spawn({"-id", std::to_string(id)}, Err(id));
    if (pid > 0) m_seconds.push_back(pid);
    return pid;
  }
  int Ended(pid_t pid, int timeoutMs) {
    int code = WaitFor(pid, timeoutMs);
    if (code >= 0) m_seconds.erase(std::remove(m_seconds.begin(), m_seconds.end(), pid), m_seconds.end());
    return code;
  }
  // The top-left corners of the boxes opened so far, in order.
  std::vector<POINT> Boxes() const {
    std::vector<POINT> boxes;
    std::istringstream in(Notes("boxes"));
    for (POINT p; in >> p.x >> p.y;) boxes.push_back(p);
    return boxes;
  }
  bool WaitForBoxes(size_t n) {
    return qvtest::PollUntil([&] { return Boxes().size() >= n; }, 20000);
  }
  // Declines the box with a click on the cross in its title.
  void Decline(const POINT& box) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // drawn and taking input
    std::system(("xdotool mousemove " + std::to_string(box.x + kTitleCloseX) + " " +
                 std::to_string(box.y + kTitleCloseY) + " click 1 >/dev/null 2>&1")
                    .c_str());
  }

  pid_t m_first = -1;
  std::vector<pid_t> m_seconds;
};

TEST_F(HandOverScreenTest, ASecondStartWaitsThroughAnOpenQuestionAndANestedOneAndEndsWithOne) {
  pid_t first = SecondStart(kPlayTask);
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitForBoxes(1)) << "the replace question is asked";
  // The user takes a while: longer than any fixed time-out of a hand-over.
  EXPECT_EQ(Ended(first, 12000), -1) << "the second start still waits for its answer";

  pid_t nested = SecondStart(kNestedTask);
  ASSERT_GT(nested, 0);
  ASSERT_TRUE(WaitForBoxes(2)) << "the second hand-over asks its own question inside the first";
  std::vector<POINT> boxes = Boxes();
  Decline(boxes[1]);
  EXPECT_EQ(Ended(nested, 20000), 1) << qvtest::ReadFile(Err(kNestedTask));
  EXPECT_EQ(Ended(first, 0), -1) << "the first question is still open";
  Decline(boxes[0]);
  EXPECT_EQ(Ended(first, 20000), 1) << qvtest::ReadFile(Err(kPlayTask));
  EXPECT_EQ(Notes("log"), "begin 1\nbegin 2\nend 2\nend 1\n");
  EXPECT_EQ(qvtest::ReadFile(Err(kPlayTask)).find("handed over"), std::string::npos);
  EXPECT_EQ(waitpid(m_first, nullptr, WNOHANG), 0) << "the running instance goes on";
}

TEST_F(HandOverScreenTest, TwentyHandOversDuringAnOpenBoxAreEachDeliveredOnceInOrder) {
  pid_t asking = SecondStart(kPlayTask);
  ASSERT_GT(asking, 0);
  ASSERT_TRUE(WaitForBoxes(1));
  std::string expected = "begin 1\n";
  std::vector<pid_t> quiet;
  for (int id = kQuietTasks; id < kQuietTasks + 20; ++id) {
    expected += "begin " + std::to_string(id) + "\nend " + std::to_string(id) + "\n";
    quiet.push_back(SecondStart(id));
    ASSERT_GT(quiet.back(), 0);
    // The next one starts once this one reached the running instance, so the order is known.
    ASSERT_TRUE(qvtest::PollUntil(
        [&] { return Notes("log").find("end " + std::to_string(id) + "\n") != std::string::npos; }, 20000))
        << id;
  }
  for (size_t i = 0; i < quiet.size(); ++i)
    EXPECT_EQ(Ended(quiet[i], 20000), 1) << kQuietTasks + (int)i << ": " << qvtest::ReadFile(Err(kQuietTasks + (int)i));
  EXPECT_EQ(Ended(asking, 0), -1) << "the box is still open";
  Decline(Boxes()[0]);
  EXPECT_EQ(Ended(asking, 20000), 1);
  EXPECT_EQ(Notes("log"), expected + "end 1\n");
}

TEST_F(HandOverScreenTest, AStoppedRunningInstanceEndsASecondStartWithTwoAndItsReason) {
  ASSERT_EQ(kill(m_first, SIGSTOP), 0);
  pid_t second = SecondStart(kPlayTask);
  ASSERT_GT(second, 0);
  EXPECT_EQ(Ended(second, 30000), CQuovantaApp::kHandOverFailedCode);
  const std::string said = qvtest::ReadFile(Err(kPlayTask));
  EXPECT_NE(said.find("(task id 1) was not handed over"), std::string::npos) << said;
  EXPECT_NE(said.find("(process " + std::to_string(m_first) + ") is stopped"), std::string::npos) << said;
  // The message it had not read was given up by its sender: it is not handled once it goes on.
  kill(m_first, SIGCONT);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(Notes("log"), "");
  EXPECT_EQ(waitpid(m_first, nullptr, WNOHANG), 0) << "the running instance goes on";
}

TEST_F(HandOverScreenTest, ARunningInstanceThatEndsWhileItAsksEndsTheSecondStartWithTwoWithoutDenyingTheHandOver) {
  pid_t second = SecondStart(kPlayTask);
  ASSERT_GT(second, 0);
  ASSERT_TRUE(WaitForBoxes(1)) << "the task reached it and its question is open";
  const pid_t running = m_first;
  ASSERT_EQ(kill(running, SIGKILL), 0);
  EXPECT_EQ(WaitFor(running, 5000), 128 + SIGKILL);
  m_first = -1;
  EXPECT_EQ(Ended(second, 10000), CQuovantaApp::kHandOverFailedCode) << "detected as gone, not waited out";
  const std::string said = qvtest::ReadFile(Err(kPlayTask));
  EXPECT_NE(said.find("(task id 1) reached the running instance (process " + std::to_string(running) +
                      "), which ended before it had handled it"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("not handed over"), std::string::npos) << said;
}

class QuietStartScreenTest : public qvtest::DataRootTest {
 protected:
  void TearDown() override {
    if (m_program > 0) {
      kill(m_program, SIGKILL);
      WaitFor(m_program, 5000);
    }
    DataRootTest::TearDown();
  }
  pid_t m_program = -1;
};

// Whether the web engine's helper below pid has forked a process of its own (its zygote's
// child, which renders the pages): the engine has started and said whatever its start says.
bool EngineHelperForkedBelow(pid_t pid) {
  auto parentOf = [](int id) {
    const std::string stat = qvtest::ReadFile("/proc/" + std::to_string(id) + "/stat");
    const size_t close = stat.rfind(')');
    int parent = 0;
    if (close != std::string::npos) std::sscanf(stat.c_str() + close + 1, " %*c %d", &parent);
    return parent;
  };
  auto isHelper = [](int id) {
    return qvtest::ReadFile("/proc/" + std::to_string(id) + "/cmdline").find("QtWebEngineProcess") != std::string::npos;
  };
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int id = std::stoi(name);
    if (!isHelper(id) || !isHelper(parentOf(id))) continue;
    for (int p = parentOf(id), steps = 0; p > 1 && steps < 16; p = parentOf(p), ++steps)
      if (p == pid) return true;
  }
  return false;
}

// A normal start says nothing on stderr: not the web engine's notices of its start either.
TEST_F(QuietStartScreenTest, ANormalStartLeavesStderrEmpty) {
  unsetenv("QUOVANTERO_DB_PASSWORD");
  const std::string db = AfxGetSpecialFolder(CSIDL_COMMON_APPDATA).str() + "Quovantero.dll";
  qvtest::WriteFile(db, qvtest::ReadFile(std::string(QV_BINARY_DIR) + "/Quovantero.dll"));
  CAppSettings().SetFirstRun(FALSE);
  const std::string err = Root() + "/stderr.txt";
  m_program = Spawn({}, err);
  ASSERT_GT(m_program, 0);
  // The engine runs for the start's home page; then the program is ended as the desktop ends it.
  ASSERT_TRUE(qvtest::PollUntil([&] { return EngineHelperForkedBelow(m_program); }, 60000)) << qvtest::ReadFile(err);
  ASSERT_EQ(kill(m_program, SIGTERM), 0);
  EXPECT_EQ(WaitFor(m_program, 30000), 128 + SIGTERM);
  m_program = -1;
  EXPECT_EQ(qvtest::ReadFile(err), "");
}

}  // namespace
