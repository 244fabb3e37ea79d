/*
 * Runs the Win32 and MFC style threads, events and mutexes against real threads. Each thread
 * function takes one pointer, to shared data or a handle, and answers through its exit code, a
 * flag or an event. A test that needs the thread object afterwards creates it suspended, clears
 * m_bAutoDelete, resumes it, waits for its handle and then deletes it. Waits limited to 10000 ms
 * turn a lost signal into a failure instead of a hang.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "system/Event.h"
#include "system/Mutex.h"
#include "system/Thread.h"
#include "system/Tick.h"

namespace {

struct PingPong {
  CEvent ping;  // automatic reset
  CEvent pong;
  // A plain int read by the worker, so it has to be set before the thread starts.
  int rounds = 0;
  std::atomic<int> seen{0};
};

// Ends with 77 after all rounds and with 1 when a ping fails to come, so the exit code tells the
// two apart.
UINT Ponger(LPVOID param) {
  auto* p = static_cast<PingPong*>(param);
  for (int i = 0; i < p->rounds; ++i) {
    if (WaitForSingleObject(p->ping, 10000) != WAIT_OBJECT_0) return 1;
    // Counted before pong is set, so the new count is there when the test's wait returns.
    p->seen++;
    p->pong.SetEvent();
  }
  return 77;
}

TEST(ThreadsTest, WorkerAndEventsMakeARoundTrip) {
  PingPong p;
  p.rounds = 200;
  CWinThread* thread = AfxBeginThread(Ponger, &p, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  // Done while the thread is still suspended: a running one could end and delete the object first.
  thread->m_bAutoDelete = FALSE;
  EXPECT_NE(thread->m_nThreadID, 0u);
  // ResumeThread returns the suspend count from before the call: 1 for a thread created suspended,
  // 0 for one already running.
  EXPECT_EQ(thread->ResumeThread(), 1u);
  for (int i = 0; i < p.rounds; ++i) {
    p.ping.SetEvent();
    ASSERT_EQ(WaitForSingleObject(p.pong, 10000), WAIT_OBJECT_0) << i;
    // Exact, because the worker cannot run ahead: after round i it waits for the next ping.
    EXPECT_EQ(p.seen.load(), i + 1);
  }
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
  EXPECT_EQ(code, 77u);
  delete thread;
}

UINT SetFlag(LPVOID param) {
  static_cast<std::atomic<bool>*>(param)->store(true);
  return 0;
}

TEST(ThreadsTest, SuspendedThreadWaitsForResume) {
  std::atomic<bool> ran{false};
  CWinThread* thread = AfxBeginThread(SetFlag, &ran, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 50), WAIT_TIMEOUT);
  EXPECT_FALSE(ran.load());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(thread->ResumeThread(), 1u);
  EXPECT_EQ(thread->ResumeThread(), 0u);
  EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(ran.load());
  delete thread;
}

UINT SignalAndEnd(LPVOID param) {
  SetEvent(static_cast<HANDLE>(param));
  // Ends the thread from inside the call with exit code 5, so no return follows.
  AfxEndThread(5);
}

TEST(ThreadsTest, AutoDeletingThreadCleansUpAfterItself) {
  // Manual reset: twenty threads set the same event, and the first set is enough to end the wait
  // below.
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  for (int i = 0; i < 20; ++i) ASSERT_NE(AfxBeginThread(SignalAndEnd, done), nullptr);
  EXPECT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
  Sleep(50);  // let the last ones finish; the sanitizer build checks that nothing leaks
  CloseHandle(done);
}

TEST(ThreadsTest, WaitsOnSeveralEvents) {
  struct Case {
    BOOL manual1, initial1, manual2, initial2, waitAll;
    DWORD result;
    BOOL still1, still2;  // signalled after the wait
  } cases[] = {
      {FALSE, FALSE, FALSE, FALSE, FALSE, WAIT_TIMEOUT, FALSE, FALSE},
      {FALSE, TRUE, FALSE, TRUE, FALSE, WAIT_OBJECT_0, FALSE, TRUE},  // the first one wins, and resets
      {FALSE, FALSE, TRUE, TRUE, FALSE, WAIT_OBJECT_0 + 1, FALSE, TRUE},  // manual stays set
      {FALSE, TRUE, FALSE, FALSE, TRUE, WAIT_TIMEOUT, TRUE, FALSE},   // all: nothing taken
      {FALSE, TRUE, TRUE, TRUE, TRUE, WAIT_OBJECT_0, FALSE, TRUE},
  };
  for (const Case& c : cases) {
    HANDLE h[2] = {CreateEventA(nullptr, c.manual1, c.initial1, nullptr),
                   CreateEventA(nullptr, c.manual2, c.initial2, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(2, h, c.waitAll, 20), c.result);
    // A wait of 0 ms reads the state but also takes an automatic event, so each event is probed
    // just once. With two automatic events both set and waitAll off, the wait takes the first, and
    // the probes find FALSE and TRUE.
    EXPECT_EQ(WaitForSingleObject(h[0], 0) == WAIT_OBJECT_0, (bool)c.still1);
    EXPECT_EQ(WaitForSingleObject(h[1], 0) == WAIT_OBJECT_0, (bool)c.still2);
    CloseHandle(h[0]);
    CloseHandle(h[1]);
  }
  HANDLE bad[1] = {nullptr};
  EXPECT_EQ(WaitForMultipleObjects(1, bad, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForMultipleObjects(0, bad, FALSE, 0), WAIT_FAILED);
}

struct Waiter {
  HANDLE event;
  DWORD started;
};

UINT SetLater(LPVOID param) {
  Sleep(50);
  SetEvent(static_cast<HANDLE>(param));
  return 0;
}

TEST(ThreadsTest, WaitEndsWhenAnotherThreadSets) {
  HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  DWORD start = GetTickCount();
  ASSERT_NE(AfxBeginThread(SetLater, e), nullptr);
  EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
  // The clock was read before the thread began, so the whole 50 ms sleep is inside; the bound of
  // 40 leaves room for coarse ticks.
  EXPECT_GE(GetTickCount() - start, 40u);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);  // the wait took it
  CloseHandle(e);
}

TEST(ThreadsTest, NamedEventsAreSharedInTheProcess) {
  HANDLE a = CreateEventA(nullptr, TRUE, FALSE, "qv-test-event");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  HANDLE b = CreateEventA(nullptr, TRUE, FALSE, "qv-test-event");
  // The second call still returns a usable handle to the same event; only the last error tells
  // that it existed.
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
  CloseHandle(a);
  CloseHandle(b);
}

// Exit code 1 means that another thread holds the mutex, 0 that it could be taken.
UINT TryMutex(LPVOID param) { return WaitForSingleObject(static_cast<HANDLE>(param), 0) == WAIT_TIMEOUT ? 1 : 0; }

TEST(ThreadsTest, MutexIsOwnedByOneThreadAtATime) {
  HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
  // Creation already took the mutex once and this wait takes it again, so two releases succeed and
  // the third fails.
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // recursive for its owner
  CWinThread* t = AfxBeginThread(TryMutex, m, 0, 0, CREATE_SUSPENDED);
  t->m_bAutoDelete = FALSE;
  t->ResumeThread();
  WaitForSingleObject(t->m_hThread, 10000);
  DWORD code = 0;
  GetExitCodeThread(t->m_hThread, &code);
  EXPECT_EQ(code, 1u);
  delete t;
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  t = AfxBeginThread(TryMutex, m, 0, 0, CREATE_SUSPENDED);
  t->m_bAutoDelete = FALSE;
  t->ResumeThread();
  WaitForSingleObject(t->m_hThread, 10000);
  GetExitCodeThread(t->m_hThread, &code);
  EXPECT_EQ(code, 0u);
  delete t;
  CloseHandle(m);
}

}  // namespace
