// Playback of an RTSP station: from the RealPlayer host's play to the stream's first picture,
// beside a bare libmpv player loading the same stream in the same run. The stream comes from the
// tests' RTSP server on 127.0.0.1. Needs an X server (make bench starts Xvfb).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "PlaybackBench.h"
#include "helpers/RtspTestServer.h"
#include "playback/RMViewer.h"
#include "testing/BenchAnchors.h"
#include "testing/MediaBenchAnchor.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "testing/TestSupport.h"
#include "ui/Ui.h"

namespace {

constexpr int kTimeoutMs = 15000;

qvtest::RtspTestServer* g_rtsp = nullptr;

struct HostRig : qvbench::HostWindow<CRMViewer> {
  HostRig() : HostWindow("Quovantero RTSP bench", IDD_RM_VIEWER, 991, 429) {}
  // From the play to the control's first Playing state; -1 when it never came.
  double PlayToFirstFrame(const std::string& url) {
    STATIONPLAYREC rec;
    rec.strURL = url.c_str();
    rec.strSN = "SNR";
    rec.strName = "SNR";
    auto start = std::chrono::steady_clock::now();
    host.PlayStation(rec);
    bool shown = qvtest::PumpUntil([&] { return host.m_bHasPlayed != FALSE; }, kTimeoutMs);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return shown ? ms : -1;
  }
};

// The host and the bare player take turns in every round; both are made before the first.
void BM_FirstFrameInTurn(benchmark::State& state) {
  HostRig rig;
  // The first play also makes the engine; the anchor's player is made before its loop too.
  if (!rig.ok || rig.PlayToFirstFrame(g_rtsp->Url()) < 0) return state.SkipWithError("no host");
  rig.host.StopPlaying();
  qvtest::Pump(50);
  qvtest::CBareMediaPlayer bare(991, 429);
  if (!bare.IsValid()) return state.SkipWithError("no engine");
  long hostWidth = 0, anchorWidth = 0;
  qvbench::TimeRoundsInTurn(
      state, "first_frame_host",
      [&] {
        const double ms = rig.PlayToFirstFrame(g_rtsp->Url());
        hostWidth = rig.host.m_player.GetClipWidth();
        return ms;
      },
      [&] {
        rig.host.StopPlaying();
        qvtest::Pump(50);
      },
      "first_frame_anchor",
      [&] {
        const double ms = bare.LoadToFirstFrame(g_rtsp->Url(), kTimeoutMs);
        anchorWidth = bare.Width();
        return ms;
      },
      [&] {
        bare.Stop();
        bare.Play(50);
      });
  // Both showed the stream's picture.
  qvtest::ExpectSameResult("width of the picture shown", hostWidth, anchorWidth);
}
BENCHMARK(BM_FirstFrameInTurn)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qvbench::BenchApp app(argc, argv);
  qvbench::ScratchRoot scratch("qvbench-rtsp");
  if (!scratch.ok()) return 1;
  int rc = 0;
  {
    qvtest::RtspTestServer rtsp;
    g_rtsp = &rtsp;
    if (rtsp.Port() > 0) {
      rc = qvbench::RunBenchmarks(argc, argv);
      double a = 0, b = 0;
      if (qvbench::FigurePair("first_frame_host", "first_frame_anchor", &a, &b))
        std::printf("\nrtsp first frame  RealPlayer host %9.1f ms  bare libmpv %9.1f ms  ratio %.2f (goal 1.3x)\n", a, b,
                    a / b);
    } else {
      std::fprintf(stderr, "the RTSP server did not start\n");
      rc = 1;
    }
    g_rtsp = nullptr;
  }
  return rc;
}
