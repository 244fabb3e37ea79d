// How often the idle program wakes: the real program, started over a copy of the bundled channel
// database with nothing playing, left alone for 20 s once its frame and home page are up; in the
// same run beside two anchors: a bare web view process showing the same home page (for the whole
// process tree, the web engine's processes with it), and a bare Qt event loop process with one
// window shown (for the main process alone). A wake-up is a context switch of a thread (voluntary
// and not), summed over the threads from /proc. Needs an X server (make bench starts Xvfb).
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
#include "testing/ProcessTree.h"
#include "testing/TestSupport.h"
#include "testing/WebBenchAnchor.h"

namespace {

// The start's own work (web engine, home page, media library, the pages made after the first
// paint) is over by then.
constexpr int kSettleSeconds = 24;
constexpr int kIdleSeconds = 20;
constexpr double kGoal = 3.0;

std::string g_self;
std::map<std::string, double> g_figures;

// The context switches so far of every thread of the tree below pid (pid among them), by process
// and thread.
std::map<std::pair<pid_t, long>, long long> TreeSwitches(pid_t pid) {
  std::map<std::pair<pid_t, long>, long long> counts;
  for (pid_t p : qvtest::ProcessTree(pid)) {
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(p) + "/task", ec)) {
      std::ifstream status(task.path() / "status");
      std::string key;
      long long value = 0, sum = 0;
      bool any = false;
      while (status >> key) {
        if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
          status >> value;
          sum += value;
          any = true;
        }
      }
      if (any) counts[{p, std::atol(task.path().filename().c_str())}] = sum;
    }
  }
  return counts;
}

struct Rates {
  double main = -1;  // the started process alone
  double tree = -1;  // it and every process below it
};

// Wake-ups a second of the started command over the idle stretch; below 0 when it died on the way.
// A process of the tree that is gone by the end is not counted; one that came meanwhile counts
// from its start.
Rates IdleWakeUps(const std::vector<std::string>& args) {
  Rates r;
  pid_t pid = qvbench::Spawn(args);
  if (pid < 0) return r;
  std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
  const auto first = TreeSwitches(pid);
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
  const auto last = TreeSwitches(pid);
  const std::vector<pid_t> tree = qvtest::ProcessTree(pid);
  qvbench::End(pid);
  qvbench::EndTree(tree);
  if (first.empty() || last.empty()) return r;
  // Thread by thread: one that ended meanwhile takes its count with it.
  long long mainSum = 0, sum = 0;
  for (const auto& [key, n] : last) {
    auto before = first.find(key);
    const long long d = n - (before == first.end() ? 0 : before->second);
    sum += d;
    if (key.first == pid) mainSum += d;
  }
  r.main = double(mainSum) / kIdleSeconds;
  r.tree = double(sum) / kIdleSeconds;
  return r;
}

std::string HomePage() { return "file://" + std::string(QV_BINARY_DIR) + "/HelpFiles/mainpage.html"; }

void Run(benchmark::State& state, const std::string& name, const std::vector<std::string>& args) {
  Rates rates;
  for (auto _ : state) {
    rates = IdleWakeUps(args);
    if (rates.main < 0) {
      state.SkipWithError("the process ended before the count");
      return;
    }
    state.SetIterationTime(kIdleSeconds);
  }
  state.counters["wakeups_per_s"] = rates.main;
  state.counters["tree_wakeups_per_s"] = rates.tree;
  g_figures[name] = rates.main;
  g_figures[name + " tree"] = rates.tree;
}

void BM_IdleProgram(benchmark::State& state) { Run(state, "program", {QV_BINARY_DIR "/quovantero"}); }
void BM_AnchorBareWebView(benchmark::State& state) { Run(state, "view", {g_self, "--qv-bare-view", HomePage()}); }
void BM_AnchorBareQtLoop(benchmark::State& state) { Run(state, "bare", {g_self, "--qv-bare-loop"}); }
BENCHMARK(BM_IdleProgram)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_AnchorBareWebView)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_AnchorBareQtLoop)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  g_self = std::filesystem::canonical("/proc/self/exe").string();
  if (argc >= 2 && std::strcmp(argv[1], "--qv-bare-loop") == 0) return qvtest::RunBareWindowLoop(argc, argv);
  if (argc >= 3 && std::strcmp(argv[1], "--qv-bare-view") == 0) {
    qvtest::CreateApplication(argc, argv);
    return qvtest::RunBareWebView(argv[2], 100, 100, 991, 429);
  }
  return qvbench::RunInProgramRoot(argc, argv, "idle", [] {
    if (g_figures.size() < 6) return;
    std::printf("\nidle wake-ups per second over %d s, all threads:\n", kIdleSeconds);
    std::printf("  %-34s program %7.2f  bare web view, same home page %7.2f  ratio %.2f\n",
                "the process tree (engine with it)", g_figures["program tree"], g_figures["view tree"],
                g_figures["program tree"] / g_figures["view tree"]);
    std::printf("  %-34s program %7.2f  bare Qt loop %7.2f  (goal <= %.0f)\n", "the main process",
                g_figures["program"], g_figures["bare"], kGoal);
  });
}
