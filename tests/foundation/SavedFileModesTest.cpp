// The program's own savers make files that are this user's alone, whatever the umask.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "foundation/RegistryKey.h"
#include "foundation/XmlDocument.h"
#include "helpers/DataRoot.h"

namespace {

class SavedFileModesTest : public qvtest::DataRootTest {};

TEST_F(SavedFileModesTest, SavedFilesAreThisUsersAlone) {
  // Under this umask a file created with the usual 0666 would end up as 0644, readable by
  // everyone. The 0600 expected below must therefore come from the savers themselves.
  const mode_t saved = umask(022);
  struct Case {
    const char* what;
    std::function<BOOL(const std::string&)> save;
  } cases[] = {
      {"an XML document", [](const std::string& path) {
         CXmlDocument doc;
         doc.AddElement("Stations");
         return doc.SaveToFile(path.c_str());
       }},
      {"a list of string triples", [](const std::string& path) {
         CStringTripleList list;
         list.Append("a", "b", "c");
         return list.SaveToFile(path.c_str());
       }},
  };
  for (const Case& c : cases) {
    const std::string path = Root() + "/" + c.what;
    EXPECT_TRUE(c.save(path)) << c.what;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0) << c.what;
    // The mask drops the file type bits and keeps the special bits along with the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0600u) << c.what;
  }
  // The umask belongs to the whole process, so it is put back for later tests.
  umask(saved);
}

}  // namespace
