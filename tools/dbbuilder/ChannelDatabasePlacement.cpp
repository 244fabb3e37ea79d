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

// The clip a catalogue station's address names, when it is one of the bundled clips: the
// bundled relative form, or an absolute path that ends in a build's clips folder.
std::string ClipOf(const std::string& url, const std::vector<std::string>& clips) {
  for (const std::string& name : clips) {
    const std::string relative = kBundledClipsFolder + name;
    if (url == relative || (!url.empty() && url[0] == '/' && EndsWith(url, "/" + relative))) return name;
  }
  return std::string();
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

  std::vector<std::string> clips;
  if (fs::is_directory(clipsFrom, ec))
    for (const fs::directory_entry& entry : fs::directory_iterator(clipsFrom, ec)) {
      if (!entry.is_regular_file()) continue;
      if (!PlaceFile(entry.path(), clipsTo / entry.path().filename(), &error)) return false;
      clips.push_back(entry.path().filename().string());
    }
  if (clips.empty()) return true;

  try {
    CDaoDatabase db;
    db.Open(target.c_str(), FALSE, FALSE, CString(";PWD=") + GetDatabasePassword());
    std::vector<std::pair<std::string, std::string>> moves;  // SN, new address
    {
      CDaoRecordset set(&db);
      // Only the catalogue's rows: a user's own channel keeps whatever it names.
      set.Open(dbOpenDynaset, "SELECT StationSN, StreamURL FROM Station WHERE IsUserDefined=0 AND StationSN LIKE 'SSN*'");
      for (; !set.IsEOF(); set.MoveNext()) {
        const std::string url = set.GetFieldValue("StreamURL").AsString().str();
        const std::string clip = ClipOf(url, clips);
        const std::string placed = (clipsTo / clip).string();
        if (!clip.empty() && url != placed) moves.emplace_back(set.GetFieldValue("StationSN").AsString().str(), placed);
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
