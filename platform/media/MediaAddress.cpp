#include "media/MediaAddress.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace qvmedia {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool IsPlaylistPath(const std::string& url) {
  std::string path = Lower(url.substr(0, url.find_first_of("?#")));
  for (const char* ext : {".asx", ".wax", ".wvx", ".m3u"})
    if (path.size() > std::strlen(ext) && path.compare(path.size() - std::strlen(ext), std::string::npos, ext) == 0)
      return true;
  return false;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Decodes the five XML entities of an attribute value.
std::string Unescape(const std::string& s) {
  static const struct {
    const char* name;
    char c;
  } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (size_t i = 0; i < s.size();) {
    bool done = false;
    if (s[i] == '&')
      for (const auto& e : kEntities)
        if (s.compare(i, std::strlen(e.name), e.name) == 0) {
          out += e.c;
          i += std::strlen(e.name);
          done = true;
          break;
        }
    if (!done) out += s[i++];
  }
  return out;
}

void AddEntry(std::vector<std::string>& out, const std::string& address) {
  if (out.size() >= kMaxPlaylistEntries) return;
  MediaAddress a = ClassifyAddress(CString(address.c_str()));
  // A playlist inside a playlist is not followed.
  if (a.kind == AddressKind::kStream || a.kind == AddressKind::kLocalFile) out.push_back(a.url);
}

}  // namespace

MediaAddress ClassifyAddress(const CString& address) {
  MediaAddress result;
  std::string s = Trim(std::string((LPCSTR)address));
  if (s.empty()) return result;
  std::string lower = Lower(s);
  std::string local;
  if (StartsWith(lower, "file:\\\\")) {
    local = s.substr(7);
  } else if (StartsWith(lower, "file://")) {
    local = s.substr(7);
  } else if (StartsWith(lower, "file:")) {
    local = s.substr(5);
  } else if (s[0] == '/' || s[0] == '\\') {
    local = s;
  }
  if (!local.empty()) {
    // The host doubles every backslash of a path; either separator ends up as "/".
    std::string path;
    for (size_t i = 0; i < local.size(); ++i) {
      if (local[i] == '\\') {
        if (i + 1 < local.size() && local[i + 1] == '\\') ++i;
        path += '/';
      } else {
        path += local[i];
      }
    }
    if (path.empty() || path[0] != '/') return result;
    result.url = path;
    result.kind = IsPlaylistPath(path) ? AddressKind::kLocalPlaylist : AddressKind::kLocalFile;
    return result;
  }
  if (StartsWith(lower, "mms://")) {
    result.url = "mmsh://" + s.substr(6);
  } else if (StartsWith(lower, "mmst://") || StartsWith(lower, "mmsh://") || StartsWith(lower, "http://") ||
             StartsWith(lower, "https://") || StartsWith(lower, "rtsp://") || StartsWith(lower, "rtmp://")) {
    result.url = s;
  } else {
    return result;
  }
  bool http = StartsWith(lower, "http://") || StartsWith(lower, "https://");
  result.kind = http && IsPlaylistPath(s) ? AddressKind::kRemotePlaylist : AddressKind::kStream;
  return result;
}

std::vector<std::string> ReadAsx(const std::string& input) {
  std::vector<std::string> out;
  std::string text = input.substr(0, kMaxPlaylistBytes);
  std::string lower = Lower(text);
  // Every <ref href="..."> in order; tags are matched without regard to case, as the format is.
  for (size_t pos = 0; (pos = lower.find("<ref", pos)) != std::string::npos;) {
    size_t end = lower.find('>', pos);
    if (end == std::string::npos) break;
    char after = pos + 4 < lower.size() ? lower[pos + 4] : '>';
    if (!std::isspace((unsigned char)after) && after != '/' && after != '>') {  // <refresh> and the like
      pos = end + 1;
      continue;
    }
    size_t h = lower.find("href", pos);
    if (h != std::string::npos && h < end) {
      size_t eq = lower.find('=', h);
      if (eq != std::string::npos && eq < end) {
        size_t v = text.find_first_not_of(" \t\r\n", eq + 1);
        if (v != std::string::npos && v < end) {
          std::string value;
          if (text[v] == '"' || text[v] == '\'') {
            size_t close = text.find(text[v], v + 1);
            if (close != std::string::npos && close <= end) value = text.substr(v + 1, close - v - 1);
          } else {
            size_t close = text.find_first_of(" \t\r\n/>", v);
            value = text.substr(v, close - v);
          }
          value = Trim(Unescape(value));
          if (!value.empty()) AddEntry(out, value);
        }
      }
    }
    pos = end + 1;
  }
  return out;
}

std::vector<std::string> ReadM3u(const std::string& input, const std::string& base) {
  std::vector<std::string> out;
  std::string text = input.substr(0, kMaxPlaylistBytes);
  std::string folder = base.substr(0, base.find_first_of("?#"));
  folder = folder.substr(0, folder.rfind('/') + 1);
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    std::string line = Trim(text.substr(start, nl - start));
    start = nl + 1;
    if (line.empty() || line[0] == '#') continue;
    bool absolute = line[0] == '/' || line.find("://") != std::string::npos || Lower(line).rfind("file:", 0) == 0;
    AddEntry(out, absolute || folder.empty() ? line : folder + line);
  }
  return out;
}

std::vector<std::string> ReadPlaylist(const std::string& text, const std::string& address) {
  std::string path = Lower(address.substr(0, address.find_first_of("?#")));
  if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".m3u") == 0) return ReadM3u(text, address);
  return ReadAsx(text);
}

std::string ReadLocalPlaylist(const std::string& path) {
  std::string text;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return text;
  text.resize(kMaxPlaylistBytes);
  text.resize(std::fread(&text[0], 1, kMaxPlaylistBytes, f));
  std::fclose(f);
  return text;
}

bool IsRamPath(const std::string& address) {
  std::string path = Lower(address.substr(0, address.find_first_of("?#")));
  for (const char* ext : {".ram", ".rpm"})
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ext) == 0) return true;
  return false;
}

std::string MapRtspu(const std::string& address, bool* pUdp) {
  std::string s = Trim(address);
  bool udp = StartsWith(Lower(s), "rtspu://");
  if (pUdp) *pUdp = udp;
  return udp ? "rtsp://" + s.substr(8) : address;
}

std::vector<std::string> ReadRam(const std::string& input) {
  std::vector<std::string> out;
  std::string text = input.substr(0, kMaxPlaylistBytes);
  size_t start = 0;
  for (size_t lines = 0; start < text.size() && lines < kMaxRamLines && out.size() < kMaxPlaylistEntries; ++lines) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    std::string line = Trim(text.substr(start, nl - start));
    start = nl + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line == "--stop--") break;
    bool udp = false;
    MediaAddress a = ClassifyAddress(CString(MapRtspu(line, &udp).c_str()));
    if (a.kind == AddressKind::kStream || a.kind == AddressKind::kLocalFile) out.push_back(udp ? Trim(line) : a.url);
  }
  return out;
}

}  // namespace qvmedia
