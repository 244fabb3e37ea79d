// The real program under an X server with a tray host: its frame and tray icon come up, the tray
// menu opens on the icon, a second start is handed over, and Exit in the tray menu ends it.
// Screenshots of the frame and of the menu go to build/screenshots/.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BuildPaths.h"
#include "foundation/AppSettings.h"
#include "helpers/DataRoot.h"
#include "helpers/FixtureDatabase.h"
#include "system/SpecialFolders.h"
#include "testing/ScreenTesting.h"
#include "ui/RemoteWindow.h"

extern char** environ;

namespace {

const std::string kProgram = std::string(QV_BINARY_DIR) + "/quovantero";
const std::string kShots = std::string(QV_BINARY_DIR) + "/screenshots/";

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// The exit code, 128 + signal, or -1 when it did not end in time.
int WaitFor(pid_t pid, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

bool Until(const std::function<bool()>& condition, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

qvtest::Picture Grab() { return qvtest::GrabScreen(); }

int Xdotool(const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); }

class ProgramTrayTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    unsetenv("QUOVANTERO_DB_PASSWORD");
    std::filesystem::create_directories(kShots);
  }
  void TearDown() override {
    if (m_program > 0) {
      kill(m_program, SIGKILL);
      WaitFor(m_program, 5000);
    }
    DataRootTest::TearDown();
  }
  pid_t m_program = -1;
};

TEST_F(ProgramTrayTest, FrameTrayMenuHandOverAndExit) {
  if (!qvtest::IsSystemTrayAvailable()) GTEST_SKIP() << "no tray host on this display";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
  // What an installer does: the bundled database in the common folder; not the first run.
  std::string db = AfxGetSpecialFolder(CSIDL_COMMON_APPDATA).str() + "Quovantero.dll";
  qvtest::WriteFile(db, qvtest::ReadFile(std::string(QV_BINARY_DIR) + "/Quovantero.dll"));
  CAppSettings().SetFirstRun(FALSE);

  qvtest::Picture before = Grab();
  m_program = Spawn({kProgram});
  ASSERT_GT(m_program, 0);
  ASSERT_TRUE(Until([] { return CRemoteWindow::Find("Quovantero") != nullptr; }, 15000));
  const SIZE screen = qvtest::ScreenSize();
  const int w = screen.cx, h = screen.cy;
  // The frame is placed at the centre of a 1000 x 600 box.
  const POINT inFrame{(w - 1000) / 2 + 60, (h - 600) / 2 + 60};
  ASSERT_TRUE(Until([&] { return Grab().At(inFrame.x, inFrame.y) != before.At(inFrame.x, inFrame.y); }, 10000)) << "the frame shows";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(Grab().Save(kShots + "program-frame.png"));

  // The tray host sits in the top right corner; the program's icon is its only one.
  qvtest::Picture tray = Grab();
  int iconX = -1;
  for (int x = w - 1; x > w - 120 && iconX < 0; --x)
    if (GetBValue(tray.At(x, 12)) > 150 && GetRValue(tray.At(x, 12)) < 100) iconX = x - 8;
  ASSERT_GT(iconX, 0) << "the icon is in the tray";
  Xdotool("mousemove " + std::to_string(iconX) + " 12 click 3");
  const POINT inMenu{w - 60, 60};
  ASSERT_TRUE(Until([&] { return Grab().At(inMenu.x, inMenu.y) != tray.At(inMenu.x, inMenu.y); }, 5000)) << "the menu opens";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(Grab().Save(kShots + "program-tray-menu.png"));
  // The item above Exit is Language: its pop-up lists the program's own English first, then the
  // German of the file beside the program.
  const qvtest::Picture menu = Grab();
  Xdotool("key Up Up Right");
  EXPECT_TRUE(Until([&] { return Grab().Copy(w - 420, 0, 420, 400).CountChanged(menu.Copy(w - 420, 0, 420, 400)) > 200; }, 5000))
      << "the language pop-up opens";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(Grab().Save(kShots + "program-language-menu.png"));
  Xdotool("key Escape");
  Xdotool("key Escape");

  pid_t second = Spawn({kProgram, "-id", "7"});
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitFor(second, 20000), 1) << "the second start hands over and ends";
  EXPECT_EQ(waitpid(m_program, nullptr, WNOHANG), 0) << "the first keeps running";

  // Exit from the tray menu: the last item, reached from the keyboard.
  Xdotool("mousemove " + std::to_string(iconX) + " 12 click 3");
  ASSERT_TRUE(Until([&] { return Grab().At(inMenu.x, inMenu.y) != tray.At(inMenu.x, inMenu.y); }, 5000));
  Xdotool("key Up");
  Xdotool("key Return");
  EXPECT_EQ(WaitFor(m_program, 10000), 0) << "Exit ends the program, and not as a failure";
  m_program = -1;
  EXPECT_EQ(CRemoteWindow::Find("Quovantero"), nullptr);
}

}  // namespace
