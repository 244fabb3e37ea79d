/*
 * Plays media through libmpv in a plain Qt window and reads what the process spends on it. The
 * constructor leaves the handle null when the player cannot start, and the other methods check for
 * that, so a caller can ask IsValid once. Loading and playing both turn the Qt event loop and
 * empty the player's event queue on the calling thread.
 */
#include "testing/MediaBenchAnchor.h"

#include "media/MpvEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <clocale>
#include <cstdio>
#include <cstring>

#include <mpv/client.h>
#include <sys/resource.h>
#include <unistd.h>

namespace qvtest {

struct CBareMediaPlayer::Impl {
  QWidget window;
  mpv_handle* mpv = nullptr;
  bool keptOutput = false;
};

CBareMediaPlayer::CBareMediaPlayer(int cx, int cy) : m_impl(new Impl) {
  m_impl->window.setAttribute(Qt::WA_NativeWindow);
  m_impl->window.resize(cx, cy);
  m_impl->window.show();
  // libmpv needs the C form of numbers and may refuse to start under another locale, such as one
  // Qt took from the environment.
  std::setlocale(LC_NUMERIC, "C");
  mpv_handle* mpv = mpv_create();
  if (!mpv) return;
  // The layer's own options, so both sides do the same work.
  for (const auto& [name, value] : qvmedia::EngineOptions((unsigned long)m_impl->window.winId()))
    mpv_set_option_string(mpv, name.c_str(), value.c_str());
  if (mpv_initialize(mpv) < 0) {
    mpv_terminate_destroy(mpv);
    return;
  }
  m_impl->mpv = mpv;
}

CBareMediaPlayer::~CBareMediaPlayer() {
  // This runs before the members of Impl go, so the window outlives the player that draws into it.
  if (m_impl->mpv) mpv_terminate_destroy(m_impl->mpv);
}

bool CBareMediaPlayer::IsValid() const { return m_impl->mpv != nullptr; }

double CBareMediaPlayer::LoadToFirstFrame(const std::string& url, int timeoutMs) {
  if (!m_impl->mpv) return -1;
  QElapsedTimer clock;
  clock.start();
  // As the program's engine: the video output stays up from the first load on.
  if (!m_impl->keptOutput) {
    // Set at the first load instead of with the options above, and the flag keeps later loads from
    // setting it again.
    mpv_set_option_string(m_impl->mpv, qvmedia::kKeepOutputOption, "yes");
    m_impl->keptOutput = true;
  }
  const char* cmd[] = {"loadfile", url.c_str(), "replace", nullptr};
  if (mpv_command(m_impl->mpv, cmd) < 0) return -1;
  while (clock.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    // Waits a thousandth of a second at most, so Qt's events and the player's take turns in short
    // steps.
    mpv_event* e = mpv_wait_event(m_impl->mpv, 0.001);
    if (e->event_id == MPV_EVENT_PLAYBACK_RESTART) return clock.nsecsElapsed() / 1e6;
    // A file replaced by this load also reports its end, but with another reason, so only an error
    // stops the wait.
    if (e->event_id == MPV_EVENT_END_FILE) {
      auto* end = static_cast<mpv_event_end_file*>(e->data);
      if (end->reason == MPV_END_FILE_REASON_ERROR) return -1;
    }
  }
  return -1;
}

void CBareMediaPlayer::Play(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    RunEventLoop(20);
    // Empties the queue without waiting, so events do not pile up over a long play or reach a
    // later load.
    while (m_impl->mpv && mpv_wait_event(m_impl->mpv, 0)->event_id != MPV_EVENT_NONE) {
    }
  }
}

void RunEventLoop(int ms) {
  // The loop sleeps between events instead of polling, so the wait itself adds almost no processor
  // time to what is measured.
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void CBareMediaPlayer::Stop() {
  if (!m_impl->mpv) return;
  const char* cmd[] = {"stop", nullptr};
  mpv_command(m_impl->mpv, cmd);
}

void CBareMediaPlayer::MoveTo(int x, int y) { m_impl->window.move(x, y); }

void CBareMediaPlayer::SetPause(bool pause) {
  if (!m_impl->mpv) return;
  int flag = pause ? 1 : 0;
  mpv_set_property(m_impl->mpv, "pause", MPV_FORMAT_FLAG, &flag);
}

// Stays 0 while there is no player or no video whose width is known.
long CBareMediaPlayer::Width() const {
  int64_t width = 0;
  if (m_impl->mpv) mpv_get_property(m_impl->mpv, "width", MPV_FORMAT_INT64, &width);
  return (long)width;
}

double ProcessCpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  // Adds user and system time over all threads of the process, so the cost of a stretch is the
  // difference of two calls.
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long ResidentKilobytes() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long size = 0, resident = 0;
  int n = std::fscanf(f, "%ld %ld", &size, &resident);
  std::fclose(f);
  // The second number counts pages, so 250 pages of 4096 bytes give 250 * 4 = 1000.
  return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

}  // namespace qvtest
