/*
 * Plays the address a host sets in a RealPlayer control through libmpv and reports back with
 * control events. Commands enter through Invoke; StartPlay sorts the address and either loads its
 * entries into the engine at once or has a worker read the playlist, whose result rejoins the same
 * path in OnPlaylistFetched. Engine reports then move m_playState in OnEngineEvent until the play
 * ends or fails. A play number and a range of engine entry ids tell current results from late
 * ones. Firing an event runs host code that may call back in, so state is stored before an event
 * and checked again where work follows.
 */
#include "media/RmControl.h"

#include <cstdio>
#include <functional>

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

#include "media/FullScreenPicture.h"
#include "media/MediaAddress.h"
#include "media/OleControlPrivate.h"
#include "media/PlaylistFetch.h"
#include "ui/WindowImpl.h"

const CLSID CLSID_RealPlayer = {0xCFCDAA03, 0x8BE4, 0x11CF, {0xB8, 0x4B, 0x00, 0x20, 0xAF, 0xBB, 0xCC, 0xFA}};

namespace qvmedia {

namespace {

COleControlStandIn* MakeRm(HWND hWnd) { return new CRmControl(hWnd); }

// The global object's constructor registers the factory while the program's globals are
// initialised, so no start-up code has to call it.
struct Registration {
  Registration() { AfxRegisterControlFactory(CLSID_RealPlayer, &MakeRm); }
} g_registration;

// The slots of the set-up switches, in the order of their ids.
const DISPID kSwitches[] = {DISPID_RM_SETSWITCH231, DISPID_RM_SETSWITCH245, DISPID_RM_SETSWITCH295,
                            DISPID_RM_SETSWITCH307, DISPID_RM_SETSWITCH326, DISPID_RM_SETSWITCH338,
                            DISPID_RM_SETSWITCH343, DISPID_RM_SETSWITCH353};

}  // namespace

CRmControl::CRmControl(HWND hWnd) : m_hWnd(hWnd) {
  // One filter serves both the control's widget and the picture. It is also the context object of
  // the calls FailSoon queues.
  m_filter = std::make_unique<CallbackFilter>([this](QObject* o, QEvent* e) { return EventFilter(o, e); });
  if (QvWindow* w = qvui::Lookup(hWnd)) {
    // The picture takes double clicks: a host enters full screen on one.
    w->classStyle |= CS_DBLCLKS;
    if (w->widget) w->widget->installEventFilter(m_filter.get());
  }
}

CRmControl::~CRmControl() {
  m_fetch.reset();  // cancels and joins its workers before the control goes
  m_engine.reset();  // before the picture it draws into
  // m_filter is still alive here, since members go only after this body; the picture was given a
  // raw pointer to it.
  m_picture.reset();
}

// Makes the engine at its first use and returns null when it cannot start. A failed start is not
// remembered, so the next play tries again.
MpvEngine* CRmControl::Engine() {
  if (!m_engine) {
    unsigned long wid = 0;
    QvWindow* w = qvui::Lookup(m_hWnd);
    if (w && w->widget && QGuiApplication::platformName() == "xcb") {
      // The picture keeps clear of the control's border and of its console strip below, which a
      // host places outside its own window.
      m_picture = std::make_unique<CFullScreenPicture>(
          w->widget, QMargins(kBorder, kBorder, kBorder, kConsoleHeight), m_filter.get());
      wid = m_picture->EngineWindow();
    }
    m_engine = std::make_unique<MpvEngine>([this](const EngineEvent& e) { OnEngineEvent(e); }, wid);
    if (!m_engine->IsOk()) {
      m_engine.reset();
      return nullptr;
    }
    // Volume and mute may have been set before there was an engine; the members kept them until
    // now.
    m_engine->SetVolume((int)m_volume);
    m_engine->SetMute(m_mute);
  }
  return m_engine.get();
}

// Stores the state before firing, so a handler that asks for the play state gets the new one. The
// handler may stop or start a play, so a caller with more to do must look at the members again
// afterwards.
void CRmControl::SetState(long state) {
  if (state == m_playState) return;
  m_playState = state;
  AfxFireControlEvent(m_hWnd, DISPID_RMEVENT_STATECHANGE, {Long(state)});
}

// Fires nothing and leaves m_playState and the engine alone; callers see to those. Clearing
// m_playActive, m_fetching and m_failPending makes late engine events, a late playlist and a
// queued failure fall away.
void CRmControl::EndPlay() {
  if (m_fetching) m_fetch->CancelAll();
  m_fetching = false;
  m_playActive = false;
  m_started = false;
  m_clipInfoSent = false;
  m_failPending = false;
  m_firstEntry = m_lastEntry = 0;
}

// Stopping comes first, so a handler of the Stopped event still reads the old source. Nothing
// starts to play until Play is called.
void CRmControl::PutSource(const CString& source) {
  Stop();
  m_source = source;
  m_error = RM_ERROR_NONE;
}

void CRmControl::Reset() {
  Stop();
  m_source.Empty();
  m_error = RM_ERROR_NONE;
}

// Resumes from Paused and starts from Stopped when there is a source; in Contacting, Buffering and
// Playing it does nothing.
void CRmControl::Play() {
  if (m_playState == rmpsPaused && m_engine) {
    m_engine->SetPause(false);
    SetState(rmpsPlaying);
  } else if (m_playState == rmpsStopped && !m_source.IsEmpty()) {
    StartPlay();
  }
}

void CRmControl::Pause() {
  if ((m_playState == rmpsPlaying || m_playState == rmpsBuffering) && m_engine) {
    m_engine->SetPause(true);
    SetState(rmpsPaused);
  }
}

void CRmControl::Stop() {
  // Read before EndPlay clears it, or the engine would never be told to stop.
  bool active = m_playActive;
  EndPlay();
  if (m_engine && active) {
    m_engine->Stop();
    // Lifts a pause, so that a stop made while paused does not hold up the next play.
    m_engine->SetPause(false);
  }
  // Comes last because a handler may start a new play here. After a failure the state is already
  // Stopped and no event is fired.
  SetState(rmpsStopped);
}

void CRmControl::StartPlay() {
  EndPlay();
  // The local copy shows whether the Contacting handler interfered. If this is play 5 and the
  // handler stops and plays again, m_play is 6 and this call gives way; after a stop alone the
  // number is still 5, but the state is no longer Contacting.
  const uint64_t play = ++m_play;
  m_error = RM_ERROR_NONE;
  SetState(rmpsContacting);
  // A handler of the event may have stopped, or begun another play.
  if (play != m_play || m_playState != rmpsContacting) return;
  bool udp = false;
  std::string mapped = MapRtspu(std::string((LPCSTR)m_source), &udp);
  MediaAddress a = ClassifyAddress(CString(mapped.c_str()));
  bool ram = a.kind != AddressKind::kRefused && IsRamPath(a.url);
  // A RAM playlist over HTTP is classed as a stream, so its path and scheme are tested here. rfind
  // from position 0 is a prefix test that https passes too; a stream address with another scheme,
  // such as rtsp, is loaded as a single entry even if it ends like a RAM file.
  bool remote = a.kind == AddressKind::kRemotePlaylist ||
                (ram && a.kind == AddressKind::kStream && a.url.rfind("http", 0) == 0);
  if (remote) {
    StartFetch(play, a.url);
    return;
  }
  // A refused address matches no branch below and leaves this empty, which LoadEntries reports as
  // RM_ERROR_NO_ENTRY.
  std::vector<Entry> entries;
  if (ram && a.kind == AddressKind::kLocalFile) {
    for (const std::string& e : ReadLocalRamEntries(a.url)) {
      Entry entry;
      entry.url = MapRtspu(e, &entry.udp);
      entries.push_back(entry);
    }
  } else if (a.kind == AddressKind::kLocalPlaylist) {
    bool network = false;
    for (const std::string& e : ReadLocalPlaylistEntries(a.url, &network).entries) entries.push_back({e, false});
    if (network) {
      // It names a playlist over HTTP: the whole of it is read on a worker.
      StartFetch(play, a.url);
      return;
    }
  } else if (a.kind == AddressKind::kStream || a.kind == AddressKind::kLocalFile) {
    entries.push_back({a.url, udp});
  }
  if (auto [code, why] = LoadEntries(entries); code) FailSoon(code, why);
}

void CRmControl::StartFetch(uint64_t play, const std::string& address) {
  // Read on a worker; the entries come back through the event loop, tagged with this play.
  m_playActive = true;
  // m_firstEntry is still 0 during the fetch, so the id test in OnEngineEvent would let late
  // events of the previous play through; this flag holds them back.
  m_fetching = true;
  // The callback takes the play number as a parameter and captures only this, so the one kept from
  // the first use serves later plays too.
  CPlaylistFetch::Start(m_fetch, [this](uint64_t p, const PlaylistEntries& r) { OnPlaylistFetched(p, r); }, play, address);
}

void CRmControl::OnPlaylistFetched(uint64_t play, const PlaylistEntries& result) {
  // The result of a play that has since been stopped or replaced is stale.
  if (!m_fetching || play != m_play) return;
  m_fetching = false;
  std::vector<Entry> entries;
  for (const std::string& e : result.entries) {
    Entry entry;
    entry.url = MapRtspu(e, &entry.udp);
    entries.push_back(entry);
  }
  // This runs from the event loop, not inside a host's call, so the failure can be fired directly.
  if (auto [code, why] = LoadEntries(entries); code) Fail(code, why);
}

// Fires nothing itself: the caller chooses between Fail and FailSoon. An empty list returns before
// an engine is made.
std::pair<long, const char*> CRmControl::LoadEntries(const std::vector<Entry>& entries) {
  if (entries.empty()) return {RM_ERROR_NO_ENTRY, "The address gives nothing the player plays."};
  MpvEngine* engine = Engine();
  std::vector<std::string> urls, options;
  for (const Entry& e : entries) {
    urls.push_back(e.url);
    // Options run parallel to urls, one for each entry, so an entry without an option still needs
    // its empty string.
    options.push_back(e.udp ? "rtsp-transport=udp" : "");
  }
  int64_t first = engine ? engine->Load(urls, options) : 0;
  if (!first) return {RM_ERROR_ENGINE, "The player could not start."};
  m_playActive = true;
  // The ids bound the play. With 7 as first and 9 as last, an event of entry 6 is stale, the end
  // or failure of 7 or 8 leaves the play going, and that of 9 finishes it.
  m_firstEntry = first;
  m_lastEntry = engine->LastEntryId();
  return {RM_ERROR_NONE, nullptr};
}

void CRmControl::FailSoon(long code, const std::string& why) {
  // Found inside a host's call: the failure reaches the host from the event loop once the call
  // has returned, as the engine's own do, unless a stop or another play comes first.
  m_failPending = true;
  // Qt drops the queued call if m_filter is destroyed first, so the captured this is not used
  // after the control has gone.
  QMetaObject::invokeMethod(
      m_filter.get(), [this, play = m_play, code, why] {
        // Both tests are needed. If play 4 fails, is stopped, and play 5 fails as well before the
        // event loop runs, m_failPending is set again when the first call arrives, and only the
        // number shows that it belongs to play 4.
        if (m_failPending && play == m_play) Fail(code, why);
      },
      Qt::QueuedConnection);
}

// The indicator and the state are set before the event, so the handler can read the code and may
// call Play at once. Nothing is touched after the event.
void CRmControl::Fail(long code, const std::string& why) {
  EndPlay();
  if (m_engine) m_engine->Stop();
  m_error = code;
  // The failure is the last word of the play: the state goes quietly.
  m_playState = rmpsStopped;
  AfxFireControlEvent(m_hWnd, DISPID_RMEVENT_ERROR,
                      {Short(2), Long(code), Long(0), Text(CString(why.c_str())), Text(CString()), Text(CString())});
}

void CRmControl::OnEngineEvent(const EngineEvent& e) {
  // Only the entries of the current play count; whatever else arrives is stale.
  if (!m_playActive || m_fetching || e.entryId < m_firstEntry) return;
  switch (e.kind) {
    case EngineEvent::kStartFile: m_started = true; break;
    case EngineEvent::kFileLoaded:
      if (!m_started) return;
      if (m_playState == rmpsContacting) SetState(rmpsBuffering);
      // m_playActive is tested again because the handler of Buffering may have stopped the play.
      // The clip event goes out once a play, not once for each playlist entry.
      if (!m_clipInfoSent && m_playActive) {
        m_clipInfoSent = true;
        AfxFireControlEvent(m_hWnd, DISPID_RMEVENT_CLIPINFO, {Text(m_source), Text(CString())});
      }
      break;
    case EngineEvent::kCacheWait:
      if (m_started && m_playState == rmpsPlaying) SetState(rmpsBuffering);
      break;
    case EngineEvent::kPlaying:
      // A report of playing does not end a pause; only the host's Play resumes.
      if (!m_started || m_playState == rmpsPaused) return;
      // Keeps Buffering between Contacting and Playing. If its handler stops the play, the next
      // test fails and Playing is not fired.
      if (m_playState == rmpsContacting) SetState(rmpsBuffering);
      if (m_playActive && m_playState == rmpsBuffering) SetState(rmpsPlaying);
      break;
    case EngineEvent::kEndOfFile:
      if (e.entryId < m_lastEntry) return;  // the next entry follows
      // Must precede SetState: a handler of Stopped may start a new play, whose flags this would
      // otherwise wipe.
      EndPlay();
      SetState(rmpsStopped);
      break;
    case EngineEvent::kFailed:
      if (e.entryId < m_lastEntry) return;  // the next entry is tried
      Fail(RM_ERROR_OPEN, e.error.empty() ? std::string("The media could not be played.") : e.error);
      break;
    case EngineEvent::kStopped: break;
  }
}

// The engine outlives a play, so the state is tested to give 0 once stopped.
long CRmControl::ClipWidth() const {
  return m_engine && m_playState != rmpsStopped ? m_engine->Width() : 0;
}

long CRmControl::ClipHeight() const {
  return m_engine && m_playState != rmpsStopped ? m_engine->Height() : 0;
}

void CRmControl::SetFullScreen(bool on) {
  if (on == m_fullScreen) return;
  m_fullScreen = on;
  if (m_picture) m_picture->SetFullScreen(on);
}

bool CRmControl::FullScreenWindow(const QObject* watched) const {
  return m_picture && m_picture->IsFullScreenWindow(watched);
}

// Returning true swallows the event; false lets it go on to the widget. Mouse moves are reported
// and passed on, and buttons and keys are acted on only in the full-screen window.
bool CRmControl::EventFilter(QObject* watched, void* ev) {
  auto* event = static_cast<QEvent*>(ev);
  switch (event->type()) {
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(event);
      QPoint p = m->position().toPoint();
      long buttons = MouseButtonMask(m->buttons());
      AfxFireControlEvent(m_hWnd, DISPID_RMEVENT_MOUSEMOVE, {Long(buttons), Long(p.x()), Long(p.y())});
      return false;
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
      if (!FullScreenWindow(watched)) return false;
      // The full-screen window has no window of the layer: a double click or Escape there
      // leaves full screen, as the control's own console would; the right button reaches the
      // control's window, whose menu it opens as over the picture.
      auto* m = static_cast<QMouseEvent*>(event);
      if (m->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonDblClick) {
        SetFullScreen(false);
        return true;
      }
      if (m->button() == Qt::RightButton) PostButtonToWindow(m_hWnd, m);
      return false;
    }
    case QEvent::KeyPress:
      if (FullScreenWindow(watched) && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        SetFullScreen(false);
        return true;
      }
      return false;
    default: return false;
  }
}

