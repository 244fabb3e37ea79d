// Starts of the real program over a data root it refuses, or over a root with a data folder in it
// that it refuses, seen as the user sees them: the reason in the program's box in the middle of
// the screen (the same box, word for word, as one made here with the expected text), the same
// reason on stderr, and status 3 once the box is answered by a click. The folders the start
// reaches first (the registry, from the application object before anything can be shown) and
// those it reaches late or not at all (temp, local) are refused alike, at the start, for every
// kind of folder that cannot hold the user's data.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BuildPaths.h"
#include "helpers/ChildProcess.h"
#include "helpers/DataRoot.h"
#include "resource.h"
#include "skin/QuovantaMessageDlg.h"
#include "system/DataRoot.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"

extern char** environ;

namespace {

constexpr uid_t kNobody = 65534;
// The small box, 350 x 180, centred on the screen; its text lies within this rectangle, above
// the OK button at (87, 146).
constexpr int kBoxWidth = 350, kBoxHeight = 180;
constexpr int kTextX = 40, kTextY = 40, kTextWidth = 300, kTextHeight = 100;
constexpr int kOkX = 127, kOkY = 159;

enum class Kind { Missing, File, OtherUsers, NotWritable, ReadOnly };

struct Row {
  const char* folder;  // empty: the data root itself
  Kind kind;
};

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Missing: return "missing";
    case Kind::File: return "file";
    case Kind::OtherUsers: return "other_users";
    case Kind::NotWritable: return "not_writable";
    case Kind::ReadOnly: return "read_only";
  }
  return "?";
}

// Why the program refuses a folder of that kind, as it says it.
const char* Reason(Kind kind) {
  switch (kind) {
    case Kind::Missing: return "it is missing and cannot be made (No such file or directory)";
    case Kind::File: return "it is not a folder";
    case Kind::OtherUsers: return "it belongs to another user (uid 65534)";
    case Kind::NotWritable: return "nothing can be written into it (Permission denied)";
    case Kind::ReadOnly: return "nothing can be written into it (Read-only file system)";
  }
  return "?";
}

bool Runs(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

class RefusedDataFolderScreen : public qvtest::DataRootTest, public ::testing::WithParamInterface<Row> {
 protected:
  void TearDown() override {
    if (m_program > 0) {
      kill(m_program, SIGKILL);
      qvtest::WaitChild(m_program, 5000);
    }
    DataRootTest::TearDown();
  }

  // Makes the refused folder at target; the command the program is started under, in front of
  // it (none: as it is), in *pWrapper. FALSE, with why in *pSkip, where this machine cannot
  // make it.
  bool Make(const std::string& target, Kind kind, std::vector<std::string>* pWrapper, std::string* pSkip) {
    const bool root = geteuid() == 0;
    switch (kind) {
      case Kind::Missing:
        // A folder linked to a disk that is not there.
        std::filesystem::create_directory_symlink(Root() + "/unplugged/quovantero", target);
        return true;
      case Kind::File:
        qvtest::WriteFile(target, "x");
        return true;
      case Kind::OtherUsers:
        if (!root) return *pSkip = "a folder of another user needs root to make", false;
        std::filesystem::create_directories(target);
        return chown(target.c_str(), kNobody, kNobody) == 0 || (*pSkip = "chown to nobody failed", false);
      case Kind::NotWritable:
        std::filesystem::create_directories(target);
        chmod(target.c_str(), 0500);
        if (!root) return true;
        // Root writes anywhere unless it gives up overriding the modes.
        if (!Runs("command -v setpriv")) return *pSkip = "setpriv is missing: root cannot be kept from a 0500 folder", false;
        *pWrapper = {"setpriv", "--bounding-set=-dac_override,-dac_read_search", "--inh-caps=-dac_override,-dac_read_search"};
        return true;
      case Kind::ReadOnly: {
        if (!root) return *pSkip = "a read-only file system needs root to mount", false;
        std::filesystem::create_directories(target);
        // Mounted in a mount namespace of the program's own, so it goes with the program.
        std::vector<std::string> mount = {"unshare", "--mount", "--propagation", "private", "sh", "-c",
                                          "mount -t tmpfs -o ro,mode=0700,size=64k tmpfs \"$0\" && exec \"$@\"", target};
        std::string probe = "unshare --mount --propagation private sh -c 'mount -t tmpfs -o ro,size=64k tmpfs \"$0\"' '" +
                            target + "'";
        if (!Runs(probe)) return *pSkip = "this machine cannot mount a read-only tmpfs in a mount namespace", false;
        *pWrapper = mount;
        return true;
      }
    }
    return false;
  }

  // The real program under the wrapper, over the data root, its standard error into errPath.
  pid_t Spawn(const std::vector<std::string>& wrapper, const std::string& root, const std::string& errPath) {
    std::vector<std::string> argv = wrapper;
    argv.push_back(QV_BINARY_DIR "/quovantero");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("QUOVANTERO_ROOT=", 0) != 0) env.push_back(*e);
    env.push_back("QUOVANTERO_ROOT=" + root);
    return qvtest::SpawnProgram(argv, errPath, env);
  }

  // The program's box, as made here with that text at the same place, once it has painted.
  qvtest::Picture ReferenceBox(const std::string& text, int x, int y) {
    qvtest::Picture box;
    qvtest::ModalAnswers::RunWith([&](CWnd* dlg) {
      qvtest::Pump(400);
      box = qvtest::GrabScreen().Copy(x, y, kBoxWidth, kBoxHeight);
      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MESSAGE_OK, BN_CLICKED));
    });
    CQuovantaMessageDlg dlg(nullptr, text.c_str(), y, x, 0);
    dlg.DoModal();
    return box;
  }

  pid_t m_program = -1;
};

