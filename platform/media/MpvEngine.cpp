#include "media/MpvEngine.h"

#include "media/MediaAddress.h"
#include "media/PlaylistFetch.h"

#include <mpv/client.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace qvmedia {

namespace {

void SetOption(mpv_handle* h, const char* name, const char* value) { mpv_set_option_string(h, name, value); }

std::atomic<bool> g_missing{false};

// How far short of its length a stream may end and still count as played to its end: the
// position is kept only every kProbeMs.
constexpr int kProbeMs = 500;
constexpr double kEndSlackSeconds = 1.0;
constexpr double kLengthDriftSeconds = 0.1;
// A length that changed this often while playing is a live stream's (a file's estimate may be
// corrected once).
constexpr int kLiveLengthChanges = 2;

// What a probe's answer is about, in the low bits of its tag; the entry's id above them.
constexpr uint64_t kProbePosition = 1, kProbeLength = 2;
uint64_t ProbeTag(int64_t entry, uint64_t what) { return ((uint64_t)entry << 2) | what; }

}  // namespace

std::vector<std::pair<std::string, std::string>> EngineOptions(unsigned long wid) {
  std::vector<std::pair<std::string, std::string>> o = {
      {"config", "no"},
      {"load-scripts", "no"},
      {"ytdl", "no"},
      {"terminal", "no"},
      {"input-terminal", "no"},
      {"osc", "no"},
      {"osd-level", "0"},
      {"input-default-bindings", "no"},
      {"input-vo-keyboard", "no"},
      {"input-cursor", "no"},
      {"cursor-autohide", "no"},
      {"load-stats-overlay", "no"},
      {"load-osd-console", "no"},
      {"idle", "yes"},
      {"keep-open", "no"},
      {kKeepOutputOption, "no"},
      {"audio-fallback-to-null", "yes"},
      {"ao", "pulse,alsa,null"},
      {"network-timeout", "10"},
      {"stop-playback-on-init-failure", "yes"},
      {"hwdec", "no"},
      {"user-agent", PlayerAgent()},  // as the program's other requests
  };
  if (wid) {
    o.insert(o.end(), {{"vo", "gpu,x11"}, {"opengl-sw", "yes"}, {"wid", std::to_string((long long)wid)}});
  } else {
    o.emplace_back("vo", "null");
  }
  return o;
}

unsigned long EngineWindowOf(QWidget* widget) {
  widget->setAttribute(Qt::WA_OpaquePaintEvent);
  return (unsigned long)widget->winId();
}

MpvEngine::MpvEngine(std::function<void(const EngineEvent&)> sink, unsigned long wid) : m_sink(std::move(sink)) {
  // libmpv refuses to start under any other numeric locale; Qt has set it from the environment.
  std::setlocale(LC_NUMERIC, "C");
  mpv_handle* h = g_missing ? nullptr : mpv_create();
  if (!h) return;
  for (const auto& [name, value] : EngineOptions(wid)) SetOption(h, name.c_str(), value.c_str());
  m_keepOutputPending = wid != 0;
  if (mpv_initialize(h) < 0) {
    mpv_terminate_destroy(h);
    return;
  }
  mpv_observe_property(h, 1, "paused-for-cache", MPV_FORMAT_FLAG);
  m_handle = h;
  m_context = std::make_unique<QObject>();
  if (QCoreApplication* app = QCoreApplication::instance()) m_context->moveToThread(app->thread());
  m_noAnswer = new QTimer(m_context.get());
  m_noAnswer->setSingleShot(true);
  m_noAnswer->setInterval(kNoAnswerMs);
  QObject::connect(m_noAnswer, &QTimer::timeout, m_context.get(), [this] { OnNoAnswer(); });
  m_probe = new QTimer(m_context.get());
  m_probe->setInterval(kProbeMs);
  QObject::connect(m_probe, &QTimer::timeout, m_context.get(), [this] { Probe(); });
  mpv_set_wakeup_callback(h, &MpvEngine::OnWakeup, this);
}

void MpvEngine::SetMissingForTests(bool missing) { g_missing = missing; }

MpvEngine::~MpvEngine() {
  {
    std::lock_guard<std::mutex> lock(m_wakeLock);
    m_alive = false;
  }
  if (m_handle) {
    mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
    mpv_terminate_destroy(m_handle);
  }
  m_context.reset();  // queued drains go with it
}

// On one of libmpv's threads: only post a drain to the user-interface thread.
void MpvEngine::OnWakeup(void* ctx) {
  auto* self = static_cast<MpvEngine*>(ctx);
  std::lock_guard<std::mutex> lock(self->m_wakeLock);
  if (!self->m_alive || self->m_drainPosted.exchange(true)) return;
  QMetaObject::invokeMethod(self->m_context.get(), [self] { self->Drain(); }, Qt::QueuedConnection);
}

