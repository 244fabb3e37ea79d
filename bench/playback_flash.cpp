// The Flash host: from its Play (the station's PlayStation) to the movie's first frame on the
// screen, beside the bundled Flash player alone in a bare web view loading the same movie in the
// same run. Both keep their page between plays, as the host does; a cold first load of each is
// left out. The movie and the player's files are served by a loopback HTTP server. Needs an X
// server (make bench starts Xvfb); the program's part runs in a data root of its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BuildPaths.h"
#include "PlaybackBench.h"
#include "helpers/HttpTestServer.h"
#include "playback/FlashViewer.h"
#include "testing/FlashBenchAnchor.h"
#include "testing/ModalAnswers.h"
#include "testing/TestSupport.h"
#include "ui/Ui.h"

namespace {

constexpr int kTimeoutMs = 20000;
constexpr int kWidth = 991, kHeight = 429;
// The test movie's own picture, not its background: its red square, somewhere on the stage's row
// 120 in every frame, where the empty movie is black. The 320 x 240 stage is letterboxed into
// the view.
const COLORREF kMovieColour = RGB(0xFF, 0, 0);
const COLORREF kEmptyColour = RGB(0, 0, 0);
constexpr double kScale = kHeight / 240.0 < kWidth / 320.0 ? kHeight / 240.0 : kWidth / 320.0;
constexpr int kRowX = (int)((kWidth - 320 * kScale) / 2) + 2;
constexpr int kRowY = (int)((kHeight - 240 * kScale) / 2 + 120 * kScale);
constexpr int kRowWidth = (int)(320 * kScale) - 4;

qvtest::HttpTestServer* g_server = nullptr;

const char kAnchorPage[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8">
<style>html, body { margin: 0; width: 100%; height: 100%; overflow: hidden; background: #000; }
#stage, #stage > * { width: 100%; height: 100%; display: block; }</style>
<script>window.RufflePlayer = { config: { autoplay: "on", unmuteOverlay: "hidden", splashScreen: false,
  letterbox: "on", contextMenu: "off", polyfills: false, logLevel: "warn", preferredRenderer: "canvas" } };</script>
<script src="/ruffle/ruffle.js"></script>
<script>var player = null;
function load(url) {
  if (!player) { player = RufflePlayer.newest().createPlayer(); document.getElementById("stage").appendChild(player); }
  player.ruffle().load({ url: url });
}</script>
</head><body><div id="stage"></div></body></html>)";

// The host as the player screen holds it, with the program's help files of this build.
class CBenchFlash : public CFlashViewer {
 public:
  using CFlashViewer::CFlashViewer;

 protected:
  CString GetAppFolder() override { return QV_BINARY_DIR "/"; }
};

struct HostRig : qvbench::HostWindow<CBenchFlash, true> {
  HostRig() : HostWindow("Quovantero Flash bench", IDD_FLASH_VIEWER, kWidth, kHeight) {}
  bool Shows(COLORREF colour) {
    CRect rc;
    host.GetWindowRect(&rc);
    return qvtest::ScreenRowShows(rc.left + kRowX, rc.top + kRowY, kRowWidth, colour);
  }
  // From Play to the movie's colour on the screen; -1 when it never came.
  double PlayToFirstFrame() {
    auto start = std::chrono::steady_clock::now();
    host.PlayStation(g_server->Url("/square.swf").c_str(), "Square", "SSQ", 1);
    bool shown = qvtest::PumpUntil([&] { return Shows(kMovieColour); }, kTimeoutMs);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return shown ? ms : -1;
  }
  void Stop() {
    host.StopPlaying();
    qvtest::PumpUntil([&] { return Shows(kEmptyColour); }, kTimeoutMs);
    qvtest::Pump(300);
  }
};

void BM_FlashHostFirstFrame(benchmark::State& state) {
  HostRig rig;
  if (!rig.ok || rig.PlayToFirstFrame() < 0) return state.SkipWithError("no movie");
  rig.Stop();
  qvbench::TimeRounds(state, "host", [&] { return rig.PlayToFirstFrame(); }, [&] { rig.Stop(); });
}
BENCHMARK(BM_FlashHostFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BareFlashFirstFrame(benchmark::State& state) {
  qvtest::CBareFlashPlayer bare(g_server->Url("/anchor.html"), 0, 0, kWidth, kHeight);
  if (!bare.WaitForPage(kTimeoutMs) || bare.LoadToColour(g_server->Url("/square.swf"), kRowX, kRowY, kRowWidth, kMovieColour, kTimeoutMs) < 0)
    return state.SkipWithError("no movie");
  bare.LoadToColour(g_server->Url("/empty.swf"), kRowX, kRowY, kRowWidth, kEmptyColour, kTimeoutMs);
  qvbench::TimeRounds(
      state, "bare",
      [&] { return bare.LoadToColour(g_server->Url("/square.swf"), kRowX, kRowY, kRowWidth, kMovieColour, kTimeoutMs); },
      [&] {
        bare.LoadToColour(g_server->Url("/empty.swf"), kRowX, kRowY, kRowWidth, kEmptyColour, kTimeoutMs);
        qvtest::Pump(300);
      });
}
BENCHMARK(BM_BareFlashFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qvbench::BenchApp app(argc, argv);
  qvbench::ScratchRoot scratch("qvbench-flash");
  if (!scratch.ok()) return 1;
  int rc = 0;
  {
    qvtest::HttpTestServer server(std::chrono::seconds(600));
    g_server = &server;
    const std::string flash = QV_BINARY_DIR "/flash/ruffle/";
    for (const auto& entry : std::filesystem::directory_iterator(flash)) {
      std::string name = entry.path().filename().string();
      std::string type = name.ends_with(".wasm") ? "application/wasm"
                         : name.ends_with(".js") ? "text/javascript"
                                                 : "text/plain";
      server.ServeFile("/ruffle/" + name, entry.path().string(), type);
    }
    server.Serve("/anchor.html", qvtest::HttpResponse::Text(kAnchorPage, "text/html"));
    server.ServeFile("/square.swf", QV_BINARY_DIR "/test-media/flash/square.swf", "application/x-shockwave-flash");
    server.ServeFile("/empty.swf", QV_BINARY_DIR "/HelpFiles/null.swf", "application/x-shockwave-flash");
    rc = qvbench::RunBenchmarks(argc, argv);
    double host = 0, bare = 0;
    if (qvbench::FigurePair("host", "bare", &host, &bare))
      std::printf("\nFlash first frame in ms: host %.1f  bare player %.1f  ratio %.2f (goal 1.3x)\n", host, bare,
                  host / bare);
    g_server = nullptr;
  }
  return rc;
}
