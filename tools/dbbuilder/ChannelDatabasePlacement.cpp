#include "ChannelDatabasePlacement.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "dao/Dao.h"
#include "foundation/Constants.h"

namespace fs = std::filesystem;

namespace {

constexpr char kDatabaseName[] = "Quovantero.dll";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A hard link where the two folders share a file system, else a copy; a copy that is already
// there with the same size is kept.
bool PlaceFile(const fs::path& from, const fs::path& to, std::string* pError) {
  std::error_code ec;
  if (fs::exists(to, ec) && fs::file_size(to, ec) == fs::file_size(from, ec)) return true;
  fs::remove(to, ec);
  fs::create_hard_link(from, to, ec);
  if (!ec) return true;
  fs::path temp = to;
  temp += ".placing";
  fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temp, to, ec);
  if (ec) {
    fs::remove(temp);
    *pError = "cannot place " + to.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// Addresses the bundled catalogue once gave a station and gives otherwise now, so that a database
// placed from an earlier build plays what the new one does.
struct CReaddressed {
  const char* sn;
  const char* was;
  const char* now;
};
constexpr CReaddressed kReaddressed[] = {
    // The page station named a site that pages outside browser mode may not open.
    {"SSN00000103", "https://example.com/", "HelpFiles/testpattern.html"},
};

// The file of the program a catalogue station's address names, by the bundled relative form or
// by an absolute path that ends in that form (placed from a build somewhere else): its name when
// it is one of the names.
std::string NamedFile(const std::string& url, const std::string& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string relative = folder + name;
    if (url == relative || (!url.empty() && url[0] == '/' && EndsWith(url, "/" + relative))) return name;
  }
  return std::string();
}

// The plain files of a folder, by name.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  if (fs::is_directory(folder, ec))
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace

bool PlaceChannelDatabase(const std::string& programFolder, const std::string& commonFolder, std::string* pError) {
  std::string ignored;
  std::string& error = pError ? *pError : ignored;
  const fs::path target = fs::path(commonFolder) / kDatabaseName;
  const fs::path clipsFrom = fs::path(programFolder) / kBundledClipsFolder;
  const fs::path clipsTo = fs::path(commonFolder) / kPlacedClipsFolder;
  std::error_code ec;
  fs::create_directories(clipsTo, ec);
  if (ec) {
    error = "cannot make " + clipsTo.string() + ": " + ec.message();
    return false;
  }
  if (!fs::exists(target)) {
    fs::path temp = target;
    temp += ".placing";
    fs::copy_file(fs::path(programFolder) / kDatabaseName, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temp, target, ec);
    if (ec) {
      fs::remove(temp);
      error = "cannot place the channel database: " + ec.message();
      return false;
    }
  }

  const std::vector<std::string> clips = FilesIn(clipsFrom);
  for (const std::string& clip : clips)
    if (!PlaceFile(clipsFrom / clip, clipsTo / clip, &error)) return false;
  // The program's own pages stay where the program is: pages open only files of its HelpFiles.
  const fs::path pagesIn = fs::absolute(fs::path(programFolder) / kBundledPagesFolder, ec).lexically_normal();
  const std::vector<std::string> pages = FilesIn(pagesIn);
  // Where a catalogue address of a bundled clip or page is to point; empty for any other address.
  auto placed = [&](const std::string& url) {
    if (const std::string clip = NamedFile(url, kBundledClipsFolder, clips); !clip.empty())
      return (clipsTo / clip).string();
    if (const std::string page = NamedFile(url, kBundledPagesFolder, pages); !page.empty())
      return (pagesIn / page).string();
    return std::string();
  };

  try {
    CDaoDatabase db;
    db.Open(target.c_str(), FALSE, FALSE, CString(";PWD=") + GetDatabasePassword());
    std::vector<std::pair<std::string, std::string>> moves;  // SN, new address
    {
      CDaoRecordset set(&db);
      // Only the catalogue's rows: a user's own channel keeps whatever it names.
      set.Open(dbOpenDynaset, "SELECT StationSN, StreamURL FROM Station WHERE IsUserDefined=0 AND StationSN LIKE 'SSN*'");
      for (; !set.IsEOF(); set.MoveNext()) {
        const std::string sn = set.GetFieldValue("StationSN").AsString().str();
        const std::string stored = set.GetFieldValue("StreamURL").AsString().str();
        std::string bundled = stored;
        for (const CReaddressed& r : kReaddressed)
          if (sn == r.sn && stored == r.was) bundled = r.now;
        const std::string url = placed(bundled);
        if (!url.empty() && url != stored) moves.emplace_back(sn, url);
      }
      set.Close();
    }
    for (const auto& [sn, url] : moves)
      db.Execute("UPDATE Station SET StreamURL = ? WHERE StationSN = ?", dbFailOnError,
                 CDaoParameters{COleVariant(url.c_str()), COleVariant(sn.c_str())});
    db.Close();
  } catch (CDaoException* e) {
    error = "channel database: " +
            std::string(e->m_pErrorInfo ? e->m_pErrorInfo->m_strDescription.GetString() : "engine error");
    e->Delete();
    return false;
  }
  return true;
}
