// Records what ShellExecuteA would open, in place of the desktop's opener, for the life of the
// object (one at a time).
#pragma once

#include <string>
#include <vector>

namespace qvtest {

class ShellRecorder {
 public:
  ShellRecorder();
  ~ShellRecorder();
  ShellRecorder(const ShellRecorder&) = delete;
  ShellRecorder& operator=(const ShellRecorder&) = delete;
  // The targets handed to the opener, in order.
  std::vector<std::string> Opened() const;
  // From now on the opener starts but then fails, as xdg-open does on a desktop without a
  // browser: each target is recorded and its failure reported as the desktop's opener reports it.
  void FailOpening(bool bFail = true);
};

}  // namespace qvtest
