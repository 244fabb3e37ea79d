#include "media/PlaylistFetch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include "inet/CurlTransfer.h"
#include "inet/InternetException.h"
#include "media/MediaAddress.h"

namespace qvmedia {

std::string FetchRemotePlaylist(const std::string& url, const std::atomic<bool>& cancel) {
  std::string text;
  CCurlTransfer::Options o;
  o.dwConnectTimeoutMs = 5000;
  o.dwTotalTimeoutMs = 10000;
  o.dwMaxBodySize = (DWORD)kMaxPlaylistBytes;
  o.pCancel = &cancel;
  try {
    CCurlTransfer t(url.c_str(), o);
    t.Start();
    char buf[16384];
    while (text.size() < kMaxPlaylistBytes && !cancel) {
      size_t n = t.Read(buf, sizeof buf);
      if (!n) break;
      text.append(buf, n);
    }
  } catch (CInternetException* e) {
    e->Delete();
    text.clear();
  }
  if (cancel) text.clear();
  return text;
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

void CPlaylistFetch::Start(uint64_t play, const std::string& url) {
  Reap();
  auto job = std::make_unique<Job>();
  Job* j = job.get();
  QObject* context = m_context.get();
  j->thread = std::thread([this, j, context, play, url] {
    std::string text = FetchRemotePlaylist(url, j->cancel);
    if (!j->cancel)
      QMetaObject::invokeMethod(context, [this, play, text = std::move(text)] { m_done(play, text); },
                                Qt::QueuedConnection);
    j->done = true;
  });
  m_jobs.push_back(std::move(job));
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
