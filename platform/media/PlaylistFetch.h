// CPlaylistFetch: reads playlists for a media control on worker threads, so that a slow server
// never holds up the user-interface thread. Internal to the media layer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QObject;

namespace qvmedia {

// What an address gave over HTTP: its first bytes, its content type, and its address after any
// redirect. Any answer is looked at, whatever length it declares: media is read only until its
// first bytes show what it is, and text past kMaxPlaylistBytes is refused; all in bounded time.
struct FetchedPlaylist {
  bool ok = false;  // a 2xx answer read whole (or media recognised), not cancelled
  std::string bytes;
  std::string contentType;
  std::string address;
};
FetchedPlaylist FetchRemotePlaylist(const std::string& url, const std::atomic<bool>& cancel, unsigned totalMs = 10000);

// The entries a playlist gives the engine: its own, and those of the playlists it names
// (ENTRYREF or an entry that is a playlist, kMaxPlaylistDepth levels, kMaxPlaylistReads
// playlists, kMaxPlaylistEntries entries in all, 10 s in all). An address that turns out to be
// media is itself the one entry. Entries of a playlist from the network, or of a file written
// from it (IsNetworkFile), never name local files; another local playlist's may. error is set
// when the playlist itself could not be read.
struct PlaylistEntries {
  std::vector<std::string> entries;
  std::string error;
};
// address: an http(s) address, or the path of a local playlist.
PlaylistEntries ResolvePlaylist(const std::string& address, const std::atomic<bool>& cancel);
// A local playlist read at once, without the network; *pNeedsNetwork is set when it names a
// playlist over HTTP, and then only ResolvePlaylist on a worker gives its entries.
PlaylistEntries ReadLocalPlaylistEntries(const std::string& path, bool* pNeedsNetwork);

// The entries of a local RAM playlist, without local ones when the file was written from the
// network's text.
std::vector<std::string> ReadLocalRamEntries(const std::string& path);

// The agent name every request of the players carries, as the program's other requests do.
std::string PlayerAgent();

class CPlaylistFetch {
 public:
  // done(play, result) runs on the user-interface thread from its event loop, for each fetch that
  // ended without being cancelled.
  using Done = std::function<void(uint64_t play, const PlaylistEntries& result)>;
  explicit CPlaylistFetch(Done done);
  // Cancels every fetch and joins its worker; nothing is delivered afterwards.
  ~CPlaylistFetch();
  CPlaylistFetch(const CPlaylistFetch&) = delete;
  CPlaylistFetch& operator=(const CPlaylistFetch&) = delete;

  // Resolves the playlist at the address (see ResolvePlaylist) on a worker.
  void Start(uint64_t play, const std::string& address);
  // The same through a control's fetch, made with done at its first use.
  static void Start(std::unique_ptr<CPlaylistFetch>& fetch, const Done& done, uint64_t play, const std::string& address);
  // Cancels the fetches under way without waiting for them; their results are never delivered.
  void CancelAll();

 private:
  struct Job {
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::thread thread;
  };
  void Reap();  // joins the workers that have ended

  Done m_done;
  std::unique_ptr<QObject> m_context;  // lives on the user-interface thread; results go through it
  std::vector<std::unique_ptr<Job>> m_jobs;
};

}  // namespace qvmedia
