// CRmControl: the layer's RealPlayer control on libmpv (the contract is in Rm.h). Internal to
// the media layer; the program reaches it through the control window's dispatch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/MpvEngine.h"
#include "media/Rm.h"

class QObject;

namespace qvmedia {

class CFullScreenPicture;
class CPlaylistFetch;
struct PlaylistEntries;

class CRmControl : public COleControlStandIn {
 public:
  explicit CRmControl(HWND hWnd);
  ~CRmControl() override;

  HRESULT Invoke(DISPID dispid, WORD wFlags, const std::vector<AFX_EVENTPARAM>& params,
                 AFX_EVENTPARAM* pResult) override;

  // The operations behind the dispatch ids.
  void PutSource(const CString& source);
  void Play();
  void Pause();
  void Stop();
  void Reset();
  long PlayState() const { return m_playState; }
  long ClipWidth() const;
  long ClipHeight() const;
  long ErrorIndicator() const { return m_error; }
  bool IsFullScreen() const { return m_fullScreen; }
  void SetFullScreen(bool on);
  const CString& Source() const { return m_source; }

 private:
  struct Entry {
    std::string url;
    bool udp = false;  // an "rtspu://" address: rtsp over UDP
  };
  void OnEngineEvent(const EngineEvent& e);
  void SetState(long state);  // fires the change when it is one
  void Fail(long code, const std::string& why);
  void EndPlay();  // forgets the current play: its later engine events are stale
  MpvEngine* Engine();
  void StartPlay();
  // Reads the playlist at the address on a worker for this play.
  void StartFetch(uint64_t play, const std::string& address);
  void OnPlaylistFetched(uint64_t play, const PlaylistEntries& result);
  // Hands the entries to the engine; the error code and reason when it could not, else 0.
  std::pair<long, const char*> LoadEntries(const std::vector<Entry>& entries);
  // Fail, fired from the event loop (a failure found inside a command).
  void FailSoon(long code, const std::string& why);
  bool EventFilter(QObject* watched, void* event);
  bool FullScreenWindow(const QObject* watched) const;
  // The control's border around the picture and its console strip below it, in pixels.
  static constexpr int kBorder = 2;
  static constexpr int kConsoleHeight = 60;

  HWND m_hWnd;
  std::unique_ptr<MpvEngine> m_engine;
  std::unique_ptr<CPlaylistFetch> m_fetch;
  std::unique_ptr<QObject> m_filter;
  std::unique_ptr<CFullScreenPicture> m_picture;  // made with the engine, where there is a screen
  CString m_source;
  CString m_caption;
  long m_playState = rmpsStopped;
  long m_error = RM_ERROR_NONE;
  long m_volume = 100;
  bool m_mute = false;
  bool m_fullScreen = false;
  bool m_switches[8] = {};
  uint64_t m_play = 0;
  bool m_playActive = false;
  bool m_fetching = false;
  bool m_started = false;
  bool m_clipInfoSent = false;
  bool m_failPending = false;  // a failure of this play waits for the event loop
  int64_t m_firstEntry = 0;
  int64_t m_lastEntry = 0;
};

}  // namespace qvmedia
