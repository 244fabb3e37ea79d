// Playback: from the double-click on a station row to the first video frame on the player screen,
// and from one playing station to the next by a double-click on its row (zap; beside a bare player
// that replaces the clip in one command, and beside one that stops it first, as the program does), in the real
// program over a copy of the bundled channel database with two stations of the loopback server; and the CPU and resident memory of the Windows Media host
// playing a 640x360 clip. Each beside the anchor of a bare libmpv player doing the same in the
// same run. The clips are made with ffmpeg at the start and served by a loopback HTTP server.
// Needs an X server (make bench starts Xvfb); the program runs in a data root of its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "BuildPaths.h"
#include "PlaybackBench.h"
#include "dao/Dao.h"
#include "foundation/AppSettings.h"
#include "foundation/Constants.h"
#include "helpers/HttpTestServer.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "playback/WMPViewer.h"
#include "shell/MainDialog.h"
#include "shell/QuovantaApp.h"
#include "shell/StationListCtrl.h"
#include "shell/StationListPage.h"
#include "shell/StationListViewer.h"
#include "shell/TabPagesViewer.h"
#include "system/SpecialFolders.h"
#include "testing/BenchAnchors.h"
#include "testing/MediaBenchAnchor.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "testing/TestSupport.h"
#include "ui/SystemMetrics.h"
#include "ui/Ui.h"

