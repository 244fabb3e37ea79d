// A second start with real processes: the running instance is found by its title, brought to the
// front and handed the task id before the second process ends; a holder killed with SIGKILL
// leaves no lock behind; a hand-over during the start-up waits for its end; a start killed after
// checkpoint 8 is reported by the next one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/AppSettings.h"
#include "helpers/ChildProcess.h"
#include "helpers/DataRoot.h"
#include "helpers/LocalSocket.h"
#include "helpers/WindowTalkers.h"
#include "playback/PlayerControlViewer.h"
#include "shell/ShellTestSupport.h"
#include "shell/TabPagesViewer.h"
#include "system/Mutex.h"
#include "system/Tick.h"
#include "system/Wait.h"
#include "testing/ModalAnswers.h"
#include "testing/TestSupport.h"
#include "ui/ModalHook.h"
#include "ui/RemoteWindow.h"

namespace {

bool g_gotTask = false;
std::string g_folder;

void Note(const std::string& file, const std::string& line) {
  std::ofstream out(g_folder + "/" + file, std::ios::app);
  out << line << "\n";
}

bool FileHas(const std::string& path, const std::string& text) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str().find(text) != std::string::npos;
}

// The running instance of the tests: writes down what reaches it, hides itself on its first
// tick so that an activation shows, and ends once it handled a task after its start-up.
class CHandOverRecorder : public CMainDialog {
 public:
  CHandOverRecorder(long lTaskId, int nAttempt) : CMainDialog(nullptr, lTaskId, nAttempt) {}

 protected:
  afx_msg LRESULT OnActivateRecorded(WPARAM wParam, LPARAM lParam) {
    Note("log", std::string("activate during-start-up=") + (m_bStartupFinished ? "0" : "1"));
    return CMainDialog::OnActivateInstance(wParam, lParam);
  }
  afx_msg LRESULT OnTaskRecorded(WPARAM wParam, LPARAM lParam) {
    Note("log", "task " + std::to_string((long)lParam) + " during-start-up=" + (m_bStartupFinished ? "0" : "1"));
    LRESULT r = CMainDialog::OnPlayScheduledTask(wParam, lParam);
    g_gotTask = true;
    return r;
  }
  afx_msg void OnTimer(UINT_PTR nIDEvent) {
    BOOL first = nIDEvent == IDT_STARTUP && !m_bFirstTick;
    CMainDialog::OnTimer(nIDEvent);
    if (nIDEvent != IDT_STARTUP) return;
    if (first && !g_gotTask) {
      ShowMainWindow(FALSE, FALSE);
      Note("ready", "ready");
      return;
    }
    if (g_gotTask && m_bStartupFinished && !m_bDone) {
      m_bDone = TRUE;
      CString played = m_pFrame && m_pFrame->m_pControlBar ? qvtest::RecordingFrame(m_pFrame)->Bar()->lastPlayed : CString();
      Note("result", std::string("shown=") + (m_bShown ? "1" : "0") + " frame=" + (IsFrameVisible() ? "1" : "0") +
                         " played=" + played.str());
      PostMessage(WM_CLOSE);
    }
  }
  CTabPagesViewer* NewFrame(int nDisplayMode) override { return new qvtest::CRecordingFrame(this, nDisplayMode); }
  BOOL m_bDone = FALSE;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHandOverRecorder, CMainDialog)
  ON_MESSAGE(WM_ACTIVATE_INSTANCE, OnActivateRecorded)
  ON_MESSAGE(WM_PLAY_SCHEDULED_TASK, OnTaskRecorded)
  ON_WM_TIMER()
END_MESSAGE_MAP()

// A running instance busy for a while with the first hand-over, so that the second starts arriving
// meanwhile queue up; writes down each hand-over and stays until it is killed.
class CBusyRecorder : public CMainDialog {
 public:
  CBusyRecorder(long lTaskId, int nAttempt) : CMainDialog(nullptr, lTaskId, nAttempt) {}

