/*
 * Reads the steady clock, so changes to the system time do not move the ticks, and suspends the
 * calling thread.
 */
#include "system/Tick.h"

#include <chrono>
#include <thread>

ULONGLONG GetTickCount64() {
  using namespace std::chrono;
  return (ULONGLONG)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

DWORD GetTickCount() { return (DWORD)GetTickCount64(); }

void Sleep(DWORD dwMilliseconds) {
  // INFINITE never returns, rather than counting as a very long time.
  if (dwMilliseconds == INFINITE) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
