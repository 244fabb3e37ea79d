// How often an idle program wakes: a modal dialog that only runs the main dialog's two timers
// (500 ms and 1000 ms), beside the anchor of a bare event loop with the same two timers. Both
// report the event loop's wake-ups per second next to the timer ticks per second they expect.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "testing/BenchAnchors.h"
#include "testing/TestSupport.h"
#include "ui/ModalHook.h"
#include "ui/Ui.h"

namespace {

constexpr UINT IDD_IDLE = 9301;
constexpr UINT kStartupPeriod = 500;   // as IDT_STARTUP
constexpr UINT kReportPeriod = 1000;   // as IDT_STATION_REPORT
constexpr int kSeconds = 3;
constexpr double kTicksPerSecond = 1000.0 / kStartupPeriod + 1000.0 / kReportPeriod;

const AFX_DIALOG_ITEM kItems[] = {
    {"BUTTON", "OK", 0, IDOK, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 10, 10, 50, 14, 0},
};
const AFX_DIALOG_TEMPLATE kTemplate = {TRUE, 0, 0, 120, 60, WS_POPUP | DS_SETFONT, 0, nullptr, "Verdana", 9, 0, 0, 0,
                                       nullptr, 0, nullptr, kItems, 1};
const AFX_RESOURCE_ENTRY kEntries[] = {{5, nullptr, (WORD)IDD_IDLE, nullptr, 0, nullptr, 0, &kTemplate}};
const AFX_RESOURCE_TABLE kTable = {0, nullptr, 0, kEntries, 1};

class CIdleDialog : public CDialog {
 public:
  CIdleDialog() : CDialog(IDD_IDLE) {}
  int ticks = 0;
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetTimer(1, kStartupPeriod, nullptr);
    SetTimer(2, kReportPeriod, nullptr);
    return TRUE;
  }

 protected:
  afx_msg void OnTimer(UINT_PTR) {
    ++ticks;
    if (ticks >= kSeconds * (int)kTicksPerSecond) EndDialog(IDOK);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CIdleDialog, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

// Each side's timer ticks, checked against the other's at the end.
int g_ticks[2] = {-1, -1};

void Report(benchmark::State& state, int wakeups, int ticks) {
  state.counters["wakeups_per_s"] = benchmark::Counter(wakeups, benchmark::Counter::kIsRate);
  state.counters["ticks_per_s"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate);
  state.counters["part_ticks_per_s"] = kTicksPerSecond;
}

void BM_IdleModalDialog(benchmark::State& state) {
  AfxRegisterResourceTable(&kTable);
  int wakeups = 0, ticks = 0;
  for (auto _ : state) {
    CIdleDialog dlg;
    qvtest::CWakeCounter counter;
    dlg.DoModal();
    wakeups += counter.Count();
    ticks += dlg.ticks;
  }
  g_ticks[0] = ticks;
  Report(state, wakeups, ticks);
}
BENCHMARK(BM_IdleModalDialog)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Anchor: the same two timers on a bare Qt event loop, the fewest wake-ups they can cost.
void BM_AnchorBareEventLoop(benchmark::State& state) {
  int wakeups = 0, ticks = 0;
  for (auto _ : state) {
    qvtest::CWakeCounter counter;
    ticks += qvtest::RunBareTimerLoop(kStartupPeriod, kReportPeriod, kSeconds * (int)kTicksPerSecond);
    wakeups += counter.Count();
  }
  g_ticks[1] = ticks;
  Report(state, wakeups, ticks);
}
BENCHMARK(BM_AnchorBareEventLoop)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qvtest::CreateApplication(argc, argv);
  // The dialog really runs: no test answers it.
  AfxSetModalAnswerHook(nullptr);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Both ran the same timers as long.
  if (g_ticks[0] >= 0 && g_ticks[1] >= 0) qvtest::ExpectSameResult("timer ticks", g_ticks[0], g_ticks[1]);
  qvtest::DestroyApplication();
  return 0;
}