 protected:
  afx_msg LRESULT OnActivateCounted(WPARAM, LPARAM) {
    Sleep(m_bBusyBefore ? kBusyMs : kFirstBusyMs);
    m_bBusyBefore = TRUE;
    Note("log", "activate");
    return 1;
  }
  afx_msg LRESULT OnTaskCounted(WPARAM, LPARAM lParam) {
    Sleep(kBusyMs);
    Note("log", "task " + std::to_string((long)lParam));
    return 1;
  }
  afx_msg void OnTimer(UINT_PTR nIDEvent) {
    BOOL first = nIDEvent == IDT_STARTUP && !m_bFirstTick;
    CMainDialog::OnTimer(nIDEvent);
    if (first) Note("ready", "ready");
  }
  static constexpr DWORD kFirstBusyMs = 3000;
  static constexpr DWORD kBusyMs = 5;
  BOOL m_bBusyBefore = FALSE;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBusyRecorder, CMainDialog)
  ON_MESSAGE(WM_ACTIVATE_INSTANCE, OnActivateCounted)
  ON_MESSAGE(WM_PLAY_SCHEDULED_TASK, OnTaskCounted)
  ON_WM_TIMER()
END_MESSAGE_MAP()

class CRecorderApp : public CQuovantaApp {
 public:
  int killAfter = -1;
  bool busy = false;
  CMainDialog* NewMainDialog(int nAttempt) override {
    if (busy) return new CBusyRecorder(m_lTaskId, nAttempt);
    if (killAfter >= 0) {
      auto* d = new qvtest::CRecordingMainDialog(m_lTaskId, nAttempt);
      d->killAfter = killAfter;
      return d;
    }
    return new CHandOverRecorder(m_lTaskId, nAttempt);
  }
};

// A box of the start-up stays open until the hand-over reached the window (or 10 s passed).
BOOL HoldBoxUntilHandOver(const AFX_MODAL_REQUEST& request, INT_PTR* pResult) {
  if (request.kind != AfxModalMessageBox) return FALSE;
  Note("box", request.strText.str());
  qvtest::PumpUntil([] { return g_gotTask; }, 10000);
  *pResult = IDOK;
  return TRUE;
}

int RunApp(CQuovantaApp& app, const std::vector<std::string>& args) {
  std::vector<std::string> copies{"quovantero"};
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  return AfxWinMain((int)copies.size(), argv.data());
}

}  // namespace

// args: the folder for its notes, then "hold-box" to keep the start-up's boxes open.
QV_CHILD_MAIN(qv_first_instance) {
  g_folder = args.at(0);
  if (args.size() > 1 && args[1] == "hold-box") AfxSetModalAnswerHook(HoldBoxUntilHandOver);
  CRecorderApp app;
  return RunApp(app, {});
}

// args: the folder for its notes.
QV_CHILD_MAIN(qv_busy_instance) {
  g_folder = args.at(0);
  CRecorderApp app;
  app.busy = true;
  return RunApp(app, {});
}

QV_CHILD_MAIN(qv_killed_after_tables) {
  CRecorderApp app;
  app.killAfter = STARTUP_TABLES_LOADED;
  return RunApp(app, {});
}

// Holds the instance's name and makes its window only after args[1] milliseconds ("never": not at
// all), as a first instance that is slow to start or hangs before its window; writes down the
// hand-overs that reach it.
QV_CHILD_MAIN(qv_instance_slow_to_its_window) {
  HANDLE m = CreateMutexA(nullptr, TRUE, INSTANCE_MUTEX_NAME);
  if (!m || GetLastError() == ERROR_ALREADY_EXISTS) return 3;
  g_folder = args.at(0);
  Note("ready", "ready");
  if (args.at(1) == "never") {
    Sleep(60000);
    return 0;
  }
  int argc = 1;
  char name[] = "quovantero";
  char* argv[] = {name, nullptr};
  qvtest::CreateApplication(argc, argv);
  const DWORD delay = (DWORD)std::stoi(args.at(1));
  const DWORD start = GetTickCount();
  qvtest::PumpUntil([&] { return GetTickCount() - start >= delay; }, (int)delay + 1000);
  CRemoteWindowPublication window;
  window.Publish(MAIN_DIALOG_TITLE, [](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
    Note("log", message == WM_ACTIVATE_INSTANCE ? std::string("activate") : "task " + std::to_string((long)lParam));
    return 1;
  });
  qvtest::PumpUntil([] { return false; }, 60000);
  window.Unpublish();
  qvtest::DestroyApplication();
  return 0;
}

