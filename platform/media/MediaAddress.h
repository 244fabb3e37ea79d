// The addresses and playlists the layer's media controls accept: what a host hands a control is
// turned into what the engine plays, and playlists are read here, bounded, never by the engine.
#pragma once

#include <string>
#include <vector>

#include "core/String.h"

namespace qvmedia {

// Playlists are read up to this size and this many entries; the rest is ignored. A playlist names
// others (ENTRYREF, or an entry that is a playlist) at most this deep, and one play reads at most
// this many playlists.
inline constexpr size_t kMaxPlaylistBytes = 1024 * 1024;
inline constexpr size_t kMaxPlaylistEntries = 256;
inline constexpr int kMaxPlaylistDepth = 3;
inline constexpr size_t kMaxPlaylistReads = 32;
// The longest address a control takes, in bytes (a station's, or a playlist's reference): a longer
// one is refused, since no stream needs it and a cut one would point elsewhere. A playlist's
// title is read up to kMaxPlaylistTitleBytes (a longer one is cut at the start of a character);
// a parameter whose name or value is longer than an address is left out.
inline constexpr size_t kMaxAddressBytes = 4096;
inline constexpr size_t kMaxPlaylistTitleBytes = 512;

enum class AddressKind { kRefused, kStream, kLocalFile, kLocalPlaylist, kRemotePlaylist };

struct MediaAddress {
  AddressKind kind = AddressKind::kRefused;
  std::string url;  // for the engine (a local path for local files and playlists)
};

// "file:\\" (with the host's doubled backslashes), "file://" and bare absolute paths become a
// local path; "mms://" goes to FFmpeg's "mmsh://", "mmst://" and "mmsh://" stay; http, https,
// rtsp and rtmp play as they are. Addresses whose path ends in .asx, .wax, .wvx or .m3u are
// playlists, and so may be an http address of a script (.php, .asp, .aspx, .cgi, .pl, .jsp, .cfm):
// what it is shows only in its answer. Anything else (another scheme, a relative path, an empty
// text, an address longer than kMaxAddressBytes) is refused.
MediaAddress ClassifyAddress(const CString& address);

// A reference (an href, a playlist line) as an absolute address: one with a scheme as it is, one
// beginning with "/" on the base's server (or a local path when the base is local), any other
// against the base's folder, "." and ".." segments taken out. "" when it is relative and there is
// no base.
std::string ResolveAddress(const std::string& base, const std::string& reference);
// Whether the address names something on this machine (a path, "file:").
bool IsLocalAddress(const std::string& address);
// Whether the address is one read from the network: a scheme of letters, then "://", naming
// nothing on this machine.
bool IsNetworkAddress(const std::string& address);

// The text of a playlist file as UTF-8: a UTF-8 byte-order mark goes, UTF-16 with its mark (either
// byte order) is converted. A line reader that dropped every zero byte leaves the mark before
// plain bytes; the mark goes then too.
std::string DecodePlaylistText(const std::string& bytes);

// What a playlist address gave: one of the playlist forms, or media that the engine plays itself.
enum class PlaylistForm { kNone, kAsx, kReference, kM3u, kRam, kMedia };
// The form of the (decoded) text, by its first bytes, its content type ("" when unknown) and its
// address: XML ASX, the "[Reference]" form, M3U (HLS is media), RAM, or media (bytes no text has,
// or a media type with no playlist in it). Text of no known form is read by its address.
PlaylistForm SniffPlaylist(const std::string& text, const std::string& contentType, const std::string& address);

// One reference of a playlist: an entry the engine plays, or another playlist (ASX's ENTRYREF, or
// an entry that names a playlist) that is read in its place.
struct PlaylistItem {
  std::string url;
  bool playlist = false;
};
// The references of a playlist of that form in order, resolved against its own address and its
// BASE elements; entries turned into an address as ClassifyAddress does. An ASX entry's own href
// is one of its references. ASX is read as other players read it: elements and attributes in any
// case, values with or without quotes, attributes over several lines, comments, CDATA and
// processing instructions skipped, the five entities and character references decoded. Bounded in
// bytes and entries.
std::vector<PlaylistItem> ReadPlaylistItems(const std::string& text, PlaylistForm form, const std::string& address);

// The entries of an ASX playlist and of an M3U playlist (every line that is not a comment), each
// turned into an address as above, relative references against the playlist's own address (none
// when it is empty). Both accept LF and CR LF and the byte-order marks above.
std::vector<std::string> ReadAsx(const std::string& text, const std::string& base = std::string());
std::vector<std::string> ReadM3u(const std::string& text, const std::string& base);
// The entries of a playlist of any form, by its text and address; a playlist it names is not read.
std::vector<std::string> ReadPlaylist(const std::string& text, const std::string& address);

// An ASX playlist that came from the network at pageAddress, written afresh for a local file from
// what the reader takes of it: its title, its entries with their network references (made
// absolute, BASE elements folded in) and parameters, and the playlists it names over HTTP;
// nothing of the text is copied. References to local files, and ones that do not resolve, are
// left out; *pEntries is the number of references written. "" when none is left.
std::string WriteNetworkAsx(const std::string& asx, const std::string& pageAddress, size_t* pEntries);

// Local files written from what came from the network (the hosts' temporary playlists): wherever
// they are read they are read under the network's rule, whatever their place. The mark lasts as
// long as the program runs; it names the file however its path is written.
void MarkNetworkFile(const std::string& path);
bool IsNetworkFile(const std::string& path);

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
// playlist inside the playlist is not followed. Byte-order marks as above.
std::vector<std::string> ReadRam(const std::string& text);

}  // namespace qvmedia
