// The anchor of the playback benchmark: a bare libmpv player in a plain window of the window
// library, configured with the layer's media control's own options, that loads an address and waits for the
// engine to start showing it.
#pragma once

#include <memory>
#include <string>

namespace qvtest {

class CBareMediaPlayer {
 public:
  // A shown window of the size given, with the engine drawing into it.
  CBareMediaPlayer(int cx, int cy);
  ~CBareMediaPlayer();
  CBareMediaPlayer(const CBareMediaPlayer&) = delete;
  CBareMediaPlayer& operator=(const CBareMediaPlayer&) = delete;

  bool IsValid() const;
  // Loads the address (replacing what plays) and runs the event loop until playback has
  // started; the milliseconds that took, or -1 after the time-out or an error.
  double LoadToFirstFrame(const std::string& url, int timeoutMs);
  // Runs the event loop for the time given while the engine plays.
  void Play(int ms);
  void Stop();
  // Moves the window to the screen position given.
  void MoveTo(int x, int y);
  // Pauses what plays, or plays it on.
  void SetPause(bool pause);
  // The width of the picture playing (0 when none).
  long Width() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Runs the window library's event loop for the time given, sleeping while nothing happens, as
// the program's own loop does.
void RunEventLoop(int ms);

// The process's CPU time (user and system) in seconds, and its resident memory in kilobytes.
double ProcessCpuSeconds();
long ResidentKilobytes();

}  // namespace qvtest