TEST_P(RefusedDataFolderScreen, IsSaidInTheProgramsBoxAndOnStderrAndEndsWithStatus3) {
  if (!Runs("command -v xdotool")) GTEST_SKIP() << "xdotool is missing";
  ASSERT_NE(qvtest::PlatformName(), "offscreen");
  const Row row = GetParam();
  const std::string programRoot = Root() + "/program-root";
  const std::string target = *row.folder ? programRoot + "/" + row.folder : programRoot;
  if (*row.folder) {
    ASSERT_EQ(mkdir(programRoot.c_str(), 0700), 0);
  }
  std::vector<std::string> wrapper;
  std::string skip;
  if (!Make(target, row.kind, &wrapper, &skip)) GTEST_SKIP() << skip;

  const SIZE screen = qvtest::ScreenSize();
  const int bx = (screen.cx - kBoxWidth) / 2, by = (screen.cy - kBoxHeight) / 2;
  const qvtest::Picture before = qvtest::GrabScreen();
  const std::string err = Root() + "/stderr.txt";
  m_program = Spawn(wrapper, programRoot, err);
  ASSERT_GT(m_program, 0);

  // The box's skin covers the middle of the screen.
  auto shows = [&] {
    const qvtest::Picture now = qvtest::GrabScreen();
    return now.At(bx + 175, by + 40) != before.At(bx + 175, by + 40) &&
           now.At(bx + 20, by + 90) != before.At(bx + 20, by + 90);
  };
  bool shown = false;
  for (int i = 0; i < 200 && !shown && waitpid(m_program, nullptr, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    shown = shows();
  }
  ASSERT_TRUE(shown) << "the box shows; stderr: " << qvtest::ReadFile(err);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const qvtest::Picture box = qvtest::GrabScreen().Copy(bx, by, kBoxWidth, kBoxHeight);
  EXPECT_TRUE(box.Save(QV_BINARY_DIR "/screenshots/refused-" + std::string(*row.folder ? row.folder : "root") + "-" +
                       KindName(row.kind) + ".png"));
  EXPECT_EQ(waitpid(m_program, nullptr, WNOHANG), 0) << "the program waits for the user";

  ASSERT_TRUE(Runs("xdotool mousemove " + std::to_string(bx + kOkX) + " " + std::to_string(by + kOkY) + " click 1"));
  EXPECT_EQ(qvtest::WaitChild(m_program, 10000), AFX_DATA_ROOT_REFUSED_EXIT_CODE);
  m_program = -1;
  const std::string reason = "the data folder \"" + target + "\" cannot be used: " + Reason(row.kind);
  const std::string said = qvtest::ReadFile(err);
  EXPECT_NE(said.find("quovantero: " + reason + "\n"), std::string::npos) << said;

  std::string text = reason + ".";
  text[0] = (char)std::toupper((unsigned char)text[0]);
  const qvtest::Picture expected = ReferenceBox(text, bx, by);
  ASSERT_FALSE(expected.IsNull());
  EXPECT_EQ(box.Copy(kTextX, kTextY, kTextWidth, kTextHeight).CountChanged(expected.Copy(kTextX, kTextY, kTextWidth, kTextHeight)), 0)
      << "the box says: " << text;
  if (row.kind == Kind::OtherUsers || row.kind == Kind::NotWritable) {
    EXPECT_TRUE(std::filesystem::is_empty(target)) << "nothing went into the refused folder";
  }
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (const char* folder : {"", "registry", "common", "run", "temp", "local"})
    for (Kind kind : {Kind::Missing, Kind::File, Kind::OtherUsers, Kind::NotWritable, Kind::ReadOnly})
      rows.push_back({folder, kind});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Folders, RefusedDataFolderScreen, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(*info.param.folder ? info.param.folder : "root") + "_" +
                                  KindName(info.param.kind);
                         });

}  // namespace