namespace {

constexpr int kTimeoutMs = 10000;
constexpr int kWarmUpMs = 1000;
constexpr int kMeasureMs = 4000;

std::string g_self;
qvtest::HttpTestServer* g_server = nullptr;

bool MakeClip(const std::string& path, const char* source, int seconds) {
  std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i " + std::string(source) +
                    "=size=640x360:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 -t " +
                    std::to_string(seconds) + " -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac " +
                    "-movflags +faststart -shortest '" + path + "'";
  return std::system(cmd.c_str()) == 0;
}

struct HostRig : qvbench::HostWindow<CWMPViewer> {
  HostRig() : HostWindow("Quovantero playback bench", IDD_WMP_VIEWER, 991, 429) {}
  // From the play request to the control's first Playing state; -1 when it never came.
  double PlayToFirstFrame(const std::string& url, const char* sn) {
    STATIONPLAYREC rec;
    rec.strURL = url.c_str();
    rec.strSN = sn;
    rec.strName = sn;
    auto start = std::chrono::steady_clock::now();
    host.PlayStation(rec);
    bool shown = qvtest::PumpUntil([&] { return host.m_bPlayingReported != FALSE; }, kTimeoutMs);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return shown ? ms : -1;
  }
};

// The real program over a copy of the bundled database holding the stations SNA and SNB, whose
// addresses are the server's two clips. Plays go through the control bar's play request.
struct ProgramRig {
  CQuovantaApp app;
  CPlayerControlViewer* bar = nullptr;
  CPlayerScreenViewer* screen = nullptr;
  bool ok = false;
  ProgramRig() {
    const std::string db = AfxGetSpecialFolder(CSIDL_COMMON_APPDATA).str() + "Quovantero.dll";
    std::error_code ec;
    std::filesystem::copy_file(QV_BINARY_DIR "/Quovantero.dll", db, std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (ec || !AddStations(db)) return;
    CAppSettings().SetFirstRun(FALSE);
    app.m_pszAppName = "Quovantero";
    if (!app.CreateMainDialog(1)) return;
    auto* main = dynamic_cast<CMainDialog*>(app.m_pMainWnd);
    if (!main || !qvtest::PumpUntil([&] { return main->IsFrameVisible() != FALSE; }, kTimeoutMs)) return;
    // A zap replaces a playing station without asking.
    if (main->m_pSettings) main->m_pSettings->SetValueFourteen(0);
    bar = main->m_pFrame->GetControlBar();
    screen = main->m_pFrame->m_pPlayerScreen;
    ok = bar && screen;
  }
  ~ProgramRig() {
    app.ExitInstance();
    qvtest::ResetUiState();
  }
  static bool AddStations(const std::string& path) {
    try {
      CDaoDatabase db;
      db.Open(path.c_str(), FALSE, FALSE, CString(";PWD=") + GetDatabasePassword());
      for (const char* sn : {"SNA", "SNB"}) {
        const std::string url = g_server->Url(std::strcmp(sn, "SNA") == 0 ? "/a.mp4" : "/b.mp4");
        db.Execute("INSERT INTO Station VALUES (?, 'CSN0000', 0, 'ST3', 'PT2', 1, 99, ?, '', ?, '', '', 500, 1, '', "
                   "0, 0, '', '', 0, 0)",
                   dbFailOnError, CDaoParameters{COleVariant(sn), COleVariant(sn), COleVariant(url.c_str())});
      }
      db.Close();
      return true;
    } catch (CDaoException* e) {
      e->Delete();
      return false;
    }
  }
  // The two stations as the browser lists them, as a search finds them.
  CStationListCtrl* ListStations() {
    CStationListPage* page = screen ? main()->m_pFrame->GetStationPage() : nullptr;
    CStationListViewer* viewer = page ? page->GetStationListViewer() : nullptr;
    if (!viewer || !viewer->LoadStations(7, "select * from station where stationsn='SNA' or stationsn='SNB'",
                                         "Search Result", 1, 0, ""))
      return nullptr;
    qvtest::Pump(50);
    return viewer->m_pLeftList;
  }
  CMainDialog* main() { return dynamic_cast<CMainDialog*>(app.m_pMainWnd); }
  // The first frame is on the screen: the Windows Media host is the one shown, its window is up
  // and its control plays.
  bool FrameShown() {
    CWMPViewer* host = screen->m_pWMPViewer;
    return host && host->m_bPlayingReported && screen->GetShownKind() == PLAYER_WMP && host->IsWindowVisible();
  }
  // From the double-click message on the station's row to its first frame on the screen; -1 when
  // it never came.
  double DoubleClickToFirstFrame(const char* sn) {
    CStationListCtrl* list = ListStations();
    if (!list) return -1;
    int row = -1;
    for (int i = 0; i < list->GetItemCount() && row < 0; ++i)
      if (list->GetItemText(i, 0) == sn) row = i;
    if (row < 0) return -1;
    CRect r;
    list->GetItemRect(row, &r, LVIR_BOUNDS);
    list->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    auto start = std::chrono::steady_clock::now();
    list->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.left + 4, r.CenterPoint().y));
    bool shown = qvtest::PumpUntil([&] { return FrameShown(); }, kTimeoutMs);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (shown) qvbench::Figures()["width_host"] = (double)screen->m_pWMPViewer->m_player.GetCurrentMediaWidth();
    return shown ? ms : -1;
  }
  void Stop() { bar->SendMessage(WM_COMMAND, IDC_CTRL_STOP, 0); }
  // The bare player's window goes to the corner of the screen where it covers the least of the
  // frame (none on the benchmark's screen): a window over another's picture changes how the
  // engine beneath draws.
  void PlaceApart(qvtest::CBareMediaPlayer& bare, int cx, int cy) {
    CRect frame;
    main()->m_pFrame->GetWindowRect(&frame);
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    long best = -1;
    CPoint at;
    for (const CPoint corner : {CPoint(0, 0), CPoint(w - cx, 0), CPoint(0, h - cy), CPoint(w - cx, h - cy)}) {
      CRect covered;
      covered.IntersectRect(CRect(corner.x, corner.y, corner.x + cx, corner.y + cy), frame);
      const long area = (long)covered.Width() * covered.Height();
      if (best < 0 || area < best) best = area, at = corner;
    }
    bare.MoveTo(at.x, at.y);
  }
};

// The program and the bare player take turns in every round; both are made before the first.
void BM_FirstFrameInTurn(benchmark::State& state) {
  ProgramRig rig;
  // The first play also makes the host; the anchor's player is made before its loop too.
  if (!rig.ok || rig.DoubleClickToFirstFrame("SNA") < 0) return state.SkipWithError("no program");
  rig.Stop();
  qvtest::Pump(50);
  qvtest::CBareMediaPlayer bare(991, 429);
  rig.PlaceApart(bare, 991, 429);
  if (!bare.IsValid()) return state.SkipWithError("no engine");
  qvbench::TimeRoundsInTurn(
      state, "first_frame_host", [&] { return rig.DoubleClickToFirstFrame("SNA"); },
      [&] {
        rig.Stop();
        qvtest::Pump(50);
      },
      "first_frame_anchor",
      [&] {
        const double ms = bare.LoadToFirstFrame(g_server->Url("/a.mp4"), kTimeoutMs);
        qvbench::Figures()["width_anchor"] = (double)bare.Width();
        return ms;
      },
      [&] {
        bare.Stop();
        bare.Play(50);
      });
}
BENCHMARK(BM_FirstFrameInTurn)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

