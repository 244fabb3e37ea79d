// A fixture that gives each test a data root of its own (QUOVANTERO_ROOT), removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace qvtest {

class DataRootTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The data root of this test, ending without a slash.
  const std::string& Root() const { return m_root; }

 private:
  std::string m_root;
};

// Writes a file (creating its folders); for fixtures.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

}  // namespace qvtest
