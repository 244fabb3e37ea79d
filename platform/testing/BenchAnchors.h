// Anchors of the benchmarks: the same work done straight on the libraries the layer is built on,
// so that a benchmark of the program prints the layer's figure beside the bare library's.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gdi/Gdi.h"

namespace qvtest {

// A picture already in memory as the drawing library's image; each Build hands its runs of
// pixels outside the key's colours (the key, give or take the tolerance in each channel) to the
// library's region in one call.
class CRegionAnchor {
 public:
  CRegionAnchor(HBITMAP hbm, COLORREF key, COLORREF tolerance);
  ~CRegionAnchor();
  CRegionAnchor(const CRegionAnchor&) = delete;
  CRegionAnchor& operator=(const CRegionAnchor&) = delete;
  // The number of rectangles of the region built.
  int Build() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Counts, while it lives, the times the user-interface thread's event loop goes to sleep; each
// sleep ends in a wake-up.
class CWakeCounter {
 public:
  CWakeCounter();
  ~CWakeCounter();
  CWakeCounter(const CWakeCounter&) = delete;
  CWakeCounter& operator=(const CWakeCounter&) = delete;
  int Count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Runs the user-interface thread's event loop, sleeping between events, for ms milliseconds and
// returns how often it woke (its own end not counted).
int WakeUpsOver(int ms);

// Runs the user-interface thread's event loop for ms milliseconds and returns how many ticks of
// timers it delivered: what the program's timers cost, apart from wake-ups that the window
// system, the sound server or the web engine's own work cause.
int TimerTicksOver(int ms);

// A process's whole life as a bare Qt application with one plain window shown, its event loop run
// until the process is ended: what an idle program costs at the least.
int RunBareWindowLoop(int& argc, char** argv);

// A bare event loop of the library with two timers of the periods given, run until they have
// ticked nTicks times together: the fewest wake-ups those timers can cost. Returns the ticks.
int RunBareTimerLoop(unsigned nPeriodA, unsigned nPeriodB, int nTicks);

// The median of a few runs of work, in milliseconds.
double TimeMedian(const std::function<void()>& work, int runs = 7);
// The median of the figures (0 for none).
double Median(std::vector<double> figures);
// Both sides run in turns, so that both meet the same load of the machine: the best run of each,
// in ms (the least disturbed by other work on the machine).
std::pair<double, double> TimeBoth(const std::function<void()>& ours, const std::function<void()>& anchor, int runs);
// Rounds in turns, each side's work timing itself (what it sets up and checks left out): the
// median of each side's rounds, in ms.
std::pair<double, double> MedianOfRoundsInTurn(const std::function<double()>& ours,
                                               const std::function<double()>& anchor, int rounds);
// One line of a benchmark's table: our figure, the anchor's, their ratio and the goal.
void ReportFigure(const char* what, double ours, double anchor, const char* goal);

// A benchmark's check that its side found what the anchor found: when the two differ it says so
// on stderr and ends the process with a failure, so no figure of different work is printed.
void ExpectSameResult(const char* what, const std::string& ours, const std::string& anchor);
void ExpectSameResult(const char* what, long long ours, long long anchor);
// A folder of the benchmark's own that such a failed end removes too (it runs no destructor).
void RemoveAtFailedEnd(const std::string& folder);

// The size of the benchmarks' generated catalogue: QV_BENCH_STATIONS when it is a number from
// 1,000 to 10,000,000, else 100,000.
int BenchStations();
// The sizes of catalogues a benchmark that runs over several takes: QV_BENCH_STATIONS as one count
// or counts separated by commas, each from 1,000 to 10,000,000; else (or when one is not) the
// defaults.
std::vector<int> BenchStationSizes(const std::vector<int>& defaults);
// A count as the figures' labels print it, with thousands separated: "1,000,000".
std::string Grouped(long long n);

// The resident memory of a process (this one by default), in bytes; 0 when it cannot be read.
long long ResidentBytes(int pid = 0);
// This process's peak resident memory since it started or since ResetPeakResident, in bytes.
long long PeakResidentBytes();
void ResetPeakResident();

// The benchmarks' channel database: the schema in schemaFile and a catalogue of nStations
// stations (SN "SSN" and eight digits, 15 genres, 100 countries, names and comments of random
// words, a seeded order), written into a new encrypted file at path. Ends the process on failure.
void GenerateCatalogue(const std::string& path, const std::string& key, const std::string& schemaFile, int nStations);

}  // namespace qvtest