// From one playing station to the next: the play request stops the playing one and starts the
// next. The bare player either replaces its clip in one command or, as the play request does,
// stops the playing clip before it loads the next one (stopFirst). Each zap starts from a clip
// that has played on for about a second, with the other player paused: a second player drawing
// into the same display would slow whichever zaps. How long the engine takes to leave a clip
// depends on where in the clip's frame (40 ms) the zap comes, and rounds a fixed time apart
// would all come at one point, making a whole run slow or fast: each round comes at another
// point (ZapSpreadMs on from the second, 0 to 38 ms in steps of 2), the same for both players;
// the 20 rounds come at each point once.
constexpr int kZapPlayedMs = 1000;
constexpr int kAfterZapMs = 300;
int ZapSpreadMs(int round) { return round * 7 % 20 * 2; }
void ZapInTurn(benchmark::State& state, const char* hostFigure, const char* anchorFigure, bool stopFirst) {
  ProgramRig rig;
  if (!rig.ok || rig.DoubleClickToFirstFrame("SNA") < 0) return state.SkipWithError("no program");
  qvtest::CBareMediaPlayer bare(991, 429);
  rig.PlaceApart(bare, 991, 429);
  if (!bare.IsValid() || bare.LoadToFirstFrame(g_server->Url("/a.mp4"), kTimeoutMs) < 0)
    return state.SkipWithError("no engine");
  // The host is paused and played on through its control, as its own buttons do.
  auto hostPause = [&](bool pause) {
    if (auto* controls = rig.screen->m_pWMPViewer->m_player.m_pControls) {
      if (pause) controls->pause();
      else controls->play();
    }
  };
  bare.SetPause(true);
  qvtest::Pump(kZapPlayedMs);
  bool onA = true, anchorOnA = true;
  int round = 0;
  qvbench::TimeRoundsInTurn(
      state, hostFigure,
      [&] {
        onA = !onA;
        return rig.DoubleClickToFirstFrame(onA ? "SNA" : "SNB");
      },
      [&] {
        qvtest::Pump(kAfterZapMs);
        hostPause(true);
        bare.SetPause(false);
        bare.Play(kZapPlayedMs + ZapSpreadMs(round));
      },
      anchorFigure,
      [&] {
        anchorOnA = !anchorOnA;
        const std::string url = g_server->Url(anchorOnA ? "/a.mp4" : "/b.mp4");
        if (!stopFirst) return bare.LoadToFirstFrame(url, kTimeoutMs);
        const auto start = std::chrono::steady_clock::now();
        bare.Stop();
        if (bare.LoadToFirstFrame(url, kTimeoutMs) < 0) return -1.0;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      },
      [&] {
        bare.Play(kAfterZapMs);
        bare.SetPause(true);
        hostPause(false);
        qvtest::Pump(kZapPlayedMs + ZapSpreadMs(++round));
      });
}
void BM_ZapInTurn(benchmark::State& state) { ZapInTurn(state, "zap_host", "zap_anchor", false); }
BENCHMARK(BM_ZapInTurn)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_ZapStopThenLoadInTurn(benchmark::State& state) {
  ZapInTurn(state, "zap_stop_host", "zap_stop_anchor", true);
}
BENCHMARK(BM_ZapStopThenLoadInTurn)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// CPU and memory are measured in a process of their own for each player, so that neither sees
// what the other left behind: this program again, with --qv-play=host|bare URL.
bool RunPlayingChild(const char* mode, double* cpuPercent, double* rssMb) {
  std::string cmd = "'" + g_self + "' --qv-play=" + mode + " '" + g_server->Url("/a.mp4") + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  char line[256] = {};
  double cpu = -1;
  long rss = -1;
  while (std::fgets(line, sizeof line, p))
    if (std::sscanf(line, "cpu_s=%lf rss_kb=%ld", &cpu, &rss) == 2) break;
  pclose(p);
  if (cpu < 0 || rss < 0) return false;
  *cpuPercent = cpu * 100.0 * 1000 / kMeasureMs;
  *rssMb = rss / 1024.0;
  return true;
}

