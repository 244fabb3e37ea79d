// The engine's own check of a database file, for tests that end a writer mid-write; what the
// layer's reading ahead of a database's folded texts cost, for the benchmarks.
#pragma once

#include <string>

class CDaoDatabase;

namespace qvtest {

// Waits until the folded texts the database reads ahead (ReadFoldedTextAhead) are read, without
// taking them; false when no reading runs or it failed. ms: how long it read; cpuMs: the
// processor time its worker used.
bool WaitForFoldedTextAhead(CDaoDatabase& db, double& ms, double& cpuMs);

// "ok" when the file (opened with the password) is whole, else the engine's first complaint.
std::string DatabaseIntegrity(const std::string& path, const std::string& password);

}  // namespace qvtest
