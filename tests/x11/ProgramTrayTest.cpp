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
#include "ChannelDatabasePlacement.h"
#include "foundation/AppSettings.h"
#include "helpers/ChildProcess.h"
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
  // The program over the bundled database (placed as an installer places it; not the first run)
  // in the given locale, until its frame shows.
  void Start(const char* locale = nullptr) {
    std::string error;
    ASSERT_TRUE(PlaceChannelDatabase(QV_BINARY_DIR, AfxGetSpecialFolder(CSIDL_COMMON_APPDATA).str(), &error)) << error;
    CAppSettings().SetFirstRun(FALSE);
    m_before = Grab();
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    if (locale) setenv("LC_ALL", locale, 1);
    m_program = Spawn({kProgram});
    if (locale) old ? setenv("LC_ALL", saved.c_str(), 1) : unsetenv("LC_ALL");
    ASSERT_GT(m_program, 0);
    ASSERT_TRUE(qvtest::PollUntil([] { return CRemoteWindow::Find("Quovantero") != nullptr; }, 15000));
    const SIZE screen = qvtest::ScreenSize();
    // The frame is placed at the centre of a 1000 x 600 box.
    const POINT inFrame{(screen.cx - 1000) / 2 + 60, (screen.cy - 600) / 2 + 60};
    ASSERT_TRUE(qvtest::PollUntil(
        [&] { return Grab().At(inFrame.x, inFrame.y) != m_before.At(inFrame.x, inFrame.y); }, 10000))
        << "the frame shows";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // Right-clicks the icon (the tray host sits in the top right corner; the program's icon is its
  // only one) until the menu is up.
  void OpenTrayMenu() {
    const int w = qvtest::ScreenSize().cx;
    m_tray = Grab();
    if (m_iconX < 0)
      for (int x = w - 1; x > w - 120 && m_iconX < 0; --x)
        if (GetBValue(m_tray.At(x, 12)) > 150 && GetRValue(m_tray.At(x, 12)) < 100) m_iconX = x - 8;
    ASSERT_GT(m_iconX, 0) << "the icon is in the tray";
    Xdotool("mousemove " + std::to_string(m_iconX) + " 12 click 3");
    const POINT inMenu{w - 60, 60};
    ASSERT_TRUE(qvtest::PollUntil([&] { return Grab().At(inMenu.x, inMenu.y) != m_tray.At(inMenu.x, inMenu.y); }, 5000))
        << "the menu opens";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // Where the open menu begins on its second row: the leftmost pixel that changed.
  int MenuLeftEdge() {
    const qvtest::Picture now = Grab();
    const int w = qvtest::ScreenSize().cx;
    int left = w;
    for (int x = w - 1; x >= 0; --x)
      if (now.At(x, 40) != m_tray.At(x, 40)) left = x;
    return left;
  }
  // Exit, the last item of the tray menu, reached from the keyboard.
  void ExitFromTheTrayMenu() {
    ASSERT_NO_FATAL_FAILURE(OpenTrayMenu());
    Xdotool("key Up");
    Xdotool("key Return");
    EXPECT_EQ(WaitFor(m_program, 10000), 0) << "Exit ends the program, and not as a failure";
    m_program = -1;
    EXPECT_EQ(CRemoteWindow::Find("Quovantero"), nullptr);
  }

  pid_t m_program = -1;
  int m_iconX = -1;
  qvtest::Picture m_before, m_tray;
};

TEST_F(ProgramTrayTest, FrameTrayMenuHandOverAndExit) {
  if (!qvtest::IsSystemTrayAvailable()) GTEST_SKIP() << "no tray host on this display";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(Grab().Save(kShots + "program-frame.png"));

  ASSERT_NO_FATAL_FAILURE(OpenTrayMenu());
  ASSERT_TRUE(Grab().Save(kShots + "program-tray-menu.png"));
  // The item above Exit is Language: its pop-up lists the program's own English first, then the
  // German of the file beside the program.
  const int w = qvtest::ScreenSize().cx;
  const qvtest::Picture menu = Grab();
  Xdotool("key Up Up Right");
  EXPECT_TRUE(qvtest::PollUntil(
      [&] { return Grab().Copy(w - 420, 0, 420, 400).CountChanged(menu.Copy(w - 420, 0, 420, 400)) > 200; }, 5000))
      << "the language pop-up opens";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(Grab().Save(kShots + "program-language-menu.png"));
  Xdotool("key Escape");
  Xdotool("key Escape");

  pid_t second = Spawn({kProgram, "-id", "7"});
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitFor(second, 20000), 1) << "the second start hands over and ends";
  EXPECT_EQ(waitpid(m_program, nullptr, WNOHANG), 0) << "the first keeps running";

  ASSERT_NO_FATAL_FAILURE(ExitFromTheTrayMenu());
}

// A user whose language is German gets the German module: the tray menu is German, and wider,
// as its texts are longer ("Hauptprogramm ausblenden"); the tray shows the program's own icon,
// as in English.
TEST_F(ProgramTrayTest, AGermanUsersTrayMenuIsGerman) {
  if (!qvtest::IsSystemTrayAvailable()) GTEST_SKIP() << "no tray host on this display";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
  int left[2] = {0, 0};
  qvtest::Picture tray[2];
  const char* locales[2] = {"C", "de_DE.UTF-8"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(locales[i]);
    ASSERT_NO_FATAL_FAILURE(Start(locales[i]));
    ASSERT_NO_FATAL_FAILURE(OpenTrayMenu());
    // The tray host's corner as it was before the menu opened: the program's icon is its only one.
    tray[i] = m_tray.Copy(qvtest::ScreenSize().cx - 120, 0, 120, 26);
    left[i] = MenuLeftEdge();
    if (i == 1) {
      ASSERT_TRUE(Grab().Save(kShots + "program-tray-menu-german.png"));
      ASSERT_TRUE(tray[i].Save(kShots + "program-tray-icon-german.png"));
    }
    Xdotool("key Escape");
    ASSERT_NO_FATAL_FAILURE(ExitFromTheTrayMenu());
  }
  EXPECT_GT(left[0], 0);
  EXPECT_LT(left[1], left[0]) << "the German menu's longer texts make it wider";
  EXPECT_EQ(tray[1].CountChanged(tray[0]), 0) << "the German start's tray icon is the program's own";
}

}  // namespace
