// MpvEngine: one libmpv player, configured for the layer's media controls, with its events
// delivered on the user-interface thread. Internal to the media layer.
//
// The engine tells an entry that played to its end from one that broke off: a network stream
// that stops short of its length, or a live one (no length, or one that grows as it plays),
// broke off and is reported as failed. An entry that waits for the network longer than kNoAnswerMs, while it
// opens or while it plays, fails as well, and the engine goes on with the next entry.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class QObject;
class QTimer;
class QWidget;
struct mpv_event;
struct mpv_handle;

namespace qvmedia {

// What the engine reports, tagged with the playlist entry it concerns.
struct EngineEvent {
  enum Kind {
    kStartFile,    // an entry begins to load
    kFileLoaded,   // its streams are open
    kPlaying,      // playback (re)started after loading or seeking, or the cache has enough again
    kCacheWait,    // playback waits for the network
    kEndOfFile,    // the entry played to its end
    kStopped,      // the entry ended because it was stopped or replaced
    kFailed,       // the entry could not be played, broke off, or its server went silent
  };
  Kind kind;
  int64_t entryId = 0;
  std::string error;  // kFailed: the engine's reason
};

// Every option the engine starts with, for a player drawing into wid (0: no video output).
// Benchmarks start their bare player from the same list.
std::vector<std::pair<std::string, std::string>> EngineOptions(unsigned long wid);
// Set at the first Load with a window, so the video output stays up between plays.
inline constexpr const char* kKeepOutputOption = "force-window";
// The X11 window of widget, for an engine to draw into. The engine draws every pixel of it, so
// from now on the widgets beneath paint nothing under it.
unsigned long EngineWindowOf(QWidget* widget);

class MpvEngine {
 public:
  static constexpr int kNoAnswerMs = 15000;

  // wid: the X11 window to draw into, 0 for no video output (headless).
  MpvEngine(std::function<void(const EngineEvent&)> sink, unsigned long wid);
  ~MpvEngine();
  MpvEngine(const MpvEngine&) = delete;
  MpvEngine& operator=(const MpvEngine&) = delete;

  bool IsOk() const { return m_handle != nullptr; }
  // While set, no engine starts (a machine without the library).
  static void SetMissingForTests(bool missing);
  // Replaces what plays by these entries, played in order; the id of the first entry (the
  // others follow it), 0 when the engine refused.
  int64_t Load(const std::vector<std::string>& urls);
  // The same, each entry with its own engine options ("name=value,..."; "" for none).
  int64_t Load(const std::vector<std::string>& urls, const std::vector<std::string>& options);
  void Stop();
  void SetPause(bool pause);
  void SetVolume(int volume);
  void SetMute(bool mute);
  // Scales the picture up to the window (keeping its shape), or shows it no larger than it is.
  void SetStretch(bool stretch);
  // Numbers of the current entry (0 when unknown).
  long Width() const;
  long Height() const;
  long Bitrate() const;
  double Position() const;
  double Duration() const;
  // The entry id of the last entry in the playlist (0 when empty).
  int64_t LastEntryId() const;

 private:
  static void OnWakeup(void* ctx);
  void Drain();
  // The wait for the network of an entry: armed while it opens or stalls, fails it when it runs out.
  void AwaitNetwork(int64_t entry);
  void NetworkAnswered();
  void OnNoAnswer();
  // Keeps the current entry's position, length and source while it plays.
  void Probe();
  void ProbeAnswered(const mpv_event& e);
  bool BrokeOff() const;
  long IntProperty(const char* name) const;
  double DoubleProperty(const char* name) const;

  std::function<void(const EngineEvent&)> m_sink;
  mpv_handle* m_handle = nullptr;
  bool m_keepOutputPending = false;  // a window to draw in, whose output is not yet kept between plays
  std::unique_ptr<QObject> m_context;  // lives on the user-interface thread; drains go through it
  std::mutex m_wakeLock;
  bool m_alive = true;
  std::atomic<bool> m_drainPosted{false};
  int64_t m_currentEntry = 0;
  QTimer* m_noAnswer = nullptr;  // children of m_context
  QTimer* m_probe = nullptr;
  int64_t m_waitEntry = 0;
  double m_position = 0;
  double m_length = 0;
  std::vector<int64_t> m_networkEntries;  // the entries of the last Load read from the network
  bool m_viaNetwork = false;
  int m_lengthChanges = 0;  // probes that found another length than the one before
  bool m_restarted = false;  // the current entry has begun to play
};

}  // namespace qvmedia