void MpvEngine::Drain() {
  m_drainPosted = false;
  while (m_handle) {
    mpv_event* e = mpv_wait_event(m_handle, 0);
    if (!e || e->event_id == MPV_EVENT_NONE) break;
    EngineEvent out{EngineEvent::kStartFile};
    bool deliver = true;
    switch (e->event_id) {
      case MPV_EVENT_START_FILE: {
        auto* s = static_cast<mpv_event_start_file*>(e->data);
        m_currentEntry = s ? s->playlist_entry_id : 0;
        m_position = m_length = 0;
        m_lengthChanges = 0;
        m_restarted = false;
        m_viaNetwork = std::find(m_networkEntries.begin(), m_networkEntries.end(), m_currentEntry) !=
                       m_networkEntries.end();
        AwaitNetwork(m_currentEntry);
        out.kind = EngineEvent::kStartFile;
        out.entryId = m_currentEntry;
        break;
      }
      case MPV_EVENT_FILE_LOADED:
        Probe();
        m_probe->start();
        out.kind = EngineEvent::kFileLoaded;
        out.entryId = m_currentEntry;
        break;
      case MPV_EVENT_PLAYBACK_RESTART:
        m_restarted = true;
        if (m_waitEntry == m_currentEntry) NetworkAnswered();
        out.kind = EngineEvent::kPlaying;
        out.entryId = m_currentEntry;
        break;
      case MPV_EVENT_PROPERTY_CHANGE: {
        auto* p = static_cast<mpv_event_property*>(e->data);
        if (!p || p->format != MPV_FORMAT_FLAG || std::strcmp(p->name, "paused-for-cache") != 0) {
          deliver = false;
          break;
        }
        out.kind = *static_cast<int*>(p->data) ? EngineEvent::kCacheWait : EngineEvent::kPlaying;
        out.entryId = m_currentEntry;
        // Playing means the first frame: before it, the end of a wait is no news.
        if (out.kind == EngineEvent::kPlaying && !m_restarted) deliver = false;
        if (out.kind == EngineEvent::kCacheWait) AwaitNetwork(m_currentEntry);
        else if (m_restarted && m_waitEntry == m_currentEntry) NetworkAnswered();
        break;
      }
      case MPV_EVENT_END_FILE: {
        auto* f = static_cast<mpv_event_end_file*>(e->data);
        out.entryId = f ? f->playlist_entry_id : 0;
        if (f && out.entryId == m_currentEntry) {
          m_probe->stop();
          if (m_waitEntry == m_currentEntry) NetworkAnswered();
        }
        if (!f) {
          deliver = false;
        } else if (f->reason == MPV_END_FILE_REASON_EOF && out.entryId == m_currentEntry && BrokeOff()) {
          out.kind = EngineEvent::kFailed;
          out.error = "The stream broke off.";
        } else if (f->reason == MPV_END_FILE_REASON_EOF) {
          out.kind = EngineEvent::kEndOfFile;
        } else if (f->reason == MPV_END_FILE_REASON_ERROR) {
          out.kind = EngineEvent::kFailed;
          out.error = mpv_error_string(f->error);
        } else if (f->reason == MPV_END_FILE_REASON_REDIRECT) {
          deliver = false;
        } else {
          out.kind = EngineEvent::kStopped;
        }
        break;
      }
      case MPV_EVENT_GET_PROPERTY_REPLY:
        ProbeAnswered(*e);
        deliver = false;
        break;
      default: deliver = false; break;
    }
    if (deliver && m_sink) m_sink(out);
  }
}

int64_t MpvEngine::Load(const std::vector<std::string>& urls) { return Load(urls, {}); }

int64_t MpvEngine::Load(const std::vector<std::string>& urls, const std::vector<std::string>& options) {
  if (!m_handle || urls.empty()) return 0;
  // The video output stays up between plays, so the next station needs no new one. Set once:
  // the call waits for the engine's own thread, which may still be ending the play stopped a
  // moment ago.
  if (m_keepOutputPending) {
    SetOption(m_handle, kKeepOutputOption, "yes");
    m_keepOutputPending = false;
  }
  m_networkEntries.clear();
  int64_t first = 0;
  for (size_t i = 0; i < urls.size(); ++i) {
    const char* mode = i == 0 ? "replace" : "append";
    const char* cmd[] = {"loadfile", urls[i].c_str(), mode, nullptr, nullptr};
    if (i < options.size() && !options[i].empty()) cmd[3] = options[i].c_str();
    if (mpv_command(m_handle, cmd) < 0) {
      if (i == 0) return 0;
      continue;
    }
    int64_t id = LastEntryId();
    if (i == 0) first = id;
    if (IsNetworkAddress(urls[i])) m_networkEntries.push_back(id);
  }
  if (first) AwaitNetwork(first);
  return first;
}

