// Start-up: from the process start of the real program to its frame on the screen, and to its
// home page painted in the player screen; beside two anchors in the same run: a bare Qt window of
// the frame's size (a program that links Qt's widgets only) for the frame, and a bare web view
// process showing the same page at the same size for the page. Then the memory of each with its web engine
// processes (proportional set size over the process tree). The program runs over a copy of the
// bundled channel database in a data root of this run, with its update server a closed port on
// loopback, so the home page is the program's own local one. Needs an X server (make bench starts
// Xvfb); both are watched from outside, by the pixels of the screen. The three starts take turns
// in each round.
//
// Then over generated catalogues (QV_BENCH_STATIONS: counts separated by commas; 100,000 and
// 1,000,000 by default): a first start over the file as generated (its indexes in the old order,
// which the program sorts once), then a later start over the same file, each to the frame shown
// and to the station list usable: the Station tab clicked the moment the frame shows, until its
// list shows a full page of rows. The first start shows the sort's progress bar in the frame: it
// is seen there, and it going is the sort's end, which the list is timed from too. The bare window
// takes its turn in every round.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>


#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BuildPaths.h"
#include "ProgramBench.h"
#include "foundation/AppSettings.h"
#include "foundation/Constants.h"
#include "testing/BenchAnchors.h"
#include "testing/ScreenWatch.h"
#include "testing/TestSupport.h"
#include "testing/WebBenchAnchor.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTimeoutMs = 60000;
// The background of the program's local pages.
constexpr COLORREF kPageColour = RGB(0x10, 0x23, 0x3f);
// The page area of the player screen.
constexpr int kPageWidth = 991, kPageHeight = 429;
// The frame's size as the program centres it.
constexpr int kFrameWidth = 1000, kFrameHeight = 600;
// A page painted shows at least this many of its background.
constexpr int kPagePixels = kPageWidth * kPageHeight / 4;
// The frame is its skin's picture at its place: the rows of its border above the tabs and below
// the control bar, which no child window covers (the buttons at the top right cover a few).
constexpr int kFrameTopRows = 26, kFrameBottomRows = 10;
constexpr COLORREF kSkinKey = RGB(255, 0, 255);
// The bare window: one colour over its whole size.
constexpr COLORREF kBareColour = RGB(0x80, 0x80, 0x80);
// Where the Station tab is in the frame, and the station list's two columns of names: each a page
// of 20 rows of 14 pixels from the first row's top.
constexpr int kStationTabX = 377, kStationTabY = 75;
constexpr double kClickAgainMs = 100;
constexpr int kListFirstRow = 193, kListRowHeight = 14, kListRowsPerColumn = 20;
constexpr int kListColumnX[2] = {15, 505}, kListColumnWidth = 280;
// A row shows a name when this many of its pixels are text, light over the list's dark
// background, which takes three quarters of the row at least (a window not painted yet is white).
constexpr int kTextPixels = 12, kTextLevel = 450, kBackgroundLevel = 150;
// The middle rows of the sort's progress bar, in the middle of the page area (400 x 14 pixels from
// 299, 345): its trough and its bar are light over the page's dark background.
constexpr int kProgressX = 301, kProgressY = 349, kProgressWidth = 396, kProgressHeight = 6, kProgressAround = 14;

std::string g_self;
// Set when a start did not show what it was watched for: the bench then fails.
bool g_failed = false;
// The medians of a run, in ms and MB; frame below 0 until measured.
struct CFigures {
  double frame = -1, page = 0, window = 0, bare = 0, pss = 0, barePss = 0;
} g_figures;

// The medians over one catalogue.
struct CCatalogueFigures {
  int stations = 0;
  double firstFrame = -1, firstList = -1, laterFrame = -1, laterList = -1, window = -1;
  // The first start's progress bar gone (the sort's end), and the list shown after it.
  double sortEnd = -1, listAfterSort = -1;
};
std::vector<CCatalogueFigures> g_catalogues;

double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The screen, looked at from outside; opened once.
qvtest::CScreenWatch g_screen;
// The frame's skin picture, as the build made it.
std::vector<COLORREF> g_framePicture;
int g_frameCheckedPixels = 0;

// An uncompressed 24-bit BMP file's pixels, rows from the top; empty when it is none.
std::vector<COLORREF> ReadBitmap(const std::string& path, int width, int height) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto at32 = [&](size_t i) {
    return i + 4 <= bytes.size() ? (int)(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | (unsigned)bytes[i + 3] << 24)
                                 : -1;
  };
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || at32(18) != width || at32(22) != height ||
      (bytes[28] | bytes[29] << 8) != 24)
    return {};
  const size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3, offset = (size_t)at32(10);
  if (offset + stride * height > bytes.size()) return {};
  std::vector<COLORREF> out((size_t)width * height);
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = &bytes[offset + stride * (size_t)(height - 1 - y)];
    for (int x = 0; x < width; ++x) out[(size_t)y * width + x] = RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
  }
  return out;
}