HRESULT CRmControl::Invoke(DISPID dispid, WORD wFlags, const std::vector<AFX_EVENTPARAM>& params,
                           AFX_EVENTPARAM* pResult) {
  AFX_EVENTPARAM none;
  // A caller may pass no result; the cases then write into a local that is thrown away.
  AFX_EVENTPARAM& r = pResult ? *pResult : none;
  const AFX_EVENTPARAM arg = params.empty() ? AFX_EVENTPARAM() : params[0];
  auto result = [&](VARTYPE vt, long v) {
    r.vt = vt;
    r.lVal = v;
  };
  for (size_t i = 0; i < sizeof kSwitches / sizeof kSwitches[0]; ++i)
    if (dispid == kSwitches[i]) {
      // The slot follows the order of kSwitches: id 245 is second there and sets m_switches[1].
      m_switches[i] = arg.lVal != 0;
      return S_OK;
    }
  switch (dispid) {
    case DISPID_RM_SOURCE:
      if (wFlags & DISPATCH_PROPERTYPUT) PutSource(arg.strVal);
      else r.vt = VT_BSTR, r.strVal = m_source;
      return S_OK;
    case DISPID_RM_RESET: Reset(); return S_OK;
    case DISPID_RM_DOSTOP: Stop(); return S_OK;
    case DISPID_RM_DOPLAY: Play(); return S_OK;
    case DISPID_RM_DOPAUSE: Pause(); return S_OK;
    case DISPID_RM_CANPLAY: result(VT_BOOL, !m_source.IsEmpty() && m_playState != rmpsPlaying); return S_OK;
    case DISPID_RM_CANSTOP: result(VT_BOOL, m_playState != rmpsStopped); return S_OK;
    case DISPID_RM_CANPAUSE: result(VT_BOOL, m_playState == rmpsPlaying); return S_OK;
    case DISPID_RM_HASPICTURE: result(VT_BOOL, ClipWidth() > 0 && ClipHeight() > 0); return S_OK;
    case DISPID_RM_SETCAPTION: m_caption = arg.strVal; return S_OK;
    case DISPID_RM_GETVOLUME: result(VT_I2, m_volume); return S_OK;
    case DISPID_RM_SETVOLUME:
      // Clamped to 0-100: -5 becomes 0 and 130 becomes 100. The value is kept without an engine
      // and applied when Engine makes one.
      m_volume = arg.lVal < 0 ? 0 : arg.lVal > 100 ? 100 : arg.lVal;
      if (m_engine) m_engine->SetVolume((int)m_volume);
      return S_OK;
    case DISPID_RM_GETMUTE: result(VT_BOOL, m_mute); return S_OK;
    case DISPID_RM_SETMUTE:
      m_mute = arg.lVal != 0;
      if (m_engine) m_engine->SetMute(m_mute);
      return S_OK;
    // Gives 0 in every state but Playing, so also while buffering or paused.
    case DISPID_RM_GETBANDWIDTH: result(VT_I4, m_engine && m_playState == rmpsPlaying ? m_engine->Bitrate() : 0); return S_OK;
    case DISPID_RM_GETMAXBANDWIDTH: result(VT_I4, 0); return S_OK;
    case DISPID_RM_GETPLAYSTATE: result(VT_I4, m_playState); return S_OK;
    case DISPID_RM_GETCLIPWIDTH: result(VT_I4, ClipWidth()); return S_OK;
    case DISPID_RM_GETCLIPHEIGHT: result(VT_I4, ClipHeight()); return S_OK;
    case DISPID_RM_LEAVEFULLSCREEN: SetFullScreen(false); return S_OK;
    case DISPID_RM_GETFULLSCREEN: result(VT_BOOL, m_fullScreen); return S_OK;
    case DISPID_RM_ENTERFULLSCREEN: SetFullScreen(true); return S_OK;
    case DISPID_RM_GETERRORINDICATOR: result(VT_I4, m_error); return S_OK;
    // An unknown id leaves the caller's result as it was.
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace qvmedia
