// CPlaylistFetch: reads remote playlists for a media control on worker threads, so that a slow
// server never holds up the user-interface thread. Internal to the media layer.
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

// The bytes of a playlist over HTTP, bounded in size (kMaxPlaylistBytes) and time; empty when it
// cannot be read, is too large, or the cancel flag was set.
std::string FetchRemotePlaylist(const std::string& url, const std::atomic<bool>& cancel);

class CPlaylistFetch {
 public:
  // done(play, text) runs on the user-interface thread from its event loop, for each fetch that
  // ended without being cancelled; text is empty when the playlist could not be read.
  using Done = std::function<void(uint64_t play, const std::string& text)>;
  explicit CPlaylistFetch(Done done);
  // Cancels every fetch and joins its worker; nothing is delivered afterwards.
  ~CPlaylistFetch();
  CPlaylistFetch(const CPlaylistFetch&) = delete;
  CPlaylistFetch& operator=(const CPlaylistFetch&) = delete;

  void Start(uint64_t play, const std::string& url);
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