int FrameLeft() { return (g_screen.Width() - kFrameWidth) / 2; }
int FrameTop() { return (g_screen.Height() - kFrameHeight) / 2; }

// The frame's border shows as its picture has it (nine pixels in ten, the rest under its buttons).
bool FrameShown() {
  const int same = g_screen.CountSame(FrameLeft(), FrameTop(), g_framePicture, kFrameWidth, 0, kFrameTopRows, kSkinKey) +
                   g_screen.CountSame(FrameLeft(), FrameTop(), g_framePicture, kFrameWidth,
                                      kFrameHeight - kFrameBottomRows, kFrameHeight, kSkinKey);
  return same * 10 >= g_frameCheckedPixels * 9;
}

// The bare window's colour over nine tenths of its size.
bool BareWindowShown() { return g_screen.CountColour(kBareColour) * 10 >= kFrameWidth * kFrameHeight * 9; }

// The rows of the station list that show a name, in both columns.
int ListRows() {
  int rows = 0;
  for (int column : kListColumnX)
    for (int r = 0; r < kListRowsPerColumn; ++r) {
      const int x = FrameLeft() + column, y = FrameTop() + kListFirstRow + r * kListRowHeight;
      const int light = g_screen.CountBrighter(x, y, kListColumnWidth, kListRowHeight, kBackgroundLevel);
      rows += light * 4 <= kListColumnWidth * kListRowHeight &&
              g_screen.CountBrighter(x, y, kListColumnWidth, kListRowHeight, kTextLevel) >= kTextPixels;
    }
  return rows;
}

// The sort's progress bar shows in the frame: its rows light, the rows just above and below it
// dark (a page not painted yet is white all over).
bool ProgressShown() {
  auto light = [](int y) {
    return g_screen.CountBrighter(FrameLeft() + kProgressX, FrameTop() + y, kProgressWidth, kProgressHeight,
                                  kBackgroundLevel);
  };
  const int area = kProgressWidth * kProgressHeight;
  return light(kProgressY) * 10 >= area * 9 && light(kProgressY - kProgressAround) * 10 <= area &&
         light(kProgressY + kProgressAround) * 10 <= area;
}

// A click of the first button at a place of the screen, from outside as the user's.
void Click(int x, int y) {
  pid_t pid = qvbench::Spawn({"/usr/bin/xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  if (pid > 0) waitpid(pid, nullptr, 0);
}

struct Start {
  double frameMs = -1;
  double thenMs = -1;
  long pssKb = 0;
  int rows = 0;
  // Watched for the list: the sort's progress bar first seen and gone.
  double progressMs = -1, progressGoneMs = -1;
};

// What a start is watched for after its frame.
enum class Then { Nothing, Page, List };

// Starts the command and watches the screen until its frame shows (frameShown), then (when then
// asks) until the home page's background shows, or the Station tab is clicked and its list shows
// a full page.
Start Measure(const std::vector<std::string>& args, bool ask, bool (*frameShown)(), Then then, bool memory) {
  Start s;
  if (!g_screen.Look()) return s;
  const Clock::time_point t0 = Clock::now();
  pid_t pid = qvbench::Spawn(args);
  if (pid < 0) return s;
  double clickedAt = 0;
  for (bool first = true; MsSince(t0) < kTimeoutMs; first = false) {
    // A look costs the X server a copy of the screen (under a millisecond): often, not constantly.
    if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(4));
    if (!g_screen.Look()) break;
    // The screen showed the picture by the time the look returned; counting here is not the
    // program's time.
    const double at = MsSince(t0);
    if (s.frameMs < 0) {
      if (!frameShown()) continue;
      s.frameMs = at;
      if (then == Then::Nothing) break;
      // The list is looked for from the next look, after the click.
      if (then == Then::List) {
        Click(FrameLeft() + kStationTabX, FrameTop() + kStationTabY);
        clickedAt = MsSince(t0);
        continue;
      }
    }
    if (then == Then::Page && g_screen.CountColour(kPageColour) >= kPagePixels) {
      s.thenMs = at;
      break;
    }
    if (then == Then::List && s.progressGoneMs < 0) {
      if (ProgressShown()) {
        if (s.progressMs < 0) s.progressMs = at;
      } else if (s.progressMs >= 0) {
        s.progressGoneMs = at;
      }
    }
    if (then == Then::List && (s.rows = ListRows()) == 2 * kListRowsPerColumn) {
      s.thenMs = at;
      break;
    }
    // A frame that takes no input yet (its database sorted meanwhile) is clicked again.
    if (then == Then::List && at - clickedAt >= kClickAgainMs) {
      Click(FrameLeft() + kStationTabX, FrameTop() + kStationTabY);
      clickedAt = MsSince(t0);
    }
  }
  std::vector<pid_t> tree;
  if (s.frameMs >= 0 && memory) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the engine's processes settle
    tree = qvtest::ProcessTree(pid);
    s.pssKb = qvtest::ProportionalKilobytes(tree);
  }
  if (tree.empty()) tree = qvtest::ProcessTree(pid);
  qvbench::End(pid, ask);
  qvbench::EndTree(tree);
  return s;
}

