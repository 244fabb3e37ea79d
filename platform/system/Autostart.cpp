/*
 * Creates, removes and reads back small desktop entry files that start a program at login. Each
 * public call checks the entry name first, then asks for the folder, where an empty result means
 * there is none. Writing quotes the program path into the Exec line and reading undoes that
 * quoting, so ExecValue and ProgramOfExec must change together. No state is held between calls;
 * the environment is consulted each time.
 */
#include "system/Autostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "system/DataRoot.h"

namespace {

constexpr char kExecKey[] = "Exec=";

// The name becomes a file name, so barring "/" and a leading "." keeps the entry inside the folder
// and rules out "..".
bool ValidName(const char* name) {
  if (!name || !*name || name[0] == '.') return false;
  for (const char* p = name; *p; ++p) {
    char c = *p;
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'))
      return false;
  }
  return true;
}

// Creates each level in turn: "/a/b/" tries "/a", "/a/b", then "/a/b/", whose EEXIST is accepted
// like that of any level already there. Starting at 1 skips the empty part before the leading "/".
bool MakeFolders(const std::string& folder) {
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i < folder.size() && folder[i] != '/') continue;
    std::string part = folder.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string EntryPath(const std::string& folder, const char* name) { return folder + name + ".desktop"; }

// The Exec value: the path in double quotes with the quoting rules of desktop entries, and the
// backslashes doubled once more for the file's own string escapes.
std::string ExecValue(const std::string& program) {
  // For /a$b the first pass gives "/a\$b" and the second "/a\\$b", quotes included. A backslash in
  // the path ends up as four.
  std::string quoted = "\"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string escaped;
  for (char c : quoted) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Undoes the two layers in reverse order, file escapes first, then the quotes. A value that does
// not start with a quote is returned whole, arguments included.
std::string ProgramOfExec(const std::string& value) {
  std::string unescaped;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    unescaped += value[i];
  }
  if (unescaped.size() < 2 || unescaped.front() != '"') return unescaped;
  std::string program;
  for (size_t i = 1; i < unescaped.size() && unescaped[i] != '"'; ++i) {
    if (unescaped[i] == '\\' && i + 1 < unescaped.size()) ++i;
    program += unescaped[i];
  }
  return program;
}

}  // namespace

CString AfxGetAutostartFolder() {
  const char* root = std::getenv("QUOVANTERO_ROOT");
  if (root && *root) return AfxGetDataRoot() + "/autostart/";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the base directory specification requires, and the
  // home folder is used.
  if (config && config[0] == '/') return CString(config) + "/autostart/";
  // Without a home of this user there is no autostart folder, rather than one under "/".
  CString home = AfxGetHomeFolder();
  if (home.IsEmpty()) return CString();
  return home + "/.config/autostart/";
}

BOOL AfxWriteAutostartEntry(LPCSTR lpszName, LPCSTR lpszProgram) {
  if (!ValidName(lpszName) || !lpszProgram || lpszProgram[0] != '/') return FALSE;
  // A newline here would end the Exec line and let the rest of the path add keys of its own.
  for (const char* p = lpszProgram; *p; ++p)
    if ((unsigned char)*p < 0x20 || *p == 0x7F) return FALSE;
  std::string folder = AfxGetAutostartFolder().str();
  if (folder.empty() || !MakeFolders(folder)) return FALSE;
  std::string path = EntryPath(folder, lpszName);
  // Written beside the target and renamed over it, so a reader finds the old entry or the complete
  // new one, and a failed write leaves the old one in place.
  std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << lpszName << "\n"
        << kExecKey << ExecValue(lpszProgram) << "\n"
        << "Terminal=false\n"
        << "X-GNOME-Autostart-enabled=true\n";
    // Buffered output may fail only when flushed, so the stream is tested after this.
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      return FALSE;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return FALSE;
  }
  return TRUE;
}

BOOL AfxDeleteAutostartEntry(LPCSTR lpszName) {
  if (!ValidName(lpszName)) return FALSE;
  std::string folder = AfxGetAutostartFolder().str();
  if (folder.empty()) return TRUE;
  // An entry that is already absent counts as deleted.
  return unlink(EntryPath(folder, lpszName).c_str()) == 0 || errno == ENOENT;
}

CString AfxGetAutostartProgram(LPCSTR lpszName) {
  if (!ValidName(lpszName)) return CString();
  std::string folder = AfxGetAutostartFolder().str();
  if (folder.empty()) return CString();
  std::ifstream in(EntryPath(folder, lpszName), std::ios::binary);
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, sizeof kExecKey - 1, kExecKey) == 0) return CString(ProgramOfExec(line.substr(sizeof kExecKey - 1)));
  return CString();
}
