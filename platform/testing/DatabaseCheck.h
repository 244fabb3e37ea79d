// The engine's own check of a database file, for tests that end a writer mid-write.
#pragma once

#include <string>

namespace qvtest {

// "ok" when the file (opened with the password) is whole, else the engine's first complaint.
std::string DatabaseIntegrity(const std::string& path, const std::string& password);

}  // namespace qvtest