std::string HomePage() { return "file://" + std::string(QV_BINARY_DIR) + "/HelpFiles/mainpage.html"; }

std::vector<std::string> BareWindow() {
  return {QV_BINARY_DIR "/bench/anchors/qv_bench_bare_window", std::to_string(FrameLeft()), std::to_string(FrameTop()),
          std::to_string(kFrameWidth), std::to_string(kFrameHeight)};
}

bool OpenScreen(benchmark::State& state) {
  static const bool opened = g_screen.Open();
  if (!opened) {
    state.SkipWithError("no 32-bit X screen to watch");
    return false;
  }
  if (g_framePicture.empty()) {
    g_framePicture = ReadBitmap(QV_BENCH_SKIN_DIR "/frame_normal.bmp", kFrameWidth, kFrameHeight);
    for (size_t i = 0; i < g_framePicture.size(); ++i) {
      const int row = (int)(i / kFrameWidth);
      if ((row < kFrameTopRows || row >= kFrameHeight - kFrameBottomRows) && g_framePicture[i] != kSkinKey)
        ++g_frameCheckedPixels;
    }
  }
  if (g_frameCheckedPixels == 0) {
    state.SkipWithError("no frame picture in the build's skins");
    g_failed = true;
    return false;
  }
  return true;
}

// The three starts take turns in every round (the program, the bare window, the bare web view), so
// that a machine that is slower for a while slows each of them alike.
void BM_StartsInTurn(benchmark::State& state) {
  std::vector<double> frame, page, window, bare, pss, barePss;
  if (!OpenScreen(state)) return;
  for (auto _ : state) {
    Start program = Measure({QV_BINARY_DIR "/quovantero"}, true, FrameShown, Then::Page, true);
    Start win = Measure(BareWindow(), false, BareWindowShown, Then::Nothing, false);
    Start view = Measure({g_self, "--qv-bare-view", HomePage()}, false, [] { return true; }, Then::Page, true);
    if (program.frameMs < 0 || program.thenMs < 0 || win.frameMs < 0 || view.thenMs < 0) {
      state.SkipWithError("nothing painted in time");
      g_failed = true;
      break;
    }
    state.SetIterationTime(program.thenMs / 1000.0);
    frame.push_back(program.frameMs);
    page.push_back(program.thenMs);
    window.push_back(win.frameMs);
    bare.push_back(view.thenMs);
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

std::string DatabaseFile() { return std::string(std::getenv("QUOVANTERO_ROOT")) + "/common/Quovantero.dll"; }

// The program's database replaced by a copy of the file given (and its journal gone). The copy
// is on the disk before the program starts: its writing would otherwise go on beside the start
// (hundreds of megabytes at a million stations), and the start's first flush would wait for it.
bool PutDatabase(const std::string& from) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(DatabaseFile() + suffix, ec);
  if (!std::filesystem::copy_file(from, DatabaseFile(), ec) || ec) return false;
  const int fd = ::open(DatabaseFile().c_str(), O_RDONLY | O_CLOEXEC);
  const bool written = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  return written;
}

// A first start over a file in the old index order, then a later start over the same file, and
// the bare window, in every round.
void BM_CatalogueStarts(benchmark::State& state, int stations) {
  if (!OpenScreen(state)) return;
  const std::string bundled = DatabaseFile() + ".bundled", generated = DatabaseFile() + ".generated";
  std::error_code ec;
  std::filesystem::rename(DatabaseFile(), bundled, ec);
  std::printf("Generating %s stations...\n", qvtest::Grouped(stations).c_str());
  qvtest::GenerateCatalogue(generated, GetDatabasePassword().str(), QV_CHANNEL_SCHEMA_FILE, stations);
  std::vector<double> firstFrame, firstList, laterFrame, laterList, window, sortEnd, listAfterSort;
  for (auto _ : state) {
    if (!PutDatabase(generated)) {
      state.SkipWithError("the generated catalogue could not be copied");
      g_failed = true;
      break;
    }
    const std::vector<std::string> program{QV_BINARY_DIR "/quovantero"};
    const Start first = Measure(program, true, FrameShown, Then::List, false);
    const Start later = Measure(program, true, FrameShown, Then::List, false);
    const Start win = Measure(BareWindow(), false, BareWindowShown, Then::Nothing, false);
    for (const auto& [what, s] : {std::pair{"first start", &first}, std::pair{"later start", &later}})
      if (s->thenMs < 0)
        std::fprintf(stderr, "%s over %d stations: %s\n", what, stations,
                     s->frameMs < 0 ? "no frame"
                                    : ("the station list showed " + std::to_string(s->rows) + " rows of " +
                                       std::to_string(2 * kListRowsPerColumn))
                                          .c_str());
    if (win.frameMs < 0) std::fprintf(stderr, "no bare window\n");
    if (first.thenMs >= 0 && first.progressGoneMs < 0)
      std::fprintf(stderr, "first start over %d stations: %s\n", stations,
                   first.progressMs < 0 ? "no progress bar of the sort in the frame" : "the progress bar did not go");
    if (later.progressMs >= 0) std::fprintf(stderr, "later start over %d stations: it sorted again\n", stations);
    if (first.thenMs < 0 || later.thenMs < 0 || win.frameMs < 0 || first.progressGoneMs < 0 || later.progressMs >= 0) {
      state.SkipWithError("the frame, the sort's progress or a full page of the station list did not show as it should");
      g_failed = true;
      break;
    }
    state.SetIterationTime(later.thenMs / 1000.0);
    firstFrame.push_back(first.frameMs);
    firstList.push_back(first.thenMs);
    laterFrame.push_back(later.frameMs);
    laterList.push_back(later.thenMs);
    window.push_back(win.frameMs);
    sortEnd.push_back(first.progressGoneMs);
    listAfterSort.push_back(first.thenMs - first.progressGoneMs);
  }
  for (const std::string& f : {generated, generated + "-wal", generated + "-shm"}) std::filesystem::remove(f, ec);
  PutDatabase(bundled);
  std::filesystem::remove(bundled, ec);
  if (laterList.empty()) return;
  using qvtest::Median;
  CCatalogueFigures f{stations,          Median(firstFrame), Median(firstList), Median(laterFrame),
                      Median(laterList), Median(window),    Median(sortEnd),    Median(listAfterSort)};
  g_catalogues.push_back(f);
  state.counters["first_frame_ms"] = f.firstFrame;
  state.counters["first_list_ms"] = f.firstList;
  state.counters["later_frame_ms"] = f.laterFrame;
  state.counters["later_list_ms"] = f.laterList;
  state.counters["window_ms"] = f.window;
  state.counters["sort_end_ms"] = f.sortEnd;
}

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
  for (int stations : qvtest::BenchStationSizes({100000, 1000000})) {
    const int rounds = stations >= 500000 ? 3 : 5;
    benchmark::RegisterBenchmark(("BM_CatalogueStarts/" + std::to_string(stations)).c_str(),
                                 [stations](benchmark::State& state) { BM_CatalogueStarts(state, stations); })
        ->Iterations(rounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  const int rc = qvbench::RunInProgramRoot(argc, argv, "start", [] {
    std::printf("\nstart-up in ms, medians (goals: frame < 250 ms, home page < 1500 ms and within 1.3x), memory in MB:\n");
    if (g_figures.frame >= 0) {
      std::printf("%-22s program %8.1f  bare Qt window %7.1f  (goal < 250 ms)\n", "frame shown", g_figures.frame,
                  g_figures.window);
      PrintRatio("home page painted", g_figures.page, g_figures.bare, "goal < 1500 ms and 1.3x");
      PrintRatio("memory with the engine", g_figures.pss, g_figures.barePss, "no goal");
    }
    for (const CCatalogueFigures& f : g_catalogues) {
      std::printf("over %s stations (frame: its border's pixels; list: %d rows shown):\n",
                  qvtest::Grouped(f.stations).c_str(), 2 * kListRowsPerColumn);
      std::printf("  %-34s program %8.1f  bare Qt window %7.1f  (goal < 250 ms)\n", "later start, frame shown",
                  f.laterFrame, f.window);
      std::printf("  %-34s program %8.1f  (goal < 1000 ms)\n", "later start, station list shown", f.laterList);
      std::printf("  %-34s program %8.1f  bare Qt window %7.1f  (goal: before the sort ends)\n",
                  "first start (old order), frame", f.firstFrame, f.window);
      std::printf("  %-34s program %8.1f  (its progress bar gone from the frame)\n", "first start, sort ended",
                  f.sortEnd);
      std::printf("  %-34s program %8.1f  (goal: as the sort ends; %.1f ms after it)\n",
                  "first start, station list shown", f.firstList, f.listAfterSort);
    }
  });
  qvtest::DestroyApplication();
  return rc ? rc : g_failed ? 1 : 0;
}
