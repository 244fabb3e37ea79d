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
};

}  // namespace qvtest
