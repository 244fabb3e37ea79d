// Makes the bundled channel database: the schema, the starting rows and one station for each
// local clip, keyed with the database password. Written to a temporary file and renamed, so a
// failed build leaves no half-made database. A clip is named by its path relative to the
// database's folder (the program's); the placement turns that into the path of its placed copy.
//
//   qv_build_channel_database OUTPUT SCHEMA.sql DATA.sql [TITLE=CLIP ...]
//   qv_build_channel_database --place PROGRAM_FOLDER COMMON_FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChannelDatabasePlacement.h"
#include "dao/Dao.h"
#include "dao/DaoScript.h"
#include "foundation/Constants.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--place") {
    std::string error;
    if (PlaceChannelDatabase(argv[2], argv[3], &error)) return 0;
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s OUTPUT SCHEMA.sql DATA.sql [TITLE=CLIP ...]\n       %s --place PROGRAM_FOLDER COMMON_FOLDER\n", argv[0], argv[0]);
    return 2;
  }
  std::string output = argv[1];
  std::string temp = output + ".building";
  std::filesystem::remove(temp);
  try {
    CDaoDatabase db;
    db.Create(temp.c_str(), CString(dbLangGeneral) + ";PWD=" + GetDatabasePassword());
    for (const std::string& s : AfxDaoSplitScript(ReadAll(argv[2]))) db.Execute(s.c_str(), dbFailOnError);
    db.m_pWorkspace->BeginTrans();
    for (const std::string& s : AfxDaoSplitScript(ReadAll(argv[3]))) db.Execute(s.c_str(), dbFailOnError);
    for (int i = 4; i < argc; ++i) {
      std::string arg = argv[i];
      size_t eq = arg.find('=');
      if (eq == std::string::npos) throw std::runtime_error("a clip is given as TITLE=PATH");
      // Relative to the program's folder, where the database is made, so no build's path is kept.
      const std::filesystem::path folder = std::filesystem::absolute(output).parent_path();
      const std::string clip =
          std::filesystem::absolute(arg.substr(eq + 1)).lexically_relative(folder).generic_string();
      if (clip.rfind(kBundledClipsFolder, 0) != 0) throw std::runtime_error("a clip lies in " + std::string(kBundledClipsFolder));
      char sn[32];
      std::snprintf(sn, sizeof sn, "SSN%08d", i - 3);
      std::string name = "Local clip: " + arg.substr(0, eq);
      db.Execute(
          "INSERT INTO Station VALUES (?, 'CSN0000', 0, 'ST3', 'PT2', 1, 99, ?, '', ?, '', '', 500, 1, "
          "'Plays without a network', 0, 0, 'popular', '', 0, 0)",
          dbFailOnError, CDaoParameters{COleVariant(sn), COleVariant(name.c_str()), COleVariant(clip.c_str())});
    }
    db.m_pWorkspace->CommitTrans();
    db.Close();
  } catch (CDaoException* e) {
    std::fprintf(stderr, "channel database: %s\n", e->m_pErrorInfo ? e->m_pErrorInfo->m_strDescription.GetString() : "?");
    e->Delete();
    std::filesystem::remove(temp);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "channel database: %s\n", e.what());
    std::filesystem::remove(temp);
    return 1;
  }
  // The write-ahead journal is folded into the file when the last connection closes.
  std::filesystem::remove(temp + "-wal");
  std::filesystem::remove(temp + "-shm");
  std::filesystem::rename(temp, output);
  return 0;
}