void Playing(benchmark::State& state, const char* mode) {
  double cpu = 0, rss = 0;
  for (auto _ : state) {
    if (!RunPlayingChild(mode, &cpu, &rss)) return state.SkipWithError("the player did not play");
  }
  state.counters["cpu_percent"] = cpu;
  state.counters["rss_mb"] = rss;
  qvbench::Figures()[std::string("cpu_") + mode] = cpu;
  qvbench::Figures()[std::string("rss_") + mode] = rss;
}
void BM_HostPlaying(benchmark::State& state) { Playing(state, "host"); }
void BM_AnchorPlaying(benchmark::State& state) { Playing(state, "bare"); }
BENCHMARK(BM_HostPlaying)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AnchorPlaying)->Iterations(1)->Unit(benchmark::kSecond);

// The child: plays the clip, warms up, then measures.
int RunChild(const char* mode, const char* url) {
  double cpuStart = 0;
  auto measure = [&](auto&& play) {
    play(kWarmUpMs);
    cpuStart = qvtest::ProcessCpuSeconds();
    play(kMeasureMs);
    std::printf("cpu_s=%f rss_kb=%ld\n", qvtest::ProcessCpuSeconds() - cpuStart, qvtest::ResidentKilobytes());
  };
  if (std::strcmp(mode, "bare") == 0) {
    qvtest::CBareMediaPlayer bare(991, 429);
    if (bare.LoadToFirstFrame(url, kTimeoutMs) < 0) return 1;
    measure([&](int ms) { bare.Play(ms); });
    return 0;
  }
  HostRig rig;
  if (!rig.ok || rig.PlayToFirstFrame(url, "SNA") < 0) return 1;
  measure([&](int ms) { qvtest::RunEventLoop(ms); });
  return 0;
}

void PrintRatio(const char* what, const std::string& ours, const std::string& anchor, double goal) {
  double a = 0, b = 0;
  if (!qvbench::FigurePair(ours, anchor, &a, &b)) return;
  std::printf("%-28s host %9.1f  bare libmpv %9.1f  ratio %.2f (goal %.1fx)\n", what, a, b, a / b, goal);
}

}  // namespace

int main(int argc, char** argv) {
  g_self = std::filesystem::canonical("/proc/self/exe").string();
  qvbench::BenchApp app(argc, argv);
  if (argc >= 3 && std::strncmp(argv[1], "--qv-play=", 10) == 0) return RunChild(argv[1] + 10, argv[2]);
  qvbench::ScratchRoot scratch("qvbench-play");
  if (!scratch.ok()) return 1;
  int rc = 0;
  {
    qvtest::HttpTestServer server(std::chrono::seconds(600));
    g_server = &server;
    const std::string& dir = scratch.path;
    if (MakeClip(dir + "/a.mp4", "testsrc2", 20) && MakeClip(dir + "/b.mp4", "smptehdbars", 20)) {
      server.ServeFile("/a.mp4", dir + "/a.mp4", "video/mp4");
      server.ServeFile("/b.mp4", dir + "/b.mp4", "video/mp4");
      rc = qvbench::RunBenchmarks(argc, argv);
      // Both showed the clip's picture (a run of only some benchmarks may have met one side only).
      auto& figures = qvbench::Figures();
      if (figures.count("width_host") && figures.count("width_anchor"))
        qvtest::ExpectSameResult("width of the picture shown", (long long)figures["width_host"],
                                 (long long)figures["width_anchor"]);
      std::printf("\nfirst frame and zap in ms (goal < 300 ms), CPU in %% of one core, memory in MB:\n");
      PrintRatio("double-click to first frame", "first_frame_host", "first_frame_anchor", 1.3);
      PrintRatio("zap", "zap_host", "zap_anchor", 1.3);
      PrintRatio("zap, bare stops then loads", "zap_stop_host", "zap_stop_anchor", 1.3);
      PrintRatio("cpu", "cpu_host", "cpu_bare", 1.3);
      PrintRatio("memory", "rss_host", "rss_bare", 1.3);
    } else {
      std::fprintf(stderr, "ffmpeg could not make the clips\n");
      rc = 1;
    }
    g_server = nullptr;
  }
  return rc;
}
