// Start-up: from the process start of the real program to its frame on the screen, and to its
// home page painted in the player screen; beside two anchors in the same run: a bare Qt window of
// the frame's size (a program that links Qt's widgets only) for the frame, and a bare web view
// process showing the same page at the same size for the page. Then the memory of each with its web engine
// processes (proportional set size over the process tree). The program runs over a copy of the
// bundled channel database in a data root of this run, with its update server a closed port on
// loopback, so the home page is the program's own local one. Needs an X server (make bench starts
// Xvfb); both are watched from outside, by the pixels of the screen. The three starts take turns
// in each round.
#include <benchmark/benchmark.h>


#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BuildPaths.h"
#include "ProgramBench.h"
#include "foundation/AppSettings.h"
#include "testing/BenchAnchors.h"
#include "testing/ScreenWatch.h"
#include "testing/TestSupport.h"
#include "testing/WebBenchAnchor.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTimeoutMs = 20000;
// The background of the program's local pages.
constexpr COLORREF kPageColour = RGB(0x10, 0x23, 0x3f);
// The page area of the player screen.
constexpr int kPageWidth = 991, kPageHeight = 429;
// The frame's size as the program centres it.
constexpr int kFrameWidth = 1000, kFrameHeight = 600;
// A frame on the screen changes at least this many pixels; a page painted shows at least this many
// of its background.
constexpr int kFramePixels = 200 * 200;
constexpr int kPagePixels = kPageWidth * kPageHeight / 4;

std::string g_self;
// The medians of a run, in ms and MB; frame below 0 until measured.
struct CFigures {
  double frame = -1, page = 0, window = 0, bare = 0, pss = 0, barePss = 0;
} g_figures;

double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The screen, looked at from outside; opened once.
qvtest::CScreenWatch g_screen;

struct Start {
  double frameMs = -1;
  double pageMs = -1;
  long pssKb = 0;
};

// Starts the command and watches the screen: the first picture that differs from the one before
// the start by a frame's worth of pixels, then (when page) the first that shows the page's
// background.
Start Measure(const std::vector<std::string>& args, bool ask, bool page) {
  Start s;
  if (!g_screen.Look()) return s;
  g_screen.KeepAsBefore();
  const Clock::time_point t0 = Clock::now();
  pid_t pid = qvbench::Spawn(args);
  if (pid < 0) return s;
  while (MsSince(t0) < kTimeoutMs) {
    if (!g_screen.Look()) break;
    // The screen showed the picture by the time the look returned; counting here is not the
    // program's time.
    const double at = MsSince(t0);
    if (s.frameMs < 0 && g_screen.CountChanged() >= kFramePixels) s.frameMs = at;
    if (s.frameMs >= 0 && (!page || g_screen.CountColour(kPageColour) >= kPagePixels)) {
      s.pageMs = at;
      break;
    }
    // A look costs the X server a copy of the screen (under a millisecond): often, not constantly.
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  if (!page) s.pageMs = -1;
  std::vector<pid_t> tree;
  if (s.frameMs >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the engine's processes settle
    tree = qvtest::ProcessTree(pid);
    s.pssKb = qvtest::ProportionalKilobytes(tree);
  }
  qvbench::End(pid, ask);
  qvbench::EndTree(tree);
  return s;
}

std::string HomePage() { return "file://" + std::string(QV_BINARY_DIR) + "/HelpFiles/mainpage.html"; }


// The three starts take turns in every round (the program, the bare window, the bare web view), so
// that a machine that is slower for a while slows each of them alike.
void BM_StartsInTurn(benchmark::State& state) {
  std::vector<double> frame, page, window, bare, pss, barePss;
  if (!g_screen.Open()) {
    state.SkipWithError("no 32-bit X screen to watch");
    return;
  }
  for (auto _ : state) {
    Start program = Measure({QV_BINARY_DIR "/quovantero"}, true, true);
    Start win = Measure({QV_BINARY_DIR "/bench/anchors/qv_bench_bare_window", "100", "100",
                         std::to_string(kFrameWidth), std::to_string(kFrameHeight)},
                        false, false);
    Start view = Measure({g_self, "--qv-bare-view", HomePage()}, false, true);
    if (program.frameMs < 0 || program.pageMs < 0 || win.frameMs < 0 || view.pageMs < 0) {
      state.SkipWithError("nothing painted in time");
      break;
    }
    state.SetIterationTime(program.pageMs / 1000.0);
    frame.push_back(program.frameMs);
    page.push_back(program.pageMs);
    window.push_back(win.frameMs);
    bare.push_back(view.pageMs);
    pss.push_back(program.pssKb / 1024.0);
    barePss.push_back(view.pssKb / 1024.0);
  }
  if (frame.empty()) return;
  // The median: on a shared machine one start now and then waits for the others' work.
  using qvtest::Median;
  g_figures = {Median(frame), Median(page), Median(window), Median(bare), Median(pss), Median(barePss)};
  state.counters["frame_ms"] = g_figures.frame;
  state.counters["page_ms"] = g_figures.page;
  state.counters["window_ms"] = g_figures.window;
  state.counters["bare_page_ms"] = g_figures.bare;
  state.counters["pss_MB"] = g_figures.pss;
  state.counters["bare_pss_MB"] = g_figures.barePss;
}
BENCHMARK(BM_StartsInTurn)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintRatio(const char* what, double ours, double anchor, const char* goal) {
  if (anchor <= 0) return;
  std::printf("%-22s program %8.1f  bare web view %8.1f  ratio %.2f (%s)\n", what, ours, anchor, ours / anchor, goal);
}

}  // namespace

int main(int argc, char** argv) {
  g_self = std::filesystem::canonical("/proc/self/exe").string();
  qvtest::CreateApplication(argc, argv);
  if (argc >= 3 && std::strcmp(argv[1], "--qv-bare-view") == 0) {
    // Where the player screen's page is when the frame is centred does not matter: the same size.
    return qvtest::RunBareWebView(argv[2], 100, 100, kPageWidth, kPageHeight);
  }
  const int rc = qvbench::RunInProgramRoot(argc, argv, "start", [] {
    std::printf("\nstart-up in ms, medians (goals: frame < 250 ms, home page < 1500 ms and within 1.3x), memory in MB:\n");
    if (g_figures.frame < 0) return;
    std::printf("%-22s program %8.1f  bare Qt window %7.1f  (goal < 250 ms)\n", "frame shown", g_figures.frame,
                g_figures.window);
    PrintRatio("home page painted", g_figures.page, g_figures.bare, "goal < 1500 ms and 1.3x");
    PrintRatio("memory with the engine", g_figures.pss, g_figures.barePss, "no goal");
  });
  qvtest::DestroyApplication();
  return rc;
}
