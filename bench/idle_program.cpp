// How often the idle program wakes: the real program, started over a copy of the bundled channel
// database with nothing playing, left alone for 20 s once its frame and home page are up; beside
// the anchor of a bare Qt event loop process with one window shown, in the same run. A wake-up is
// a context switch of one of the process's own threads (voluntary and not), summed over all of
// them from /proc; the web engine's helper processes are not counted. Needs an X server (make
// bench starts Xvfb).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BuildPaths.h"
#include "ProgramBench.h"
#include "foundation/AppSettings.h"
#include "testing/BenchAnchors.h"
#include "testing/TestSupport.h"

namespace {

constexpr int kSettleSeconds = 8;  // the start's own work (web engine, home page, media library)
constexpr int kIdleSeconds = 20;
constexpr double kGoal = 3.0;

std::string g_self;
std::map<std::string, double> g_figures;

// The context switches of every thread of the process so far; -1 when it is gone.
long long ContextSwitches(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  long long sum = 0;
  bool any = false;
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    std::ifstream status(task.path() / "status");
    std::string key;
    long long value = 0;
    while (status >> key) {
      if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
        status >> value;
        sum += value;
        any = true;
      }
    }
  }
  return any ? sum : -1;
}

// Wake-ups a second of the started command over the idle stretch; -1 when it died on the way.
double IdleWakeUps(const std::vector<std::string>& args) {
  pid_t pid = qvbench::Spawn(args);
  if (pid < 0) return -1;
  std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
  const long long first = ContextSwitches(pid);
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
  const long long last = ContextSwitches(pid);
  qvbench::End(pid);
  if (first < 0 || last < 0) return -1;
  return double(last - first) / kIdleSeconds;
}

void Run(benchmark::State& state, bool program) {
  double rate = -1;
  for (auto _ : state) {
    rate = program ? IdleWakeUps({QV_BINARY_DIR "/quovantero"}) : IdleWakeUps({g_self, "--qv-bare-loop"});
    if (rate < 0) {
      state.SkipWithError("the process ended before the count");
      return;
    }
    state.SetIterationTime(kIdleSeconds);
  }
  state.counters["wakeups_per_s"] = rate;
  g_figures[program ? "program" : "bare"] = rate;
}

void BM_IdleProgram(benchmark::State& state) { Run(state, true); }
void BM_AnchorBareQtLoop(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_IdleProgram)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_AnchorBareQtLoop)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  g_self = std::filesystem::canonical("/proc/self/exe").string();
  if (argc >= 2 && std::strcmp(argv[1], "--qv-bare-loop") == 0) return qvtest::RunBareWindowLoop(argc, argv);
  return qvbench::RunInProgramRoot(argc, argv, "idle", [] {
    auto ours = g_figures.find("program"), bare = g_figures.find("bare");
    if (ours != g_figures.end() && bare != g_figures.end())
      std::printf("\nidle wake-ups per second over %d s, all threads: program %.2f  bare Qt loop %.2f"
                  "  (goal <= %.0f)\n",
                  kIdleSeconds, ours->second, bare->second, kGoal);
  });
}
