// The process-tree helper of the tests and benchmarks, over real processes: a child of the test
// binary that starts a grandchild, and a zombie.
#include "testing/ProcessTree.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "helpers/ChildProcess.h"

namespace {

// Polls until the condition holds or 10 s have passed; whether it held.
bool PollUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Starts a grandchild that waits to be killed, and ends once it is gone.
QV_CHILD_MAIN(process_tree_parent) {
  pid_t grandchild = fork();
  if (grandchild < 0) return 2;
  if (grandchild == 0) {
    for (;;) pause();
  }
  int status = 0;
  return waitpid(grandchild, &status, 0) == grandchild ? 0 : 3;
}

TEST(ProcessTreeTest, TreeOfAChildHoldsItsGrandchildUntilBothAreGone) {
  pid_t child = qvtest::StartChild("process_tree_parent");
  ASSERT_GT(child, 0);
  std::set<pid_t> below;
  bool found = PollUntil([&] { return !(below = qvtest::Descendants(child)).empty(); });
  std::vector<pid_t> tree = qvtest::ProcessTree(child);
  // A forked grandchild runs this test binary.
  const std::string self = qvtest::ProgramOf(getpid());
  const bool runsSelf = qvtest::AnyRuns(below, self.substr(self.rfind('/') + 1));
  const bool runsOther = qvtest::AnyRuns(below, "no-such-program");
  const bool goneWhileRunning = qvtest::AllGone(below);
  qvtest::KillAlive(below);  // leave nothing behind, whatever the outcome
  int code = qvtest::WaitChild(child, 20000);
  if (code < 0) kill(child, SIGKILL), qvtest::WaitChild(child, 5000);

  ASSERT_TRUE(found);
  ASSERT_EQ(below.size(), 1u);
  const pid_t grandchild = *below.begin();
  EXPECT_NE(grandchild, child);
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree[0], child);
  EXPECT_EQ(tree[1], grandchild);
  EXPECT_TRUE(runsSelf);
  EXPECT_FALSE(runsOther);
  EXPECT_FALSE(goneWhileRunning);
  EXPECT_EQ(code, 0);
  // Both are reaped now.
  EXPECT_FALSE(qvtest::IsAlive(child));
  EXPECT_FALSE(qvtest::IsAlive(grandchild));
  EXPECT_TRUE(qvtest::AllGone({child, grandchild}));
  EXPECT_EQ(qvtest::ProgramOf(child), "");
  EXPECT_TRUE(qvtest::Descendants(child).empty());
}

TEST(ProcessTreeTest, RunningProcessIsAliveAndAZombieIsNot) {
  EXPECT_TRUE(qvtest::IsAlive(getpid()));
  EXPECT_NE(qvtest::ProgramOf(getpid()), "");
  EXPECT_FALSE(qvtest::IsAlive(0));
  EXPECT_FALSE(qvtest::IsAlive(-1));

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  // Not yet reaped: it stays in /proc as a zombie, below this process.
  bool zombie = PollUntil([&] { return !qvtest::IsAlive(child); });
  const bool listed = qvtest::Descendants(getpid()).count(child) == 1;
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(zombie);
  EXPECT_TRUE(listed);
}

}  // namespace
