// The engine's own check of a database file, for tests that end a writer mid-write; the engine's
// steps watched, for the tests of what waits on them; what the
// layer's reading ahead of a database's folded texts cost, for the benchmarks, and that reading
// held, for the tests of what the program shows while it lasts.
#pragma once

#include <string>

class CDaoDatabase;

namespace qvtest {

// Waits until the folded texts the database reads ahead (ReadFoldedTextAhead) are read, without
// taking them; false when no reading runs or it failed. ms: how long it read; cpuMs: the
// processor time its worker used.
bool WaitForFoldedTextAhead(CDaoDatabase& db, double& ms, double& cpuMs);

// While it lives, a reading ahead of folded texts (of any database) stops once it has begun, as
// the reading of a large catalogue lasts, until it is told to stop or this goes; one at a time.
class FoldedReadingHeld {
 public:
  FoldedReadingHeld();
  ~FoldedReadingHeld();
  FoldedReadingHeld(const FoldedReadingHeld&) = delete;
  FoldedReadingHeld& operator=(const FoldedReadingHeld&) = delete;
  // Waits (20 s at most) until a reading has stopped here.
  bool Reached();
};

// Until it is called again with nullptr, the database's statements call onSteps every thousand of
// the engine's steps, on the thread that runs them (a test makes them wait there, as a write does
// on a busy disk).
void OnEngineSteps(CDaoDatabase& db, void (*onSteps)());
// Until it is called again with nullptr, the database's statements call onStatement as each begins
// to run, on the thread that runs it (a test sees which thread uses the connection when).
void OnEngineStatements(CDaoDatabase& db, void (*onStatement)());
// Until it is called again with nullptr, onCommit is called at each commit of the database's.
void OnEngineCommits(CDaoDatabase& db, void (*onCommit)());

// "ok" when the file (opened with the password) is whole, else the engine's first complaint.
std::string DatabaseIntegrity(const std::string& path, const std::string& password);

}  // namespace qvtest
