// The check every benchmark makes of its result: our side must have done the same work as its
// anchor, or the figures beside each other say nothing.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qvtest {

// Ends the benchmark with a line on stderr when our result differs from the anchor's.
inline void ExpectSameResult(const char* what, const std::string& ours, const std::string& anchor) {
  if (ours == anchor) return;
  std::fprintf(stderr, "%s: our result differs from the anchor's\n  ours:   %s\n  anchor: %s\n", what, ours.c_str(),
               anchor.c_str());
  std::exit(1);
}

inline void ExpectSameResult(const char* what, long long ours, long long anchor) {
  ExpectSameResult(what, std::to_string(ours), std::to_string(anchor));
}

}  // namespace qvtest