// As the running instance, but hung in a way that fills its window's queue: holds the name and
// listens at the window's address without ever taking a sender.
QV_CHILD_MAIN(qv_instance_that_never_accepts) {
  HANDLE m = CreateMutexA(nullptr, TRUE, INSTANCE_MUTEX_NAME);
  if (!m || GetLastError() == ERROR_ALREADY_EXISTS) return 3;
  const int listener = qvtest::ListenLocal(CRemoteWindow::AddressOf(MAIN_DIALOG_TITLE).str(), 0);
  if (listener < 0) return 4;
  std::vector<int> queued;
  for (int fd; (fd = qvtest::ConnectLocal(CRemoteWindow::AddressOf(MAIN_DIALOG_TITLE).str(), true)) >= 0;)
    queued.push_back(fd);
  g_folder = args.at(0);
  Note("ready", "ready");
  Sleep(120000);
  return 0;
}

// Another user (nobody) taking every name in args it can: a lock file, a socket at a path, or an
// abstract socket name. Writes what it took into args[0] (a file it may write) and stays.
QV_CHILD_MAIN(qv_foreign_name_squatter) {
  const int report = open(args.at(0).c_str(), O_WRONLY | O_CLOEXEC);
  if (report < 0 || setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 3;
  std::string taken;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& name = args[i];
    bool held = false;
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0) {
      const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    } else {
      if (name[0] == '/') unlink(name.c_str());
      held = qvtest::ListenLocal(name, 8) >= 0;
    }
    if (held) taken += name + "\n";
  }
  taken += "done\n";
  if (write(report, taken.data(), taken.size()) != (ssize_t)taken.size()) return 4;
  Sleep(120000);
  return 0;
}

// args: the command line of the second start.
QV_CHILD_MAIN(qv_second_instance) {
  CQuovantaApp app;
  return RunApp(app, args);
}

