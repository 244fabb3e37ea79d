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

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BuildPaths.h"
#include "ProgramBench.h"
#include "foundation/AppSettings.h"
#include "testing/ScreenTesting.h"
#include "testing/TestSupport.h"
#include "testing/ProcessTree.h"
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
std::map<std::string, double> g_figures;

double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

int CountColour(const qvtest::Picture& p, COLORREF colour) {
  int n = 0;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) n += p.At(x, y) == colour;
  return n;
}

// Ends the child (asking first when it has an exit path of its own) and every process of its tree.
void End(pid_t pid, const std::vector<pid_t>& tree, bool ask) {
  if (ask) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        pid = 0;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  if (pid) {
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  for (pid_t p : tree) kill(p, SIGKILL);
  // The next start waits until the system has taken this one's processes down: that work would
  // otherwise slow whichever start comes next.
  const std::set<pid_t> all(tree.begin(), tree.end());
  for (int i = 0; i < 100 && !qvtest::AllGone(all); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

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
  const qvtest::Picture before = qvtest::GrabScreen();
  const Clock::time_point t0 = Clock::now();
  pid_t pid = qvbench::Spawn(args);
  if (pid < 0) return s;
  while (MsSince(t0) < kTimeoutMs) {
    qvtest::Picture now = qvtest::GrabScreen();
    if (s.frameMs < 0 && now.CountChanged(before) >= kFramePixels) s.frameMs = MsSince(t0);
    if (s.frameMs >= 0 && (!page || CountColour(now, kPageColour) >= kPagePixels)) {
      s.pageMs = MsSince(t0);
      break;
    }
    // The X server serves both the grabs and the windows it watches: not too often.
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  if (!page) s.pageMs = -1;
  std::vector<pid_t> tree;
  if (s.frameMs >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the engine's processes settle
    tree = qvtest::ProcessTree(pid);
    s.pssKb = qvtest::ProportionalKilobytes(tree);
  }
  End(pid, tree, ask);
  return s;
}

std::string HomePage() { return "file://" + std::string(QV_BINARY_DIR) + "/HelpFiles/mainpage.html"; }


double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The three starts take turns in every round (the program, the bare window, the bare web view), so
// that a machine that is slower for a while slows each of them alike.
void BM_StartsInTurn(benchmark::State& state) {
  std::vector<double> frame, page, window, bare, pss, barePss;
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
  g_figures["frame_program"] = state.counters["frame_ms"] = Median(frame);
  g_figures["page_program"] = state.counters["page_ms"] = Median(page);
  g_figures["frame_window"] = state.counters["window_ms"] = Median(window);
  g_figures["page_bare"] = state.counters["bare_page_ms"] = Median(bare);
  g_figures["pss_program"] = state.counters["pss_MB"] = Median(pss);
  g_figures["pss_bare"] = state.counters["bare_pss_MB"] = Median(barePss);
}
BENCHMARK(BM_StartsInTurn)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintRatio(const char* what, const std::string& ours, const std::string& anchor, const char* goal) {
  auto a = g_figures.find(ours), b = g_figures.find(anchor);
  if (a == g_figures.end() || b == g_figures.end() || b->second <= 0) return;
  std::printf("%-22s program %8.1f  bare web view %8.1f  ratio %.2f (%s)\n", what, a->second, b->second,
              a->second / b->second, goal);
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
    auto frame = g_figures.find("frame_program"), window = g_figures.find("frame_window");
    if (frame != g_figures.end() && window != g_figures.end())
      std::printf("%-22s program %8.1f  bare Qt window %7.1f  (goal < 250 ms)\n", "frame shown", frame->second,
                  window->second);
    PrintRatio("home page painted", "page_program", "page_bare", "goal < 1500 ms and 1.3x");
    PrintRatio("memory with the engine", "pss_program", "pss_bare", "no goal");
  });
  qvtest::DestroyApplication();
  return rc;
}
