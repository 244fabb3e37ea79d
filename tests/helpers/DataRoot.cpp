/*
 * Gives each test a fresh temporary folder, named by QUOVANTERO_ROOT, and reads and writes whole
 * files as bytes.
 */
#include "helpers/DataRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/TestSupport.h"

namespace qvtest {

void DataRootTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qvroot.XXXXXX").string();
  // mkdtemp replaces the X characters in place, hence the writable buffer.
  char* made = mkdtemp(pattern.data());
  ASSERT_NE(made, nullptr);
  m_root = made;
  setenv("QUOVANTERO_ROOT", m_root.c_str(), 1);
  ResetPlatformState();
}

void DataRootTest::TearDown() {
  ResetPlatformState();
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the teardown.
  std::filesystem::remove_all(m_root, ec);
  unsetenv("QUOVANTERO_ROOT");
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A file that cannot be opened reads as an empty string, just like an empty one.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace qvtest
