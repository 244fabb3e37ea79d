/*
 * Checks that a named mutex lasts as long as its holder and belongs to one data root. A child
 * process takes the name and reports through a file in the root it shares with the test; the test
 * then opens the same name, kills the child and opens it again. GetLastError straight after
 * CreateMutexA tells whether the name was already held, since the handle is valid either way.
 */
#include "system/Mutex.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "helpers/ChildProcess.h"
#include "helpers/DataRoot.h"
#include "system/Tick.h"

// Holds the named mutex, says so with a file, and waits to be killed.
QV_CHILD_MAIN(hold_named_mutex) {
  HANDLE m = CreateMutexA(nullptr, TRUE, "Quovantero single instance");
  // Leaving before the file is written makes the parent's wait run out, so the test cannot go on
  // with a mutex the child does not hold.
  if (!m || GetLastError() == ERROR_ALREADY_EXISTS) return 3;
  std::string ready = std::string(getenv("QUOVANTERO_ROOT")) + "/ready";
  FILE* f = fopen(ready.c_str(), "w");
  if (f) fclose(f);
  Sleep(30000);
  return 0;
}

namespace {

class NamedMutexTest : public qvtest::DataRootTest {};

TEST_F(NamedMutexTest, HolderKilledWithSigkillFreesTheName) {
  pid_t child = qvtest::StartChild("hold_named_mutex");
  ASSERT_GT(child, 0);
  std::string ready = Root() + "/ready";
  struct stat st;
  // The file appears only once the child has the mutex; 1000 tries of 10 ms allow it about 10
  // seconds.
  for (int i = 0; i < 1000 && stat(ready.c_str(), &st) != 0; ++i) Sleep(10);
  ASSERT_EQ(stat(ready.c_str(), &st), 0) << "the child did not start";

  HANDLE second = CreateMutexA(nullptr, FALSE, "Quovantero single instance");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  // Closed before the kill, so that no handle of this process keeps the name in use when the next
  // open expects it free.
  CloseHandle(second);

  kill(child, SIGKILL);
  // A child ended by a signal is reported as 128 plus its number, here 128 + 9 = 137.
  EXPECT_EQ(qvtest::WaitChild(child, 10000), 128 + SIGKILL);

  HANDLE first = CreateMutexA(nullptr, FALSE, "Quovantero single instance");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  // Now this process holds it: a second open here sees it too.
  HANDLE again = CreateMutexA(nullptr, FALSE, "Quovantero single instance");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  CloseHandle(again);
  CloseHandle(first);
  // Closed by its last handle, the name is free again.
  HANDLE third = CreateMutexA(nullptr, FALSE, "Quovantero single instance");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  CloseHandle(third);
}

TEST_F(NamedMutexTest, NamesAreSeparatePerNameAndPerDataRoot) {
  HANDLE a = CreateMutexA(nullptr, FALSE, "one");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  HANDLE b = CreateMutexA(nullptr, FALSE, "two");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  CloseHandle(b);

  std::string other = Root() + "/other-root";
  mkdir(other.c_str(), 0700);
  std::string mine = Root();
  // The name must be new under this root although a still holds it under the first, so the root
  // has to be looked up at each call and not once per process.
  setenv("QUOVANTERO_ROOT", other.c_str(), 1);
  HANDLE c = CreateMutexA(nullptr, FALSE, "one");  // held on the first root only
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  setenv("QUOVANTERO_ROOT", mine.c_str(), 1);
  CloseHandle(c);
  CloseHandle(a);
}

}  // namespace
