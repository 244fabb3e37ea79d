#include "ui/Signals.h"

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "ui/Messages.h"
#include "ui/WinApp.h"
#include "ui/Wnd.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> g_signal{0};
// TRUE while the user-interface thread watches the pipe.
std::atomic<bool> g_watching{false};
int g_pipe[2] = {-1, -1};
sem_t g_watchdog;
DWORD g_graceMs = AFX_EXIT_SIGNAL_GRACE_MS;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "used from a signal handler");

// Async-signal-safe: notes the signal, wakes the user-interface thread and starts the watchdog.
void OnExitSignal(int sig) {
  int saved = errno;
  int expected = 0;
  if (!g_signal.compare_exchange_strong(expected, sig) || !g_watching.load()) _exit(128 + sig);
  char c = (char)sig;
  [[maybe_unused]] ssize_t n = write(g_pipe[1], &c, 1);
  sem_post(&g_watchdog);
  errno = saved;
}

void Watchdog() {
  while (sem_wait(&g_watchdog) != 0 && errno == EINTR) {
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(g_graceMs));
  // The exit path hangs: end now.
  _exit(128 + g_signal.load());
}

// What the program's own Close does, asked for on the user-interface thread.
void CloseApplication() {
  CWnd* main = AfxGetMainWnd();
  if (main && main->GetSafeHwnd())
    main->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  else
    PostQuitMessage(1);
}

void Install() {
  static bool installed = false;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  if (!installed) {
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0 || sem_init(&g_watchdog, 0, 0) != 0) return;
    std::thread(Watchdog).detach();
    installed = true;
  }
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, app);
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char buf[16];
    while (read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    CloseApplication();
  });
  // Once the application is gone nothing would run the exit path: signals end the process.
  QObject::connect(notifier, &QObject::destroyed, [] { g_watching = false; });
  g_watching = true;
  struct sigaction sa {};
  sa.sa_handler = OnExitSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : kSignals) sigaddset(&sa.sa_mask, sig);
  sa.sa_flags = SA_RESTART;
  for (int sig : kSignals) sigaction(sig, &sa, nullptr);
}

}  // namespace

void AfxEnableExitSignals(DWORD dwGraceMs) {
  g_graceMs = dwGraceMs;
  static const bool registered = AfxRegisterApplicationHook(Install, TRUE);
  (void)registered;
}

int AfxGetExitSignal() { return g_signal.load(); }

DWORD AfxGetExitSignalGrace() { return g_graceMs; }

int AfxExitCodeAfterSignal(int nCode) {
  int sig = g_signal.load();
  return sig ? 128 + sig : nCode;
}
