// The installer step of `make run`: what it places in the data root is this user's alone, and a
// root an earlier run left open to others is closed and said so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BuildPaths.h"
#include "helpers/DataRoot.h"

namespace {

namespace fs = std::filesystem;

class InstallDataTest : public qvtest::DataRootTest {
 protected:
  // Runs the step for the data root under the umask a session commonly has; its stderr goes to
  // Root()/errors.txt. Returns its exit status.
  int Install(const std::string& root) {
    const std::string line = "cd '" QV_SOURCE_DIR "' && umask 022 && QUOVANTERO_ROOT='" + root +
                             "' bash tools/install-data.sh '" QV_BINARY_DIR "' > /dev/null 2> '" + Root() +
                             "/errors.txt'";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Errors() const { return qvtest::ReadFile(Root() + "/errors.txt"); }
};

TEST_F(InstallDataTest, WhatItPlacesIsThisUsersAloneAndAnOpenRootIsClosed) {
  const std::string root = Root() + "/installed";
  ASSERT_EQ(Install(root), 0) << Errors();
  ASSERT_TRUE(fs::exists(root + "/common/Quovantero.dll"));
  int entries = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    const std::string path = e.path().string();
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    ++entries;
    if (S_ISDIR(st.st_mode)) {
      EXPECT_EQ(st.st_mode & 07777, 0700u) << path;
      continue;
    }
    // A bundled clip may be the build's own file, linked; anything made here is private.
    struct stat bundled {};
    const std::string original = std::string(QV_BINARY_DIR "/HelpFiles/clips/") + e.path().filename().string();
    if (e.path().parent_path().filename() == "clips" && stat(original.c_str(), &bundled) == 0 &&
        bundled.st_ino == st.st_ino && bundled.st_dev == st.st_dev)
      continue;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << path;
  }
  EXPECT_GE(entries, 3);
  struct stat st {};
  ASSERT_EQ(stat(root.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(Errors(), "");

  // As an earlier run left it: open to others. The next run closes it and says so.
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(chmod((root + "/common").c_str(), 0777), 0);
  ASSERT_EQ(Install(root), 0) << Errors();
  for (const std::string& folder : {root, root + "/common"}) {
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    EXPECT_NE(Errors().find(folder + " was open to other users; it is now 0700"), std::string::npos) << Errors();
  }
}

}  // namespace
