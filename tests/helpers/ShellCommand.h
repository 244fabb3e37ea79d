// Runs a command line of the shell in a folder, for the tests of the build's scripts and tools.
#pragma once

#include <string>

#include "core/Types.h"

namespace qvtest {

// Runs /bin/sh -c with the command line in the folder and waits up to timeoutMs for it to end;
// its exit status, 1000 when it could not start or did not end in time (it is ended then).
DWORD RunShellCommand(const std::string& commandLine, const std::string& folder, DWORD timeoutMs = 60000);

}  // namespace qvtest
