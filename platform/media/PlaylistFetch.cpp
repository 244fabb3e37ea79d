#include "media/PlaylistFetch.h"

#include <algorithm>
#include <chrono>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include "inet/CurlTransfer.h"
#include "inet/InternetSession.h"
#include "inet/InternetException.h"
#include "media/MediaAddress.h"

namespace qvmedia {

std::string PlayerAgent() { return CInternetSession().GetAgent().str(); }

FetchedPlaylist FetchRemotePlaylist(const std::string& url, const std::atomic<bool>& cancel, unsigned totalMs) {
  FetchedPlaylist f;
  CCurlTransfer::Options o;
  o.strAgent = PlayerAgent();
  o.dwConnectTimeoutMs = std::min(5000u, totalMs);
  o.dwTotalTimeoutMs = totalMs;
  // Not the playlist cap: an answer of any declared length is looked at, and only what is read
  // as a playlist is bounded, below.
  o.dwMaxBodySize = INTERNET_MAX_RESPONSE_SIZE_LIMIT;
  o.pCancel = &cancel;
  try {
    CCurlTransfer t(url.c_str(), o);
    t.Start();
    f.contentType = t.ContentType();
    f.address = t.EffectiveURL().str();
    if (f.address.empty()) f.address = url;
    char buf[16384];
    bool sniffed = false, media = false;
    while (!cancel) {
      size_t n = t.Read(buf, sizeof buf);
      if (!n) break;
      f.bytes.append(buf, n);
      // Media goes on for ever: its first bytes are enough to tell.
      if (!sniffed && f.bytes.size() >= 1024) {
        sniffed = true;
        media = SniffPlaylist(DecodePlaylistText(f.bytes), f.contentType, f.address) == PlaylistForm::kMedia;
        if (media) break;
      }
      if (f.bytes.size() > kMaxPlaylistBytes) break;
    }
    // A playlist past the cap is not read.
    f.ok = !cancel && (media || f.bytes.size() <= kMaxPlaylistBytes);
  } catch (CInternetException* e) {
    e->Delete();
    f = FetchedPlaylist();
  }
  if (cancel || !f.ok) f = FetchedPlaylist();
  return f;
}

namespace {

using Clock = std::chrono::steady_clock;

// Reads one play's playlists: the first, and the playlists it names, within the bounds.
class CResolver {
 public:
  CResolver(const std::atomic<bool>& cancel, bool network) : m_cancel(cancel), m_networkAllowed(network) {}

  PlaylistEntries Run(const std::string& address) {
    Read(address, 0, !IsLocalAddress(address));
    return std::move(m_result);
  }
  bool NeededNetwork() const { return m_neededNetwork; }

 private:
  void Add(const std::string& entry) {
    if (m_result.entries.size() < kMaxPlaylistEntries) m_result.entries.push_back(entry);
  }

  void Read(const std::string& address, int depth, bool fromNetwork) {
    if (m_cancel || m_reads >= kMaxPlaylistReads || m_result.entries.size() >= kMaxPlaylistEntries) return;
    std::string text, type, base = address;
    if (fromNetwork) {
      if (!m_networkAllowed) {
        m_neededNetwork = true;
        return;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
      if (left <= 0) return;
      ++m_reads;
      FetchedPlaylist f = FetchRemotePlaylist(address, m_cancel, (unsigned)left);
      if (!f.ok) {
        if (depth == 0) m_result.error = "The playlist could not be read.";
        return;
      }
      text = std::move(f.bytes);
      type = std::move(f.contentType);
      base = f.address;
    } else {
      ++m_reads;
      text = ReadLocalPlaylist(address);
    }
    // A file written from the network's text keeps the network's rule: it names nothing local,
    // itself neither.
    const bool written = !fromNetwork && IsNetworkFile(address);
    const bool networkRule = fromNetwork || written;
    text = DecodePlaylistText(text);
    PlaylistForm form = SniffPlaylist(text, type, base);
    if (form == PlaylistForm::kMedia) {
      // Served as a playlist, but the engine plays it.
      if (!written) Add(address);
      return;
    }
    for (const PlaylistItem& item : ReadPlaylistItems(text, form, base)) {
      if (m_result.entries.size() >= kMaxPlaylistEntries) break;
      const bool local = IsLocalAddress(item.url);
      if (networkRule && local) continue;  // what came from the network names no local file
      if (!item.playlist) {
        Add(item.url);
      } else if (depth < kMaxPlaylistDepth) {
        bool http = item.url.rfind("http://", 0) == 0 || item.url.rfind("https://", 0) == 0;
        if (http || local) Read(item.url, depth + 1, !local);
      }
    }
  }

  const std::atomic<bool>& m_cancel;
  const bool m_networkAllowed;
  bool m_neededNetwork = false;
  const Clock::time_point m_deadline = Clock::now() + std::chrono::seconds(10);
  size_t m_reads = 0;
  PlaylistEntries m_result;
};

}  // namespace

PlaylistEntries ResolvePlaylist(const std::string& address, const std::atomic<bool>& cancel) {
  return CResolver(cancel, true).Run(address);
}

std::vector<std::string> ReadLocalRamEntries(const std::string& path) {
  std::vector<std::string> entries = ReadRam(ReadLocalPlaylist(path));
  if (IsNetworkFile(path)) std::erase_if(entries, [](const std::string& e) { return IsLocalAddress(e); });
  return entries;
}

PlaylistEntries ReadLocalPlaylistEntries(const std::string& path, bool* pNeedsNetwork) {
  std::atomic<bool> never{false};
  CResolver resolver(never, false);
  PlaylistEntries result = resolver.Run(path);
  if (pNeedsNetwork) *pNeedsNetwork = resolver.NeededNetwork();
  return result;
}

CPlaylistFetch::CPlaylistFetch(Done done) : m_done(std::move(done)), m_context(std::make_unique<QObject>()) {
  if (QCoreApplication* app = QCoreApplication::instance()) m_context->moveToThread(app->thread());
}

CPlaylistFetch::~CPlaylistFetch() {
  CancelAll();
  // A cancelled transfer ends at its next round, a fraction of a second; the workers touch
  // nothing of ours but their job and the context, which go only after them.
  for (auto& job : m_jobs) job->thread.join();
  m_jobs.clear();
  m_context.reset();  // results still queued go with it
}

void CPlaylistFetch::Start(uint64_t play, const std::string& address) {
  Reap();
  auto job = std::make_unique<Job>();
  Job* j = job.get();
  QObject* context = m_context.get();
  j->thread = std::thread([this, j, context, play, address] {
    PlaylistEntries result = ResolvePlaylist(address, j->cancel);
    if (!j->cancel)
      QMetaObject::invokeMethod(context, [this, play, result = std::move(result)] { m_done(play, result); },
                                Qt::QueuedConnection);
    j->done = true;
  });
  m_jobs.push_back(std::move(job));
}

void CPlaylistFetch::Start(std::unique_ptr<CPlaylistFetch>& fetch, const Done& done, uint64_t play,
                           const std::string& address) {
  if (!fetch) fetch = std::make_unique<CPlaylistFetch>(done);
  fetch->Start(play, address);
}

void CPlaylistFetch::CancelAll() {
  for (auto& job : m_jobs) job->cancel = true;
  Reap();
}

void CPlaylistFetch::Reap() {
  for (auto it = m_jobs.begin(); it != m_jobs.end();) {
    if ((*it)->done) {
      (*it)->thread.join();
      it = m_jobs.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace qvmedia
