/*
 * Makes password-protected test databases through the DAO classes and runs statements on them.
 */
#include "helpers/FixtureDatabase.h"

#include "BuildPaths.h"
#include "dao/Dao.h"
#include "dao/DaoScript.h"
#include "helpers/DataRoot.h"

namespace qvtest {

const char* const kFixturePassword = "fixture-password-01";

std::vector<std::string> SplitScript(const std::string& text) { return AfxDaoSplitScript(text); }

// The schema script runs first, so the caller's statements can fill its tables. Only the script is
// split; each entry of statements is executed as it stands.
void MakeFixtureDatabase(const std::string& path, const std::vector<std::string>& statements,
                         const std::string& password) {
  CDaoDatabase db;
  db.Create(path.c_str(), (CString(dbLangGeneral) + ";PWD=" + password.c_str()));
  for (const std::string& s : SplitScript(ReadFile(QV_CHANNEL_SCHEMA_FILE)))
    db.Execute(s.c_str());
  for (const std::string& s : statements) db.Execute(s.c_str());
  db.Close();
}

void RunOnDatabase(const std::string& path, const std::vector<std::string>& statements, const std::string& password) {
  CDaoDatabase db;
  // Opened neither exclusively nor read-only, since the statements may write.
  db.Open(path.c_str(), FALSE, FALSE, (CString(";PWD=") + password.c_str()));
  for (const std::string& s : statements) db.Execute(s.c_str());
  db.Close();
}

}  // namespace qvtest