namespace {

class SingleInstanceTest : public qvtest::ChildProgramTest {
 protected:
  pid_t StartFirst(bool holdBox = false, const char* child = "qv_first_instance") {
    std::vector<std::string> args{Root()};
    if (holdBox) args.push_back("hold-box");
    m_program = qvtest::StartChild(child, args);
    return m_program;
  }
  int WaitFirst() { return WaitProgram(20000); }
  std::string Notes(const char* file) {
    std::ifstream in(Root() + "/" + file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(SingleInstanceTest, ASecondStartBringsTheFirstToTheFrontHandsOverItsTaskAndEnds) {
  struct Case {
    std::vector<std::string> args;
    long task;
    const char* played;
  };
  for (const Case& c : {Case{{"-id", "7"}, 7, "SSN7"}, Case{{}, 0, ""}}) {
    SCOPED_TRACE(c.task);
    std::remove((Root() + "/log").c_str());
    std::remove((Root() + "/ready").c_str());
    std::remove((Root() + "/result").c_str());
    ASSERT_GT(StartFirst(), 0);
    ASSERT_TRUE(qvtest::WaitForFile(Root() + "/ready")) << "the first instance came up and hid itself";
    pid_t second = qvtest::StartChild("qv_second_instance", c.args);
    ASSERT_GT(second, 0);
    EXPECT_EQ(qvtest::WaitChild(second, 20000), 1) << "the second start ends with the class library's code";
    // Both messages were answered before the second process ended.
    std::string log = Notes("log");
    EXPECT_EQ(log, "activate during-start-up=0\ntask " + std::to_string(c.task) + " during-start-up=0\n");
    EXPECT_EQ(WaitFirst(), 0) << "the first instance ends through its own exit";
    EXPECT_EQ(Notes("result"), std::string("shown=1 frame=1 played=") + c.played + "\n");
  }
}

TEST_F(SingleInstanceTest, EverySecondStartOfManyAtOnceIsHandedOverOrSaysItWasNot) {
  ASSERT_GT(StartFirst(false, "qv_busy_instance"), 0);
  ASSERT_TRUE(qvtest::WaitForFile(Root() + "/ready"));
  constexpr int kStarts = 48;
  std::vector<pid_t> seconds;
  for (int i = 0; i < kStarts; ++i) seconds.push_back(qvtest::StartChild("qv_second_instance", {"-id", std::to_string(i)}));
  std::vector<int> codes;
  for (pid_t pid : seconds) codes.push_back(pid > 0 ? qvtest::WaitChild(pid, 60000) : -1);

  std::istringstream log(Notes("log"));
  std::vector<int> tasks(kStarts, 0);
  int activations = 0;
  for (std::string line; std::getline(log, line);) {
    if (line == "activate") ++activations;
    if (line.rfind("task ", 0) == 0) ++tasks.at(std::stoi(line.substr(5)));
  }
  for (int i = 0; i < kStarts; ++i) {
    // A start that could not hand over ends with its own code; one that ended with 1 was delivered.
    EXPECT_TRUE(codes[i] == 1 || codes[i] == CQuovantaApp::kHandOverFailedCode) << "start " << i << ": " << codes[i];
    if (codes[i] == 1) {
      EXPECT_EQ(tasks[i], 1) << "the task of start " << i << " reached the running instance once";
    }
  }
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 1), kStarts) << "a busy instance takes every hand-over in turn";
  EXPECT_EQ(activations, kStarts);
}

// An instance whose window never takes a sender holds the second start for a bounded time on
// the clock, however long each look at it waits.
TEST_F(SingleInstanceTest, ASecondStartGivesUpInTimeOnAWindowThatNeverTakesIt) {
  m_program = qvtest::StartChild("qv_instance_that_never_accepts", {Root()});
  ASSERT_GT(m_program, 0);
  ASSERT_TRUE(qvtest::WaitForFile(Root() + "/ready"));
  pid_t second = qvtest::StartChild("qv_second_instance", {"-id", "7"});
  ASSERT_GT(second, 0);
  const int code = qvtest::WaitChild(second, 60000);
  if (code < 0) kill(second, SIGKILL), qvtest::WaitChild(second, 5000);
  EXPECT_EQ(code, CQuovantaApp::kHandOverFailedCode);
  kill(m_program, SIGKILL);
  WaitProgram(5000);
}

// Other connections of this user, however they behave, do not keep a real second start out: it is
// handed over within seconds, not after the minute a silent window is given.
TEST_F(SingleInstanceTest, OtherConnectionsOfTheUserDoNotKeepASecondStartOut) {
  using Talkers = qvtest::WindowTalkers;
  struct Case {
    const char* what;
    std::vector<Talkers::Group> groups;
  } cases[] = {
      {"40 that never speak", {{Talkers::kSilent, 40, 0}}},
      {"32 that send a harmless message every 2 s", {{Talkers::kTalker, 32, 2000}}},
      {"more than the window's queue holds, of every kind, each again at once when let go",
       {{Talkers::kTalker, 32, 0}, {Talkers::kSilent, 200, 0}, {Talkers::kHalfFrame, 64, 0}}},
  };
  const std::string address = CRemoteWindow::AddressOf(MAIN_DIALOG_TITLE).str();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((Root() + "/log").c_str());
    std::remove((Root() + "/ready").c_str());
    ASSERT_GT(StartFirst(), 0);
    ASSERT_TRUE(qvtest::WaitForFile(Root() + "/ready"));
    auto crowd = Talkers::Crowd(address, c.groups);
    EXPECT_TRUE(qvtest::PollUntil([&] { return Talkers::Settled(crowd); }, 20000)) << "every slot is taken";
    pid_t second = qvtest::StartChild("qv_second_instance", {"-id", "7"});
    ASSERT_GT(second, 0);
    const int code = qvtest::WaitChild(second, 15000);
    if (code < 0) kill(second, SIGKILL), qvtest::WaitChild(second, 5000);
    EXPECT_EQ(code, 1);
    crowd.clear();
    EXPECT_EQ(Notes("log"), "activate during-start-up=0\ntask 7 during-start-up=0\n");
    if (code != 1) kill(m_program, SIGKILL);
    EXPECT_EQ(WaitFirst(), code == 1 ? 0 : 128 + SIGKILL);
  }
}

// Frames that no second start sends end their own connection unheard: a task id or a wParam wider
// than 32 bits is not cut down to one that names a real task, a message number past 16 bits does
// not reach a handler; the next second start is served as ever.
TEST_F(SingleInstanceTest, AFrameNoSecondStartSendsEndsItsConnectionUnheard) {
  using qvtest::MessageFrame;
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"task 7 past 32 bits", MessageFrame(WM_PLAY_SCHEDULED_TASK, 1, 0, (1ll << 32) + 7)},
      {"task 7 below 32 bits", MessageFrame(WM_PLAY_SCHEDULED_TASK, 1, 0, (int64_t)(~0ull << 32) + 7)},
      {"a wParam past 32 bits", MessageFrame(WM_ACTIVATE_INSTANCE, 1, 1ull << 32, 0)},
      {"a message number past 16 bits", MessageFrame(0x10000 + WM_ACTIVATE_INSTANCE, 1, 0, 0)},
      {"half a frame", MessageFrame(WM_PLAY_SCHEDULED_TASK, 1, 0, 7, CRemoteWindowFrame::nSize / 2)},
  };
  ASSERT_GT(StartFirst(), 0);
  ASSERT_TRUE(qvtest::WaitForFile(Root() + "/ready"));
  const std::string address = CRemoteWindow::AddressOf(MAIN_DIALOG_TITLE).str();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = qvtest::ConnectLocal(address);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), (ssize_t)c.bytes.size());
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1);
    BYTE buf[64];
    EXPECT_EQ(recv(fd, buf, sizeof buf, 0), 0) << "closed, with no word of the message";
    close(fd);
  }
  pid_t second = qvtest::StartChild("qv_second_instance", {});
  ASSERT_GT(second, 0);
  EXPECT_EQ(qvtest::WaitChild(second, 20000), 1);
  EXPECT_EQ(Notes("log"), "activate during-start-up=0\ntask 0 during-start-up=0\n");
  EXPECT_EQ(WaitFirst(), 0);
  EXPECT_EQ(Notes("result"), "shown=1 frame=1 played=\n") << "no task was played but the second start's";
}

