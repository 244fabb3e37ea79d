// What the database tests share: a data root with the product key, message boxes recorded and
// answered, and the password setting pointed at the fixtures' password.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "helpers/DataRoot.h"

namespace qvtest {

struct ShownBox {
  std::string text;
  std::string caption;
  unsigned type;
};

class DatabasePartsTest : public DataRootTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Sets "DB Path" under the product key (creating the key).
  void SetDbPath(const char* value);
  // The file the manager opens when "DB Path" is empty: in the common application data folder.
  std::string CommonDatabasePath() const;

 public:
  static std::vector<ShownBox>& Boxes();
};

}  // namespace qvtest
