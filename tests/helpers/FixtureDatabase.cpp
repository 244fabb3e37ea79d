#include "helpers/FixtureDatabase.h"

#include "dao/Dao.h"
#include "helpers/DataRoot.h"

namespace qvtest {

const char* const kFixturePassword = "fixture-password-01";

std::vector<std::string> SplitScript(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quote) {
      cur += c;
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      while (i < text.size() && text[i] != '\n') ++i;
      cur += '\n';
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    if (c == ';') {
      if (cur.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  if (cur.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(cur);
  return out;
}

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
  db.Open(path.c_str(), FALSE, FALSE, (CString(";PWD=") + password.c_str()));
  for (const std::string& s : statements) db.Execute(s.c_str());
  db.Close();
}

}  // namespace qvtest
