// The sound server's null sink that `make test` starts, read back with pactl, an independent
// client of the same server.
#pragma once

#include <string>

namespace qvtest {

// The output of a pactl command, at most a few kilobytes and a few seconds.
std::string Pactl(const std::string& args);

// TRUE where pactl exists and the default sink is the null sink, so a desktop's own sound is
// never touched.
bool NullSinkIsDefault();

// TRUE while the null sink is muted.
bool NullSinkMuted();

}  // namespace qvtest
