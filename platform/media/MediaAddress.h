// The addresses and playlists the layer's media controls accept: what a host hands a control is
// turned into what the engine plays, and playlists are read here, bounded, never by the engine.
#pragma once

#include <string>
#include <vector>

#include "core/String.h"

namespace qvmedia {

// Playlists are read up to this size and this many entries; the rest is ignored.
inline constexpr size_t kMaxPlaylistBytes = 1024 * 1024;
inline constexpr size_t kMaxPlaylistEntries = 256;

enum class AddressKind { kRefused, kStream, kLocalFile, kLocalPlaylist, kRemotePlaylist };

struct MediaAddress {
  AddressKind kind = AddressKind::kRefused;
  std::string url;  // for the engine (a local path for local files and playlists)
};

// "file:\\" (with the host's doubled backslashes), "file://" and bare absolute paths become a
// local path; "mms://" goes to FFmpeg's "mmsh://", "mmst://" and "mmsh://" stay; http, https,
// rtsp and rtmp play as they are. Addresses whose path ends in .asx, .wax, .wvx or .m3u are
// playlists. Anything else (another scheme, a relative path, an empty text) is refused.
MediaAddress ClassifyAddress(const CString& address);

// The entries of an ASX playlist ("ref href" of every entry, in order) and of an M3U playlist
// (every line that is not a comment), each turned into an address as above, relative M3U lines
// against the playlist's own folder or address. Both accept LF and CR LF.
std::vector<std::string> ReadAsx(const std::string& text);
std::vector<std::string> ReadM3u(const std::string& text, const std::string& base);
// Either of the two, by the playlist's address; its entries in order.
std::vector<std::string> ReadPlaylist(const std::string& text, const std::string& address);

// The bytes of a local playlist, up to kMaxPlaylistBytes; empty when it cannot be read.
std::string ReadLocalPlaylist(const std::string& path);

// RAM playlists, read by the RealPlayer control.
// A RAM playlist is read up to this many lines; the rest is ignored.
inline constexpr size_t kMaxRamLines = 4096;
// Whether the address (its path, before any query) ends in ".ram" or ".rpm".
bool IsRamPath(const std::string& address);
// "rtspu://" (rtsp over UDP) as the engine's "rtsp://" address; *pUdp tells which it was. Any
// other address is returned as it is.
std::string MapRtspu(const std::string& address, bool* pUdp);
// The entries of a RAM playlist: one address a line (LF or CR LF), blank lines and lines
// beginning with "#" skipped, a line "--stop--" ends the list; each turned into an address as
// ClassifyAddress does, "rtspu://" kept as it is. Bounded in bytes, lines and entries; a
// playlist inside the playlist is not followed.
std::vector<std::string> ReadRam(const std::string& text);

}  // namespace qvmedia
