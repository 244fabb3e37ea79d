// Gives the program file another path for the life of the object, so that a test has a program
// folder of its own (satellite files, HelpFiles) beside a file that need not exist.
#pragma once

#include <string>

namespace qvtest {

class ScopedProgramPath {
 public:
  explicit ScopedProgramPath(const std::string& path);
  ~ScopedProgramPath();
  ScopedProgramPath(const ScopedProgramPath&) = delete;
  ScopedProgramPath& operator=(const ScopedProgramPath&) = delete;
};

}  // namespace qvtest