void MpvEngine::Stop() {
  if (!m_handle) return;
  NetworkAnswered();
  m_probe->stop();
  const char* cmd[] = {"stop", nullptr};
  mpv_command(m_handle, cmd);
}

void MpvEngine::AwaitNetwork(int64_t entry) {
  m_waitEntry = entry;
  m_noAnswer->start();
}

void MpvEngine::NetworkAnswered() {
  m_waitEntry = 0;
  m_noAnswer->stop();
}

void MpvEngine::OnNoAnswer() {
  const int64_t entry = m_waitEntry;
  m_waitEntry = 0;
  if (!entry || !m_handle) return;
  // The entry goes, as a failed one does: the next one is tried, or playback ends.
  const char* next[] = {"playlist-next", "force", nullptr};
  const char* stop[] = {"stop", nullptr};
  m_probe->stop();
  mpv_command(m_handle, entry >= LastEntryId() ? stop : next);
  EngineEvent out{EngineEvent::kFailed, entry, "The server did not answer in time."};
  if (m_sink) m_sink(out);
}

void MpvEngine::Probe() {
  if (!m_handle) return;
  // Asked, not waited for: the engine's thread may be busy opening the stream, and the
  // user-interface thread goes on meanwhile. The answers come as events, tagged with the entry.
  mpv_get_property_async(m_handle, ProbeTag(m_currentEntry, kProbePosition), "time-pos", MPV_FORMAT_DOUBLE);
  mpv_get_property_async(m_handle, ProbeTag(m_currentEntry, kProbeLength), "duration", MPV_FORMAT_DOUBLE);
}

void MpvEngine::ProbeAnswered(const mpv_event& e) {
  // An answer about an entry that is over by now is no news.
  if ((int64_t)(e.reply_userdata >> 2) != m_currentEntry) return;
  auto* p = static_cast<const mpv_event_property*>(e.data);
  const bool read = e.error >= 0 && p && p->format == MPV_FORMAT_DOUBLE && p->data;
  const double v = read ? *static_cast<const double*>(p->data) : 0;
  if ((e.reply_userdata & 3) == kProbePosition) {
    if (v > m_position) m_position = v;
    return;
  }
  // A read that failed says nothing of the length (the entry may be ending as it was asked); a
  // live stream's is never read at all.
  if (!read) return;
  if (v > 0 && m_length > 0 && std::fabs(v - m_length) >= kLengthDriftSeconds) ++m_lengthChanges;
  m_length = v;
}

bool MpvEngine::BrokeOff() const {
  // A live stream has no end of its own: no length, or one that grows as it plays.
  bool live = m_length <= 0 || m_lengthChanges >= kLiveLengthChanges;
  return m_viaNetwork && (live || m_position < m_length - kEndSlackSeconds);
}

void MpvEngine::SetPause(bool pause) {
  if (!m_handle) return;
  if (pause) NetworkAnswered();
  int flag = pause ? 1 : 0;
  mpv_set_property(m_handle, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvEngine::SetVolume(int volume) {
  if (!m_handle) return;
  double v = volume;
  mpv_set_property(m_handle, "volume", MPV_FORMAT_DOUBLE, &v);
}

void MpvEngine::SetMute(bool mute) {
  if (!m_handle) return;
  int flag = mute ? 1 : 0;
  mpv_set_property(m_handle, "mute", MPV_FORMAT_FLAG, &flag);
}

void MpvEngine::SetStretch(bool stretch) {
  if (m_handle) mpv_set_property_string(m_handle, "video-unscaled", stretch ? "no" : "downscale-big");
}

long MpvEngine::IntProperty(const char* name) const {
  int64_t v = 0;
  if (!m_handle || mpv_get_property(m_handle, name, MPV_FORMAT_INT64, &v) < 0) return 0;
  return (long)v;
}

double MpvEngine::DoubleProperty(const char* name) const {
  double v = 0;
  if (!m_handle || mpv_get_property(m_handle, name, MPV_FORMAT_DOUBLE, &v) < 0) return 0;
  return v;
}

long MpvEngine::Width() const { return IntProperty("width"); }
long MpvEngine::Height() const { return IntProperty("height"); }
long MpvEngine::Bitrate() const { return IntProperty("video-bitrate") + IntProperty("audio-bitrate"); }
double MpvEngine::Position() const { return DoubleProperty("time-pos"); }
double MpvEngine::Duration() const { return DoubleProperty("duration"); }

int64_t MpvEngine::LastEntryId() const {
  long count = IntProperty("playlist-count");
  if (count <= 0) return 0;
  std::string name = "playlist/" + std::to_string(count - 1) + "/id";
  return IntProperty(name.c_str());
}

}  // namespace qvmedia
