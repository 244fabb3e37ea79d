// CWmpControl: the layer's Windows Media Player control on libmpv (the contract is in Wmp.h).
// Internal to the media layer; the program reaches it through the control window's dispatch.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/MpvEngine.h"
#include "media/Wmp.h"

class QObject;

namespace qvmedia {

// Sub-objects a test may take away (bits 1 << dispid of the sub-object's property): "missing"
// makes the property give NULL, "refused" makes the object refuse its typed interface.
void SetSubObjectFaults(unsigned missingMask, unsigned refusedMask);

struct WmpCore;
class CFullScreenPicture;
class CPlaylistFetch;
struct PlaylistEntries;

class CWmpControl : public COleControlStandIn {
 public:
  explicit CWmpControl(HWND hWnd);
  ~CWmpControl() override;

  HRESULT Invoke(DISPID dispid, WORD wFlags, const std::vector<AFX_EVENTPARAM>& params,
                 AFX_EVENTPARAM* pResult) override;

  // The operations behind the properties and sub-objects.
  void PutUrl(const CString& url);
  void Play();
  void Pause();
  void Stop();
  long PlayState() const;
  const CString& Url() const { return m_url; }
  void SetFullScreen(bool on);

 private:
  friend struct WmpCore;
  void OnEngineEvent(const EngineEvent& e);
  void SetState(long state);  // fires the change when it is one
  void Fail(const std::string& why);
  // The same failure, fired from the event loop (a failure found inside a command).
  void FailSoon(const std::string& why);
  void EndPlay();  // forgets the current play: its later engine events are stale
  MpvEngine* Engine();
  void StartPlay();
  // Reads the playlist at the address on a worker for this play.
  void StartFetch(uint64_t play, const std::string& address);
  void OnPlaylistFetched(uint64_t play, const PlaylistEntries& result);
  // Hands the entries (with their engine options) to the engine; the reason it could not, or NULL.
  const char* LoadEntries(const std::vector<std::string>& entries, const std::vector<std::string>& options);
  bool EventFilter(QObject* watched, void* event);

  HWND m_hWnd;
  std::shared_ptr<WmpCore> m_core;
  std::unique_ptr<MpvEngine> m_engine;
  std::unique_ptr<CPlaylistFetch> m_fetch;
  std::unique_ptr<QObject> m_filter;
  std::unique_ptr<CFullScreenPicture> m_picture;  // made with the engine, where there is a screen
  CString m_url;
  long m_playState = wmppsUndefined;
  long m_openState = wmposUndefined;
  bool m_fullScreen = false;
  bool m_stretchToFit = false;
  bool m_contextMenu = true;
  CString m_uiMode = "full";
  // The current play: the engine's entries from m_firstEntry on are its own. m_play counts the
  // plays begun; a remote playlist's result carries the count of the play that asked for it.
  uint64_t m_play = 0;
  bool m_playActive = false;
  bool m_fetching = false;  // the play waits for its remote playlist
  bool m_started = false;  // the engine has begun one of its entries
  bool m_failPending = false;  // a failure of this play waits for the event loop
  int64_t m_firstEntry = 0;
  int64_t m_lastEntry = 0;
};

}  // namespace qvmedia
