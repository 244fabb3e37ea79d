// What the real program holds once it is up: started over a generated catalogue of
// QV_BENCH_STATIONS stations (100,000 by default), beside the same program over the bundled
// catalogue (a handful of stations) in the same run. Resident memory of the main process, and
// apart from it the web engine's helper processes summed (their shared pages counted in each).
// The station search's folded index is read in the background once the database is open, so it
// is held here too; the browser benchmark prints its size. And how long each exit by a signal
// takes beside the grace it has, and whether it left the database's journal. Needs an X server
// (make bench starts Xvfb).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "BuildPaths.h"
#include "ProgramBench.h"
#include "foundation/Constants.h"
#include "testing/BenchAnchors.h"
#include "testing/DatabaseCheck.h"
#include "testing/ProcessTree.h"

namespace {

constexpr int kSettleSeconds = 10;  // after the web engine's processes are there
constexpr int kStartLimitSeconds = 120;

struct Held {
  double mainMb = -1, webMb = -1;
  int webProcesses = 0;
  double exitMs = -1;
  bool journalLeft = false;
};

// The program started over the catalogue now in the data root, measured once it has settled;
// then ended by a signal, timed to its end, and its database looked at.
Held Measure(const std::string& db) {
  Held held;
  pid_t pid = qvbench::Spawn({QV_BINARY_DIR "/quovantero"});
  if (pid < 0) return held;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(kStartLimitSeconds);
  while (qvtest::Descendants(pid).empty() && std::chrono::steady_clock::now() < limit) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return held;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
  held.mainMb = qvtest::ResidentBytes(pid) / 1048576.0;
  long long web = 0;
  for (pid_t child : qvtest::Descendants(pid)) {
    web += qvtest::ResidentBytes(child);
    ++held.webProcesses;
  }
  held.webMb = web / 1048576.0;
  const auto exitStart = std::chrono::steady_clock::now();
  qvbench::End(pid);
  held.exitMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - exitStart).count();
  std::error_code ec;
  held.journalLeft = std::filesystem::exists(db + "-wal", ec);
  return held;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/qvbench-memory.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string scratch = pattern;
  std::error_code ec;
  if (!qvbench::PrepareProgramRoot(scratch, ec)) {
    std::fprintf(stderr, "no bundled database: %s\n", ec.message().c_str());
    std::filesystem::remove_all(scratch, ec);
    return 1;
  }
  const int stations = qvtest::BenchStations();
  const std::string db = scratch + "/data/common/Quovantero.dll";
  // The first start of all makes the caches every later start finds (fonts, the web profile).
  Measure(db);
  const Held bundled = Measure(db);
  std::printf("Generating %s stations...\n", qvtest::Grouped(stations).c_str());
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db + suffix, ec);
  qvtest::GenerateCatalogue(db, GetDatabasePassword().str(), QV_CHANNEL_SCHEMA_FILE, stations);
  // The generated file is sorted in SQLite's order: the program sorts it at its first start.
  // Its first exit turns the generated stations that are off air (a quarter) online.
  const Held first = Measure(db);
  const Held generated = Measure(db);
  // Every exit, of either catalogue, leaves the file whole.
  qvtest::ExpectSameResult("the database after the exits", qvtest::DatabaseIntegrity(db, GetDatabasePassword().str()),
                           "ok");
  std::printf("%-58s %12s %12s\n", "memory held once up (resident)", "main", "web engine");
  std::printf("%-58s %9.1f MB %9.1f MB  (%d processes)\n", "  over the bundled catalogue", bundled.mainMb, bundled.webMb,
              bundled.webProcesses);
  std::printf("%-58s %9.1f MB %9.1f MB  (%d processes)\n",
              ("  over " + qvtest::Grouped(stations) + " stations").c_str(), generated.mainMb, generated.webMb,
              generated.webProcesses);
  std::printf("  grown with the catalogue: main %.1f MB (the engine's page cache is at most 64 MB; the search's folded "
              "index, about 80 bytes a station, is read once the database is open)\n",
              generated.mainMb - bundled.mainMb);
  std::printf("%-58s %12s %12s\n", "exit by a signal (the grace is 5000 ms)", "ms", "journal");
  auto exitLine = [](const std::string& what, const Held& h) {
    std::printf("%-58s %9.0f ms %12s  (goal: within the grace, journal merged)\n", what.c_str(), h.exitMs,
                h.journalLeft ? "left" : "merged");
  };
  exitLine("  over the bundled catalogue", bundled);
  exitLine("  over " + qvtest::Grouped(stations) + " stations, the first exit", first);
  exitLine("  over " + qvtest::Grouped(stations) + " stations, a later exit", generated);
  std::filesystem::remove_all(scratch, ec);
  return generated.mainMb < 0 || bundled.mainMb < 0 ? 1 : 0;
}