// Another user who takes every name it can reach before the program starts neither stops the
// first start nor catches the second, in a data root an earlier install left open (0755).
TEST_F(SingleInstanceTest, AnotherUserCannotTakeTheNamesOfTheInstance) {
  if (geteuid() != 0) GTEST_SKIP() << "another user needs root to start";
  std::string scratch = "/tmp/qvshared.XXXXXX";
  ASSERT_NE(mkdtemp(scratch.data()), nullptr);
  struct Remove {
    std::string path;
    ~Remove() { std::filesystem::remove_all(path); }
  } removeScratch{scratch};
  ASSERT_EQ(chmod(scratch.c_str(), 0755), 0);
  const std::string root = scratch + "/root";
  const std::string report = scratch + "/taken";
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  qvtest::WriteFile(report, "");
  ASSERT_EQ(chmod(report.c_str(), 0666), 0);
  const std::string mine = Root();
  setenv("QUOVANTERO_ROOT", root.c_str(), 1);
  qvtest::ResetPlatformState();
  qvtest::MakeStartupDatabase();
  CAppSettings().SetFirstRun(FALSE);
  const std::string lock = AfxGetMutexLockFile(INSTANCE_MUTEX_NAME).str();
  const std::string window = CRemoteWindow::AddressOf(MAIN_DIALOG_TITLE).str();
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);  // as it was before this user's first start

  pid_t squatter = qvtest::StartChild("qv_foreign_name_squatter", {report, lock, window, window + ".lock"});
  ASSERT_GT(squatter, 0);
  ASSERT_TRUE(qvtest::PollUntil([&] { return qvtest::ReadFile(report).find("done") != std::string::npos; }, 20000));
  EXPECT_EQ(qvtest::ReadFile(report), "done\n") << "names it took";

  ASSERT_GT(StartFirst(), 0);
  const bool up = qvtest::WaitForFile(mine + "/ready", 30000);
  pid_t second = up ? qvtest::StartChild("qv_second_instance", {"-id", "7"}) : -1;
  const int code = second > 0 ? qvtest::WaitChild(second, 30000) : -1;
  struct stat st {};
  stat(root.c_str(), &st);
  setenv("QUOVANTERO_ROOT", mine.c_str(), 1);
  qvtest::ResetPlatformState();
  kill(squatter, SIGKILL);
  qvtest::WaitChild(squatter, 5000);
  ASSERT_TRUE(up) << "the first start came up";
  EXPECT_EQ(code, 1);
  EXPECT_EQ(Notes("log"), "activate during-start-up=0\ntask 7 during-start-up=0\n");
  EXPECT_EQ(WaitFirst(), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u) << "the start closed the root to others";
}

