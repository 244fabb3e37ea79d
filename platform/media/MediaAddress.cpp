/*
 * Turns the text of an address or a playlist into addresses the player can open, and writes a
 * playlist back with network addresses alone. ClassifyAddress is the gate: it normalises an
 * address and gives its kind, and the readers keep or drop entries by that kind. A playlist's
 * bytes are cut to a size limit, decoded to UTF-8, sniffed for their form and handed to that
 * form's reader, which resolves references against the playlist's own address. The ASX reader and
 * the ASX writer share one tag scanner and one element walk, so both see the same entries. The one
 * state kept between calls is a locked set of marked files.
 */
#include "media/MediaAddress.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <set>

#include "core/TextCase.h"

namespace qvmedia {

namespace {

// Works byte by byte and keeps the length, so a position found in the result also fits the
// original. The cast matters because tolower is undefined for negative char values.
std::string Lower(std::string s) {
  for (char& c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

// With 0 as its start, rfind can match at position 0 alone, so a long text is not searched. The
// comparison is case-sensitive: callers pass lowered text for a lower-case prefix.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool PathEndsWith(const std::string& url, std::initializer_list<const char*> tails) {
  std::string path = Lower(url.substr(0, url.find_first_of("?#")));
  for (const char* ext : tails)
    if (path.size() > std::strlen(ext) && path.compare(path.size() - std::strlen(ext), std::string::npos, ext) == 0)
      return true;
  return false;
}

bool IsPlaylistPath(const std::string& url) { return PathEndsWith(url, {".asx", ".wax", ".wvx", ".m3u"}); }

// A server-side script: it may answer with a playlist as well as with media.
bool IsScriptPath(const std::string& url) {
  return PathEndsWith(url, {".php", ".asp", ".aspx", ".cgi", ".pl", ".jsp", ".cfm"});
}

// Lines are split at "\n" alone, so this also removes the "\r" of Windows line ends. Text of
// nothing but blanks becomes empty.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}


// Decodes the five XML entities and character references of an attribute value.
std::string Unescape(const std::string& s) {
  static const struct {
    const char* name;
    char c;
  } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  // One pass over the text, whose output is not decoded again: "&amp;lt;" gives "&lt;" and not
  // "<".
  std::string out;
  for (size_t i = 0; i < s.size();) {
    bool done = false;
    if (s[i] == '&' && i + 2 < s.size() && s[i + 1] == '#') {
      bool hex = s[i + 2] == 'x' || s[i + 2] == 'X';
      size_t j = i + (hex ? 3 : 2);
      unsigned long c = 0;
      size_t digits = 0;
      // At most eight digits are read, so the value fits 32 bits even in hexadecimal. A decimal
      // reference stops at a letter and then lacks its ";".
      for (; j < s.size() && digits < 8 && std::isxdigit((unsigned char)s[j]); ++j, ++digits) {
        if (!hex && !std::isdigit((unsigned char)s[j])) break;
        c = c * (hex ? 16 : 10) + (unsigned long)(std::isdigit((unsigned char)s[j]) ? s[j] - '0' : (std::tolower((unsigned char)s[j]) - 'a' + 10));
      }
      // Zero, surrogates and values past U+10FFFF are no characters. Such a reference stays in the
      // text as written, as does one without digits or without ";". "&#65;" and "&#x41;" both give
      // "A".
      if (digits && j < s.size() && s[j] == ';' && c > 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) {
        qvtext::AppendUtf8(out, c);
        i = j + 1;
        continue;
      }
    }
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

// Adds the address in the form ClassifyAddress gives it, or leaves it out when its kind is none of
// the four named here. Once the list is full, further addresses are dropped without a sign to the
// caller.
void AddEntry(std::vector<PlaylistItem>& out, const std::string& address) {
  if (out.size() >= kMaxPlaylistEntries) return;
  MediaAddress a = ClassifyAddress(CString(address.c_str()));
  // A playlist named as an entry is read in its place, as one named by ENTRYREF.
  const bool playlist = a.kind == AddressKind::kRemotePlaylist || a.kind == AddressKind::kLocalPlaylist;
  if (playlist || a.kind == AddressKind::kStream || a.kind == AddressKind::kLocalFile) out.push_back({a.url, playlist});
}

// Keeps the direct addresses and drops nested playlists, since a plain list of strings could not
// tell the two apart.
std::vector<std::string> Urls(const std::vector<PlaylistItem>& items) {
  std::vector<std::string> out;
  for (const PlaylistItem& i : items)
    if (!i.playlist) out.push_back(i.url);
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// ---- the ASX scanner: tags with their attributes, what is no tag skipped ----

struct AsxTag {
  std::string name;  // lower case
  bool end = false;  // "</name>"
  size_t begin = 0, finish = 0;  // the tag's text: [begin, finish)
  std::vector<std::pair<std::string, std::string>> attributes;  // names lower case, values decoded
  // The first of several attributes with one name wins. Null means the attribute is absent; one
  // written without a value gives an empty string.
  const std::string* Attribute(const char* name) const {
    for (const auto& a : attributes)
      if (a.first == name) return &a.second;
    return nullptr;
  }
};

bool IsNameChar(char c) { return std::isalnum((unsigned char)c) || c == '_' || c == '-' || c == ':' || c == '.'; }

size_t SkipPast(const std::string& text, size_t from, const char* end) {
  // An unfinished comment or section reaches to the end of the text. The scanner's next search for
  // "<" then finds nothing and its loop ends.
  size_t at = text.find(end, from);
  return at == std::string::npos ? text.size() : at + std::strlen(end);
}

// Every tag of the text in order; comments, CDATA sections, processing instructions and
// declarations are skipped, and a tag cut off by the end of the text is not one.
template <class F>
void ScanAsx(const std::string& text, F&& onTag) {
  const size_t n = text.size();
  for (size_t i = text.find('<'); i < n; i = text.find('<', i)) {
    // Comments and CDATA sections are tested before the plain "<!" form, which would end at the
    // first ">" and take tags inside a comment for real ones.
    if (text.compare(i, 4, "<!--") == 0) {
      i = SkipPast(text, i + 4, "-->");
      continue;
    }
    if (text.size() - i >= 9 && Lower(text.substr(i, 9)) == "<![cdata[") {
      i = SkipPast(text, i + 9, "]]>");
      continue;
    }
    if (text.compare(i, 2, "<?") == 0) {
      i = SkipPast(text, i + 2, "?>");
      continue;
    }
    if (text.compare(i, 2, "<!") == 0) {
      i = SkipPast(text, i + 2, ">");
      continue;
    }
    AsxTag tag;
    tag.begin = i;
    size_t p = i + 1;
    if (p < n && text[p] == '/') {
      tag.end = true;
      ++p;
    }
    size_t nameStart = p;
    while (p < n && IsNameChar(text[p])) ++p;
    // A "<" with no name after it, as in "a < b", is plain text. The scan moves on by one
    // character so that a tag right behind it is still found.
    if (p == nameStart) {
      ++i;
      continue;
    }
    tag.name = Lower(text.substr(nameStart, p - nameStart));
    bool closed = false;
    while (p < n) {
      while (p < n && IsBlank(text[p])) ++p;
      if (p >= n) break;
      if (text[p] == '>') {
        closed = true;
        ++p;
        break;
      }
      if (text[p] == '/' && p + 1 < n && text[p + 1] == '>') {
        closed = true;
        p += 2;
        break;
      }
      size_t a = p;
      while (p < n && !IsBlank(text[p]) && text[p] != '=' && text[p] != '>' && !(text[p] == '/' && p + 1 < n && text[p + 1] == '>')) ++p;
      std::string name = Lower(text.substr(a, p - a));
      if (p == a) ++p;  // a stray character
      while (p < n && IsBlank(text[p])) ++p;
      std::string value;
      if (p < n && text[p] == '=') {
        ++p;
        while (p < n && IsBlank(text[p])) ++p;
        if (p < n && (text[p] == '"' || text[p] == '\'')) {
          size_t close = text.find(text[p], p + 1);
          // A quote that is not closed makes the rest of the text part of the value, so the tag
          // counts as cut off.
          if (close == std::string::npos) {
            p = n;
            break;
          }
          value = text.substr(p + 1, close - p - 1);
          p = close + 1;
        } else {
          size_t v = p;
          while (p < n && !IsBlank(text[p]) && text[p] != '>') ++p;
          // "<ref href=http://a/b/>": the slash closes the tag.
          if (p < n && text[p] == '>' && p > v && text[p - 1] == '/') --p;
          value = text.substr(v, p - v);
        }
      }
      if (!name.empty()) tag.attributes.emplace_back(std::move(name), Unescape(value));
    }
    // The end of the text came before the tag's ">", so no whole tag can follow and the scan is
    // over.
    if (!closed) return;
    tag.finish = p;
    onTag(tag);
    // The search goes on behind the tag, so a "<" or ">" inside a quoted value is not looked at
    // again.
    i = p;
  }
}

// What the reader takes from an ASX text, in the order written: entries, the references in
// them (resolved against the playlist's address and its BASE elements), their parameters and
// titles.
struct AsxElement {
  enum Kind { kEntry, kEntryEnd, kRef, kEntryRef, kParam, kTitle } kind;
  // State after the element: true for kEntry itself, false for kEntryEnd.
  bool inEntry = false;
  std::string url;    // kRef, kEntryRef: resolved, "" when it does not resolve
  std::string name;   // kParam
  std::string value;  // kParam; kTitle: its text, decoded
};

// Walks the tags in order and reports the elements that matter, carrying the base addresses and an
// open title from tag to tag. A BASE therefore affects just the references written after it.
template <class F>
void ForEachAsxElement(const std::string& text, const std::string& address, F&& onElement) {
  std::string base = address;       // the playlist's, or its BASE
  std::string entryBase;            // a BASE inside the current entry
  bool inEntry = false;
  size_t titleText = std::string::npos;  // where the text of an open TITLE begins
  // An empty reference reports nothing, while one that does not resolve is reported with an empty
  // url, which the callers have to check. own selects the entry's BASE when there is one.
  auto reference = [&](AsxElement::Kind kind, const std::string& href, bool own) {
    std::string value = Trim(href);
    if (value.empty()) return;
    AsxElement e{kind, inEntry};
    e.url = ResolveAddress(own && !entryBase.empty() ? entryBase : base, value);
    onElement(e);
  };
  ScanAsx(text, [&](const AsxTag& tag) {
    if (tag.name == "title") {
      if (!tag.end) {
        titleText = tag.finish;
      } else if (titleText != std::string::npos) {
        AsxElement e{AsxElement::kTitle, inEntry};
        // A title's text is what lies between the two tags, taken from the original text and
        // decoded here, because the scanner reports no text. An end tag without an open title is
        // ignored.
        e.value = Trim(Unescape(text.substr(titleText, tag.begin - titleText)));
        if (e.value.size() > kMaxPlaylistTitleBytes)
          e.value.resize((size_t)AfxUtf8CutPosition(e.value.data(), (int)e.value.size(), (int)kMaxPlaylistTitleBytes));
        titleText = std::string::npos;
        onElement(e);
      }
      return;
    }
    if (tag.name == "entry") {
      inEntry = !tag.end;
      // Both the start and the end of an entry drop its BASE and any unclosed title, so neither
      // reaches the next entry. The base must be cleared before the entry's own href is resolved
      // below.
      entryBase.clear();
      titleText = std::string::npos;
      onElement(AsxElement{tag.end ? AsxElement::kEntryEnd : AsxElement::kEntry, inEntry});
      // The entry's own href, as some servers write it, is one of its references.
      if (!tag.end)
        if (const std::string* href = tag.Attribute("href")) reference(AsxElement::kRef, *href, true);
      return;
    }
    if (tag.end) return;
    const std::string* href = tag.Attribute("href");
    if (tag.name == "base") {
      if (!href) return;
      std::string resolved = ResolveAddress(inEntry && !entryBase.empty() ? entryBase : base, Trim(*href));
      if (resolved.empty()) return;
      (inEntry ? entryBase : base) = resolved;
      return;
    }
    if (tag.name == "param") {
      const std::string* name = tag.Attribute("name");
      if (!name || name->size() > kMaxAddressBytes) return;
      AsxElement e{AsxElement::kParam, inEntry};
      e.name = *name;
      if (const std::string* value = tag.Attribute("value")) e.value = *value;
      // A parameter whose name or value is too long is left out whole, unlike a title, which is
      // shortened.
      if (e.value.size() > kMaxAddressBytes) return;
      onElement(e);
      return;
    }
    if (href && tag.name == "ref") reference(AsxElement::kRef, *href, true);
    // An ENTRYREF is resolved against the playlist's base even when it stands inside an entry with
    // a BASE of its own.
    if (href && tag.name == "entryref") reference(AsxElement::kEntryRef, *href, false);
  });
}

}  // namespace

// Trims and normalises an address and says what it is. Local forms are tried first, then the
// network schemes. Text that is empty, too long or of no listed form returns the result as it was
// constructed.
MediaAddress ClassifyAddress(const CString& address) {
  MediaAddress result;
  std::string s = Trim(std::string((LPCSTR)address));
  if (s.empty() || s.size() > kMaxAddressBytes) return result;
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
        // Two backslashes in a row become one "/", so a path written with doubled separators and
        // one with single ones end up equal.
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
    // Schemes are case-insensitive, the engine's names are lower-case: "HTTP://" plays as "http://".
    const size_t scheme = s.find("://");
    // The scheme alone is taken from the lowered copy, since the case of a path can matter to the
    // server.
    result.url = lower.substr(0, scheme) + s.substr(scheme);
  } else {
    return result;
  }
  bool http = StartsWith(lower, "http://") || StartsWith(lower, "https://");
  result.kind = http && (IsPlaylistPath(s) || IsScriptPath(s)) ? AddressKind::kRemotePlaylist : AddressKind::kStream;
  return result;
}

std::string ResolveAddress(const std::string& base, const std::string& reference) {
  std::string r = Trim(reference);
  if (r.empty()) return r;
  // A scheme: letters (then letters, digits, "+", "-", ".") before the first ":", two at least,
  // so that nothing is taken for a drive letter.
  size_t colon = r.find(':');
  if (colon != std::string::npos && colon >= 2 && std::isalpha((unsigned char)r[0])) {
    bool scheme = true;
    // A character that no scheme may hold, such as "/", shows that the colon belongs to a path:
    // "clips/a:b.mp4" stays relative.
    for (size_t i = 1; i < colon && scheme; ++i)
      scheme = std::isalnum((unsigned char)r[i]) || r[i] == '+' || r[i] == '-' || r[i] == '.';
    if (scheme) return r;
  }
  std::string b = base.substr(0, base.find_first_of("?#"));
  size_t sep = b.find("://");
  bool network = sep != std::string::npos && !IsLocalAddress(b);
  if (!network && (r[0] == '/' || r[0] == '\\')) return r;  // a local path
  // Nothing to resolve against: no base, or one that is neither a server's nor a local one.
  if (b.empty() || (!network && !IsLocalAddress(b))) return std::string();
  std::string root, path;  // "scheme://server", and the path that follows it
  if (network) {
    size_t slash = b.find('/', sep + 3);
    root = b.substr(0, slash);
    path = slash == std::string::npos ? "/" : b.substr(slash);
    if (r.compare(0, 2, "//") == 0) return b.substr(0, sep + 1) + r;
  } else {
    path = b;
  }
  if (r[0] == '?') {
    path += r;
    return root + path;
  }
  std::string joined = r[0] == '/' ? r : path.substr(0, path.rfind('/') + 1) + r;
  // "." and ".." segments of the path go; the query stays as it is.
  size_t query = joined.find_first_of("?#");
  // The query is set aside before the segments are split, since slashes and dots in it are no
  // path.
  std::string tail = query == std::string::npos ? std::string() : joined.substr(query);
  joined = joined.substr(0, query);
  std::vector<std::string> segments;
  size_t start = 0;
  bool leading = !joined.empty() && joined[0] == '/';
  if (leading) start = 1;
  // The comparison includes the end position, so a path ending in "/" yields one last empty
  // segment and keeps that slash.
  while (start <= joined.size()) {
    size_t slash = joined.find('/', start);
    if (slash == std::string::npos) slash = joined.size();
    std::string seg = joined.substr(start, slash - start);
    bool last = slash == joined.size();
    if (seg == "..") {
      // A ".." above the root has nothing to remove and is ignored.
      if (!segments.empty()) segments.pop_back();
      // A path that ends in ".." or "." names a directory. The empty segment makes the joined path
      // end in "/": "/a/b/.." gives "/a/".
      if (last) segments.push_back("");
    } else if (seg == ".") {
      if (last) segments.push_back("");
    } else {
      segments.push_back(seg);
    }
    start = slash + 1;
  }
  std::string out = leading ? "/" : "";
  for (size_t i = 0; i < segments.size(); ++i) out += (i ? "/" : "") + segments[i];
  return root + out + tail;
}

bool IsLocalAddress(const std::string& address) {
  AddressKind k = ClassifyAddress(CString(address.c_str())).kind;
  return k == AddressKind::kLocalFile || k == AddressKind::kLocalPlaylist;
}

bool IsNetworkAddress(const std::string& address) {
  size_t i = 0;
  while (i < address.size() && std::isalpha((unsigned char)address[i])) ++i;
  // Any scheme of letters counts here, including those ClassifyAddress does not know. The address
  // is not trimmed, so one with a leading blank answers false.
  if (i == 0 || address.compare(i, 3, "://") != 0) return false;
  return !IsLocalAddress(address);
}

// Returns the text as UTF-8 without its byte order mark. Text without a mark comes back unchanged,
// so it does no harm that ReadPlaylist decodes first and ReadPlaylistItems does so again.
std::string DecodePlaylistText(const std::string& bytes) {
  auto at = [&](size_t i) { return (unsigned char)bytes[i]; };
  if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return bytes.substr(3);
  if (bytes.size() < 2 || !((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) return bytes;
  // UTF-16 text with any Latin characters or line ends holds zero bytes. With none after the mark,
  // the bytes are taken as single-byte text and just the mark goes.
  if (bytes.find('\0', 2) == std::string::npos) return bytes.substr(2);
  const bool little = at(0) == 0xFF;
  std::string out;
  out.reserve(bytes.size());
  // An odd last byte, as a cut at the size limit can leave, is dropped.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    unsigned long u = little ? at(i) | (at(i + 1) << 8) : (at(i) << 8) | at(i + 1);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
      unsigned long low = little ? at(i + 2) | (at(i + 3) << 8) : (at(i + 2) << 8) | at(i + 3);
      if (low >= 0xDC00 && low < 0xE000) {
        // A surrogate pair makes one character: D83C DFB5 gives 10000 + F000 + 3B5 = 1F3B5 in
        // hexadecimal. The extra step of 2 skips the second half.
        qvtext::AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    // Half a pair is no character and UTF-8 cannot hold it, so U+FFFD takes its place.
    qvtext::AppendUtf8(out, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
  }
  return out;
}

namespace {

// Bytes that no playlist text holds: control characters other than blanks and line ends.
bool LooksBinary(const std::string& text) {
  // The first 1024 bytes decide. Bytes from 0x80 up pass, since UTF-8 text and old code pages use
  // them.
  size_t n = std::min<size_t>(text.size(), 1024);
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = (unsigned char)text[i];
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F) return true;
  }
  return false;
}

bool StartsWithNoCase(const std::string& s, size_t at, const char* prefix) {
  size_t n = std::strlen(prefix);
  // The position must not lie past the end of the text, or this unsigned subtraction wraps. The
  // prefix has to be lower case, because the text's side alone is lowered.
  if (s.size() - at < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower((unsigned char)s[at + i]) != prefix[i]) return false;
  return true;
}

}  // namespace

// Decides what the text is by its content first, then by the address's name, then by the server's
// type. It expects decoded text: the zero bytes of UTF-16 would pass for binary data.
PlaylistForm SniffPlaylist(const std::string& text, const std::string& contentType, const std::string& address) {
  // Parameters of the type are cut off: "audio/x-mpegurl; charset=utf-8" compares as
  // "audio/x-mpegurl".
  std::string type = Lower(Trim(contentType.substr(0, contentType.find(';'))));
  if (LooksBinary(text)) return PlaylistForm::kMedia;
  size_t first = text.find_first_not_of(" \t\r\n\f");
  if (first == std::string::npos) return PlaylistForm::kNone;
  if (text[first] == '<' && Lower(text.substr(0, 64 * 1024)).find("<asx") != std::string::npos) return PlaylistForm::kAsx;
  if (StartsWithNoCase(text, first, "[reference]")) return PlaylistForm::kReference;
  // An HLS list also begins with "#EXTM3U", so this test comes before the one for M3U. Its lines
  // are parts of one stream, not entries, so it is reported as media.
  bool hls = text.find("#EXT-X-") != std::string::npos || type == "application/vnd.apple.mpegurl";
  if (hls) return PlaylistForm::kMedia;
  if (StartsWithNoCase(text, first, "#extm3u")) return PlaylistForm::kM3u;
  // Text at a playlist's address is read by its name, whatever the server calls it.
  std::string path = Lower(address.substr(0, address.find_first_of("?#")));
  if (IsRamPath(address)) return PlaylistForm::kRam;
  if (path.size() >= 4 && path.compare(path.size() - 4, 4, ".m3u") == 0) return PlaylistForm::kM3u;
  if (IsPlaylistPath(address)) return PlaylistForm::kAsx;
  // These types begin with "audio/" or "video/" (or "application/") but are also sent with
  // playlists. Without the list, most of them would be taken for media by the prefix test below.
  static const char* const kPlaylistTypes[] = {"video/x-ms-asf", "video/x-ms-asx", "audio/x-ms-asx", "audio/x-ms-wax",
                                               "video/x-ms-wvx", "video/x-ms-wmx", "application/x-ms-asx",
                                               "audio/x-mpegurl", "audio/mpegurl", "application/x-mpegurl",
                                               "audio/x-pn-realaudio", "audio/x-pn-realaudio-plugin"};
  bool playlistType = false;
  for (const char* t : kPlaylistTypes) playlistType = playlistType || type == t;
  bool mediaType = !playlistType && (type.rfind("video/", 0) == 0 || type.rfind("audio/", 0) == 0 ||
                                     type == "application/octet-stream" || type == "application/ogg");
  if (mediaType) return PlaylistForm::kMedia;
  if (type.rfind("audio/x-pn-realaudio", 0) == 0) return PlaylistForm::kRam;
  if (type.find("mpegurl") != std::string::npos) return PlaylistForm::kM3u;
  // Any other type, "text/html" among them, is read as ASX. Text without matching tags then simply
  // gives no entries.
  return PlaylistForm::kAsx;
}

namespace {

// The entries of a playlist of one address a line: lineAddress gives a line's reference ("" for
// a line without one), resolved against the base.
template <class F>
std::vector<PlaylistItem> ReadLineItems(const std::string& text, const std::string& base, F&& lineAddress) {
  std::vector<PlaylistItem> out;
  size_t start = 0;
  while (start < text.size() && out.size() < kMaxPlaylistEntries) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    // The callback gets every line trimmed, and empty lines too, so it has to cope with empty
    // text.
    std::string reference = lineAddress(Trim(text.substr(start, nl - start)));
    start = nl + 1;
    std::string address = reference.empty() ? reference : ResolveAddress(base, reference);
    if (!address.empty()) AddEntry(out, address);
  }
  return out;
}

std::vector<PlaylistItem> ReadM3uItems(const std::string& text, const std::string& base) {
  // For an empty line, line[0] is the string's terminating zero, which is allowed to be read, and
  // the empty line is returned as no reference.
  return ReadLineItems(text, base, [](const std::string& line) { return line[0] == '#' ? std::string() : line; });
}

// "[Reference]" then "Ref1=address" lines, in the order written.
std::vector<PlaylistItem> ReadReferenceItems(const std::string& text, const std::string& base) {
  return ReadLineItems(text, base, [](const std::string& line) {
    size_t eq = line.find('=');
    if (eq == std::string::npos || !StartsWithNoCase(line, 0, "ref")) return std::string();
    bool number = eq > 3;
    for (size_t i = 3; i < eq; ++i) number = number && std::isdigit((unsigned char)line[i]);
    return number ? line.substr(eq + 1) : std::string();
  });
}

std::vector<PlaylistItem> ReadAsxItems(const std::string& text, const std::string& base) {
  std::vector<PlaylistItem> out;
  ForEachAsxElement(text, base, [&](const AsxElement& e) {
    if (out.size() >= kMaxPlaylistEntries || e.url.empty()) return;
    if (e.kind == AsxElement::kEntryRef) {
      MediaAddress a = ClassifyAddress(CString(e.url.c_str()));
      // An ENTRYREF is marked as a playlist whatever its address looks like, whereas for a REF the
      // kind of the address decides in AddEntry.
      if (a.kind != AddressKind::kRefused) out.push_back({a.url, true});
    } else if (e.kind == AsxElement::kRef) {
      AddEntry(out, e.url);
    }
  });
  return out;
}

}  // namespace

std::vector<PlaylistItem> ReadPlaylistItems(const std::string& input, PlaylistForm form, const std::string& address) {
  // The limit applies to the raw bytes, before decoding, so it also bounds the work of decoding.
  std::string text = DecodePlaylistText(input.substr(0, kMaxPlaylistBytes));
  switch (form) {
    case PlaylistForm::kAsx: return ReadAsxItems(text, address);
    case PlaylistForm::kReference: return ReadReferenceItems(text, address);
    case PlaylistForm::kM3u: return ReadM3uItems(text, address);
    // The address is not used here, because ReadRam resolves nothing: its lines must be complete
    // addresses or rooted local paths.
    case PlaylistForm::kRam: {
      std::vector<PlaylistItem> out;
      for (std::string& e : ReadRam(text)) out.push_back({std::move(e), false});
      return out;
    }
    case PlaylistForm::kMedia:
    case PlaylistForm::kNone: return {};
  }
  return {};
}

std::vector<std::string> ReadAsx(const std::string& input, const std::string& base) {
  return Urls(ReadPlaylistItems(input, PlaylistForm::kAsx, base));
}

std::vector<std::string> ReadM3u(const std::string& input, const std::string& base) {
  return Urls(ReadPlaylistItems(input, PlaylistForm::kM3u, base));
}

std::vector<std::string> ReadPlaylist(const std::string& input, const std::string& address) {
  std::string text = DecodePlaylistText(input.substr(0, kMaxPlaylistBytes));
  // There is no server type for this caller, so the text and the address decide alone. Text
  // sniffed as media or as blank gives an empty list.
  return Urls(ReadPlaylistItems(text, SniffPlaylist(text, std::string(), address), address));
}

namespace {

// Text for an attribute value or an element of the written playlist: what would end or break it
// is escaped, and control characters are written as references (a zero byte goes), so that it
// reads back as it is and the file is text.
std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\0': break;
      default:
        // Unescape turns such a reference back: a line feed becomes "&#10;" and reads as a line
        // feed again. The cast keeps bytes from 0x80 up out of the comparison, as char may be
        // signed.
        if ((unsigned char)c < 0x20 || c == 0x7F) out += "&#" + std::to_string((int)(unsigned char)c) + ";";
        else out += c;
    }
  }
  return out;
}

}  // namespace

// Rewrites an ASX text with its network references resolved against the page's address. The open
// entry is gathered apart from the body, since whether it is written is known just when it closes.
// Returns an empty string when no reference was kept.
std::string WriteNetworkAsx(const std::string& input, const std::string& pageAddress, size_t* pEntries) {
  const std::string text = DecodePlaylistText(input.substr(0, kMaxPlaylistBytes));
  std::string title, body, entry;  // escaped; entry: the open entry's inside
  bool entryOpen = false;
  size_t kept = 0, entryRefs = 0;
  // The file stays within what a reader reads of a playlist: what would not fit is left out.
  auto fits = [&](const std::string& piece) {
    // The sizes counted are those of the escaped text. The spare 96 bytes cover tags not counted
    // yet: 60 for the asx element, the outer title and the open entry, and 16 more for a title
    // inside that entry.
    return title.size() + body.size() + entry.size() + piece.size() + 96 <= kMaxPlaylistBytes;
  };
  // An entry is written only when a reference of it is kept.
  auto closeEntry = [&] {
    // An entry without a kept reference is dropped together with its title and parameters.
    if (entryOpen && entryRefs) body += "<entry>\n" + entry + "</entry>\n";
    entryOpen = false;
    entry.clear();
    entryRefs = 0;
  };
  auto openEntry = [&] {
    closeEntry();
    entryOpen = true;
  };
  ForEachAsxElement(text, pageAddress, [&](const AsxElement& e) {
    switch (e.kind) {
      case AsxElement::kEntry: openEntry(); return;
      case AsxElement::kEntryEnd: closeEntry(); return;
      case AsxElement::kTitle: {
        // Zero bytes are not written: what they leave is trimmed as a reader trims it.
        std::string value = e.value;
        std::erase(value, '\0');
        const std::string escaped = Escaped(Trim(value));
        if (!fits(escaped)) return;
        // An ENTRYREF inside an entry closes it here while the source is still in it, so both
        // conditions are needed. Outside entries, the first title that is not empty wins.
        if (e.inEntry && entryOpen) entry += "<title>" + escaped + "</title>\n";
        else if (!e.inEntry && title.empty()) title = escaped;
        return;
      }
      case AsxElement::kParam: {
        const std::string param = "<param name=\"" + Escaped(e.name) + "\" value=\"" + Escaped(e.value) + "\"/>\n";
        if (!fits(param)) return;
        if (e.inEntry && entryOpen) entry += param;
        else if (!e.inEntry) body += param;
        return;
      }
      case AsxElement::kRef:
      case AsxElement::kEntryRef: break;
    }
    // Only an address of the network is written, as the reader would see it: a local one, and one
    // that did not resolve (it would be read against the file's place), are left out.
    const std::string url = Trim(e.url.c_str());
    AddressKind kind = ClassifyAddress(CString(url.c_str())).kind;
    if (kind != AddressKind::kStream && kind != AddressKind::kRemotePlaylist) return;
    // A playlist it names is followed only over HTTP.
    const bool http = StartsWith(Lower(url), "http://") || StartsWith(Lower(url), "https://");
    if ((e.kind == AsxElement::kEntryRef && !http) || kept >= kMaxPlaylistEntries) return;
    const std::string href = "href=\"" + Escaped(url) + "\"/>\n";
    if (!fits("<entryref " + href)) return;
    ++kept;
    if (e.kind == AsxElement::kEntryRef) {
      // The open entry goes to the body first, so that the written order stays that of the source.
      closeEntry();
      body += "<entryref " + href;
      return;
    }
    // References outside any entry get one here, which following loose references share until an
    // entry or an ENTRYREF closes it.
    if (!entryOpen) openEntry();
    entry += "<ref " + href;
    ++entryRefs;
  });
  closeEntry();
  // Counts the references written, not the entry elements: an entry with two of them adds 2.
  if (pEntries) *pEntries = kept;
  if (!kept) return std::string();
  std::string out = "<asx version=\"3.0\">\n";
  if (!title.empty()) out += "<title>" + title + "</title>\n";
  return out + body + "</asx>\n";
}

// Returns the raw bytes, still to be decoded. A file that cannot be opened gives the same empty
// text as an empty file.
std::string ReadLocalPlaylist(const std::string& path) {
  std::string text;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return text;
  text.resize(kMaxPlaylistBytes);
  // The buffer shrinks to what was read, and anything past the limit stays unread.
  text.resize(std::fread(&text[0], 1, kMaxPlaylistBytes, f));
  std::fclose(f);
  return text;
}

namespace {

std::mutex g_networkFilesLock;
// The set is made at the first use. Callers must hold g_networkFilesLock for as long as they use
// the reference.
std::set<std::string>& NetworkFiles() {
  static std::set<std::string> files;
  return files;
}

// One name for a file however its path is written.
std::string FileKey(const std::string& path) {
  std::error_code ec;
  // Resolves links and dots for the part of the path that exists, so it also works for a file not
  // made yet. On an error the path is tidied as text alone.
  std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
  return ec ? std::filesystem::path(path).lexically_normal().string() : p.string();
}

}  // namespace

void MarkNetworkFile(const std::string& path) {
  // The key is made before the lock is taken, so that no other thread waits on the file system. A
  // mark lasts until the process ends, as nothing takes entries out of the set.
  std::string key = FileKey(path);
  std::lock_guard<std::mutex> lock(g_networkFilesLock);
  NetworkFiles().insert(std::move(key));
}

bool IsNetworkFile(const std::string& path) {
  std::string key = FileKey(path);
  std::lock_guard<std::mutex> lock(g_networkFilesLock);
  return NetworkFiles().count(key) != 0;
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
  std::string text = DecodePlaylistText(input.substr(0, kMaxPlaylistBytes));
  size_t start = 0;
  // Comments and blank lines count towards kMaxRamLines too, so a text full of them also comes to
  // an end.
  for (size_t lines = 0; start < text.size() && lines < kMaxRamLines && out.size() < kMaxPlaylistEntries; ++lines) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    std::string line = Trim(text.substr(start, nl - start));
    start = nl + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line == "--stop--") break;
    bool udp = false;
    MediaAddress a = ClassifyAddress(CString(MapRtspu(line, &udp).c_str()));
    // An rtspu line is returned as written, because its rtsp form would lose the wish for UDP; a
    // caller can run MapRtspu on it again. Other lines return normalised, and addresses classified
    // as playlists are left out.
    if (a.kind == AddressKind::kStream || a.kind == AddressKind::kLocalFile) out.push_back(udp ? Trim(line) : a.url);
  }
  return out;
}

}  // namespace qvmedia
