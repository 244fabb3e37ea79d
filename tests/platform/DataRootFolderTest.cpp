// Where the data root goes without HOME, and a data root that is not this user's: the program
// refuses it, says so and writes nothing into it.
#include "system/DataRoot.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "helpers/ChildProcess.h"
#include "system/Autostart.h"
#include "system/SpecialFolders.h"
#include "helpers/DataRoot.h"

// args: the file to write the data root into.
QV_CHILD_MAIN(print_data_root) {
  qvtest::WriteFile(args.at(0), AfxGetDataRoot().str());
  return 0;
}

// args: the file to write the desktop folder and the autostart folder into, one a line.
QV_CHILD_MAIN(print_home_folders) {
  char desktop[MAX_PATH] = {};
  SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOP, FALSE);
  qvtest::WriteFile(args.at(0), std::string(desktop) + "\n" + AfxGetAutostartFolder().str());
  return 0;
}

namespace {

constexpr uid_t kNobody = 65534;

// Unsets (nullopt) or sets environment variables for its lifetime.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const std::vector<std::pair<const char*, std::optional<std::string>>>& changes) {
    for (const auto& [name, value] : changes) {
      const char* old = std::getenv(name);
      m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : m_saved) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

// The real program with its stderr in a file; its exit code, or -1 when it did not end in time.
int RunProgram(const std::string& stderrFile) {
  const pid_t pid = qvtest::SpawnProgram({QV_BINARY_DIR "/quovantero"}, stderrFile);
  return pid > 0 ? qvtest::WaitChild(pid, 20000) : -1;
}

class DataRootFolderTest : public qvtest::DataRootTest {};

TEST_F(DataRootFolderTest, WithoutHomeTheRootIsInThePasswordEntrysHome) {
  passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  const std::string home = entry->pw_dir;
  // What the child may create there, removed again unless it was there before.
  std::vector<std::string> made;
  for (const char* sub : {"/.local", "/.local/share", "/.local/share/quovantero"})
    if (access((home + sub).c_str(), F_OK) != 0) made.push_back(home + sub);

  const std::string out = Root() + "/root.txt";
  int rc;
  {
    ScopedEnvironment env({{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}, {"QUOVANTERO_ROOT", std::nullopt}});
    rc = qvtest::WaitChild(qvtest::StartChild("print_data_root", {out}), 20000);
  }
  for (auto it = made.rbegin(); it != made.rend(); ++it) rmdir(it->c_str());
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(qvtest::ReadFile(out), home + "/.local/share/quovantero");
}

TEST_F(DataRootFolderTest, WithoutHomeTheDesktopAndAutostartFoldersAreInThePasswordEntrysHome) {
  passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  const std::string home = entry->pw_dir;
  // What the child may create there, removed again unless it was there before.
  std::vector<std::string> made;
  for (const char* sub : {"/Desktop", "/.local", "/.local/share", "/.local/share/quovantero"})
    if (access((home + sub).c_str(), F_OK) != 0) made.push_back(home + sub);
  const std::string out = Root() + "/folders.txt";
  int rc;
  {
    ScopedEnvironment env({{"HOME", std::nullopt}, {"XDG_CONFIG_HOME", std::nullopt}, {"QUOVANTERO_ROOT", std::nullopt}});
    rc = qvtest::WaitChild(qvtest::StartChild("print_home_folders", {out}), 20000);
  }
  for (auto it = made.rbegin(); it != made.rend(); ++it) std::filesystem::remove_all(*it);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(qvtest::ReadFile(out), home + "/Desktop/\n" + home + "/.config/autostart/");
}

TEST_F(DataRootFolderTest, ARootThatIsNotThisUsersFolderIsRefusedBeforeAnythingIsWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root to make";
  const std::string scratch = Root() + "/scratch";
  std::filesystem::create_directories(scratch + "/xdg/quovantero");
  std::filesystem::create_directories(scratch + "/foreign");
  ASSERT_EQ(chown((scratch + "/foreign").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chown((scratch + "/xdg/quovantero").c_str(), kNobody, kNobody), 0);
  qvtest::WriteFile(scratch + "/file", "x");
  struct Case {
    const char* what;
    const char* variable;
    std::string value;
    std::string root;  // the folder refused
    const char* reason;
  } cases[] = {
      {"given root of another user", "QUOVANTERO_ROOT", scratch + "/foreign", scratch + "/foreign", "another user"},
      {"root in XDG_DATA_HOME of another user", "XDG_DATA_HOME", scratch + "/xdg", scratch + "/xdg/quovantero",
       "another user"},
      {"root that is a file", "QUOVANTERO_ROOT", scratch + "/file", scratch + "/file", "not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string err = Root() + "/stderr.txt";
    int rc;
    {
      ScopedEnvironment env({{"QUOVANTERO_ROOT", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}, {c.variable, c.value}});
      rc = RunProgram(err);
    }
    EXPECT_EQ(rc, AFX_DATA_ROOT_REFUSED_EXIT_CODE);
    std::string said = qvtest::ReadFile(err);
    EXPECT_NE(said.find("\"" + c.root + "\""), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    if (std::filesystem::is_directory(c.root)) {
      EXPECT_TRUE(std::filesystem::is_empty(c.root)) << "nothing of this user went into it";
    }
  }
}

}  // namespace