TEST_F(SingleInstanceTest, ASecondStartWaitsForAWindowThatComesLateAndSaysSoWhenNoneComes) {
  struct Case {
    const char* what;
    const char* windowAfterMs;
    int code;
    const char* received;
  } cases[] = {
      {"the window comes a moment later", "1000", 1, "activate\ntask 7\n"},
      {"no window comes", "never", CQuovantaApp::kHandOverFailedCode, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((Root() + "/ready").c_str());
    std::remove((Root() + "/log").c_str());
    m_program = qvtest::StartChild("qv_instance_slow_to_its_window", {Root(), c.windowAfterMs});
    ASSERT_GT(m_program, 0);
    ASSERT_TRUE(qvtest::WaitForFile(Root() + "/ready"));
    pid_t second = qvtest::StartChild("qv_second_instance", {"-id", "7"});
    ASSERT_GT(second, 0);
    EXPECT_EQ(qvtest::WaitChild(second, 30000), c.code);
    EXPECT_EQ(Notes("log"), c.received);
    kill(m_program, SIGKILL);
    WaitProgram(5000);
  }
}

TEST_F(SingleInstanceTest, AFirstInstanceKilledWithSigkillLeavesNoLock) {
  ASSERT_GT(StartFirst(), 0);
  ASSERT_TRUE(qvtest::WaitForFile(Root() + "/ready"));
  ASSERT_NE(CRemoteWindow::Find("Quovantero"), nullptr) << "its window is findable while it runs";
  HANDLE held = CreateMutexA(nullptr, TRUE, INSTANCE_MUTEX_NAME);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  CloseHandle(held);

  kill(m_program, SIGKILL);
  EXPECT_EQ(WaitFirst(), 128 + SIGKILL);

  HANDLE mine = CreateMutexA(nullptr, TRUE, INSTANCE_MUTEX_NAME);
  ASSERT_NE(mine, nullptr);
  EXPECT_NE(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS) << "the next start is a first instance again";
  ReleaseMutex(mine);
  CloseHandle(mine);
  EXPECT_EQ(CRemoteWindow::Find("Quovantero"), nullptr);
}

TEST_F(SingleInstanceTest, AHandOverDuringTheStartUpIsHandledAfterIt) {
  // The previous start died, so the start-up shows its report first and stays in that box.
  CAppSettings().SetLoadProgramSteps(8);
  ASSERT_GT(StartFirst(true), 0);
  ASSERT_TRUE(qvtest::WaitForFile(Root() + "/box"));
  pid_t second = qvtest::StartChild("qv_second_instance", {"/id", "7"});
  EXPECT_EQ(qvtest::WaitChild(second, 20000), 1);
  EXPECT_EQ(WaitFirst(), 0) << "the first instance did not crash";
  EXPECT_TRUE(FileHas(Root() + "/box", "Error Code: 8 !"));
  EXPECT_EQ(Notes("log"), "activate during-start-up=1\ntask 7 during-start-up=1\n");
  EXPECT_EQ(Notes("result"), "shown=1 frame=1 played=SSN7\n");
}

TEST_F(SingleInstanceTest, AStartKilledAfterCheckpointEightIsReportedAtTheNextStart) {
  pid_t killed = qvtest::StartChild("qv_killed_after_tables", {});
  ASSERT_GT(killed, 0);
  EXPECT_EQ(qvtest::WaitChild(killed, 20000), 128 + SIGKILL);
  qvtest::ResetPlatformState();
  {
    CAppSettings settings;
    settings.LoadAll();
    EXPECT_EQ(settings.load_program_steps, 8);
  }
  qvtest::ModalAnswers::Reset();
  qvtest::ModalAnswers::Answer(IDOK);
  qvtest::CTestQuovantaApp app;
  app.m_pszAppName = "Quovantero";
  app.m_lTaskId = 0;
  ASSERT_TRUE(app.CreateMainDialog(1));
  ASSERT_FALSE(qvtest::ModalAnswers::Asked().empty());
  EXPECT_EQ(qvtest::ModalAnswers::Asked()[0].text,
            "Quovantero encountered a problem during the previous start-up. Error Code: 8 !");
  app.ExitInstance();
  qvtest::ResetUiState();
  CAppSettings after;
  after.LoadAll();
  EXPECT_EQ(after.load_program_steps, 0);
}

}  // namespace
