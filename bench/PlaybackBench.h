// What the playback benchmarks share: the figures of a run with their ratios, the application and
// the scratch folder holding the program's data root, and the run of the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/BenchAnchors.h"
#include "testing/TestSupport.h"
#include "ui/Ui.h"
#include "ui/ModalHook.h"

namespace qvbench {

// The figures of this run by name, for the ratios printed at the end.
inline std::map<std::string, double>& Figures() {
  static std::map<std::string, double> figures;
  return figures;
}

// The benchmark's timed rounds: measure gives a round's figure in ms (below 0 when it failed),
// reset puts things back between rounds, untimed; the median of the rounds that gave a figure
// is recorded under name (one slow round on a busy machine does not move it).
template <class Measure, class Reset>
void TimeRounds(benchmark::State& state, const std::string& name, Measure measure, Reset reset) {
  std::vector<double> rounds;
  for (auto _ : state) {
    double ms = measure();
    if (ms >= 0) rounds.push_back(ms);
    state.SetIterationTime(ms >= 0 ? ms / 1000 : 0);
    state.PauseTiming();
    reset();
    state.ResumeTiming();
  }
  if (rounds.empty()) {
    state.SkipWithError("no frame shown");
    return;
  }
  const double ms = qvtest::Median(std::move(rounds));
  state.counters["ms"] = ms;
  Figures()[name] = ms;
}

// The same for the program and its anchor, in turns within each round, so that a machine that is
// busier for a while slows both alike; each side's median is recorded under its name.
template <class Ours, class OursReset, class Anchor, class AnchorReset>
void TimeRoundsInTurn(benchmark::State& state, const std::string& oursName, Ours ours, OursReset oursReset,
                      const std::string& anchorName, Anchor anchor, AnchorReset anchorReset) {
  std::vector<double> oursRounds, anchorRounds;
  for (auto _ : state) {
    const double a = ours();
    if (a >= 0) oursRounds.push_back(a);
    state.SetIterationTime(a >= 0 ? a / 1000 : 0);
    state.PauseTiming();
    oursReset();
    const double b = anchor();
    if (b >= 0) anchorRounds.push_back(b);
    anchorReset();
    state.ResumeTiming();
  }
  if (oursRounds.empty() || anchorRounds.empty()) {
    state.SkipWithError("no frame shown");
    return;
  }
  Figures()[oursName] = state.counters["ms"] = qvtest::Median(std::move(oursRounds));
  Figures()[anchorName] = state.counters["anchor_ms"] = qvtest::Median(std::move(anchorRounds));
}

// The figures ours and anchor, when both were measured and the anchor's is above zero.
inline bool FigurePair(const std::string& ours, const std::string& anchor, double* a, double* b) {
  auto x = Figures().find(ours), y = Figures().find(anchor);
  if (x == Figures().end() || y == Figures().end() || y->second <= 0) return false;
  *a = x->second;
  *b = y->second;
  return true;
}

// A host as the player screen holds it: a child of a shown window, ready to play. With
// kParentAtBirth the host is made with that window as its parent, else with none until Create.
template <class Host, bool kParentAtBirth = false>
struct HostWindow {
  CWnd parent;
  Host host;
  bool ok = false;
  HostWindow(const char* title, UINT idd, int cx, int cy) : host(MakeHost(&parent)) {
    ok = parent.CreateEx(0, nullptr, title, WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr, nullptr) &&
         host.Create(idd, &parent);
    if (ok) host.ShowWindow(SW_SHOW);
  }
  ~HostWindow() {
    if (host.GetSafeHwnd()) {
      host.StopPlaying();
      host.DestroyWindow();
    }
    if (parent.GetSafeHwnd()) parent.DestroyWindow();
  }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

 private:
  static Host MakeHost(CWnd* pParent) {
    if constexpr (kParentAtBirth) return Host(pParent);
    else return Host();
  }
};

// The application of the run, without modal answers, made first and destroyed last.
struct BenchApp {
  BenchApp(int& argc, char** argv) {
    qvtest::CreateApplication(argc, argv);
    AfxSetModalAnswerHook(nullptr);
  }
  ~BenchApp() { qvtest::DestroyApplication(); }
  BenchApp(const BenchApp&) = delete;
  BenchApp& operator=(const BenchApp&) = delete;
};

// A folder of this run under /tmp whose "root" is the program's data root (children inherit it),
// never the user's; removed with everything in it at the end.
struct ScratchRoot {
  std::string path;
  explicit ScratchRoot(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + ".XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    path = pattern;
    qvtest::RemoveAtFailedEnd(path);
    setenv("QUOVANTERO_ROOT", (path + "/root").c_str(), 1);
    qvtest::ResetPlatformState();
  }
  ~ScratchRoot() {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  bool ok() const { return !path.empty(); }
  ScratchRoot(const ScratchRoot&) = delete;
  ScratchRoot& operator=(const ScratchRoot&) = delete;
};

// Runs the benchmarks the command line asks for; 1 for an argument it does not know.
inline int RunBenchmarks(int& argc, char** argv) {
  int rc = 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) rc = 1;
  else benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return rc;
}

}  // namespace qvbench
