/*
 * Answers a host's Windows Media Player dispatch calls by driving an mpv engine, and reports back
 * by firing control events. Calls arrive in Invoke, which changes the control or hands out a small
 * COM object; those objects share one WmpCore with the control, holding settings, errors and a
 * pointer to the control that goes null when it dies. A play runs from PutUrl or Play through
 * StartPlay, directly or by way of a playlist fetch, to LoadEntries, after which OnEngineEvent
 * turns engine events into state changes. Firing an event can run host code that stops or restarts
 * the player, so StartPlay and OnEngineEvent check the play again after firing.
 */
#include "media/WmpControl.h"

#include <atomic>
#include <cstdio>
#include <cstring>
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

const CLSID CLSID_WindowsMediaPlayer = {0x6BF52A52, 0x394A, 0x11D3, {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};
const IID IID_IWMPCdromCollection = {0xEE4C8FE2, 0x34B2, 0x11D3, {0xA3, 0xBF, 0x00, 0x60, 0x97, 0xC9, 0xB3, 0x44}};
const IID IID_IWMPControls3 = {0xA1D1110E, 0xD545, 0x476A, {0x9A, 0x78, 0xAC, 0x3E, 0x4C, 0xB1, 0xE6, 0xBD}};
const IID IID_IWMPMediaCollection = {0x8363BC22, 0xB4B4, 0x4B19, {0x98, 0x9D, 0x1C, 0xD7, 0x65, 0x74, 0x9D, 0xD1}};
const IID IID_IWMPError = {0xA12DCF7D, 0x14AB, 0x4C1B, {0xA8, 0xCD, 0x63, 0x90, 0x9F, 0x06, 0x02, 0x5B}};
const IID IID_IWMPNetwork = {0xEC21B779, 0xEDEF, 0x462D, {0xBB, 0xA4, 0xAD, 0x9D, 0xDE, 0x2B, 0x29, 0xA7}};
const IID IID_IWMPSettings2 = {0xFDA937A4, 0xEECE, 0x4DA5, {0xA0, 0xB6, 0x39, 0xBF, 0x89, 0xAD, 0xE2, 0xC2}};
const IID IID_IWMPMedia = {0x51A2B2B1, 0x3A6E, 0x4C3B, {0x9E, 0x55, 0x7D, 0x4A, 0x1C, 0x0E, 0x00, 0x01}};
const IID IID_IWMPCdrom = {0x51A2B2B1, 0x3A6E, 0x4C3B, {0x9E, 0x55, 0x7D, 0x4A, 0x1C, 0x0E, 0x00, 0x02}};
const IID IID_IWMPErrorItem = {0x51A2B2B1, 0x3A6E, 0x4C3B, {0x9E, 0x55, 0x7D, 0x4A, 0x1C, 0x0E, 0x00, 0x03}};

namespace qvmedia {

namespace {

std::atomic<unsigned> g_missing{0};
std::atomic<unsigned> g_refused{0};

// Bit d of the mask stands for the sub-object whose property has DISPID d: for d = 6 the test is
// against 0x40. A d of 32 or more would shift past the mask.
bool Missing(DISPID d) { return g_missing & (1u << d); }
bool Refused(DISPID d) { return g_refused & (1u << d); }

// A reference-counted object answering to IUnknown, IDispatch and its own interface.
template <class I>
class ComObject : public I {
 public:
  ComObject(const IID& iid, DISPID owner) : m_iid(iid), m_dispid(owner) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // A refused object still answers to IUnknown and IDispatch, so the host gets a live pointer
    // whose typed query fails. The mask is read at each query and so also affects objects already
    // handed out. An owner of 0 exempts the object.
    if (riid == IID_IUnknown || riid == IID_IDispatch || (riid == m_iid && !(m_dispid && Refused(m_dispid)))) {
      *ppv = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }

 private:
  // Held by reference, so the id passed in must outlive the object; the namespace-scope constants
  // above do.
  const IID& m_iid;
  DISPID m_dispid;
  // The count starts at one for whoever calls new. That reference is passed on to the host as it
  // is, so code that hands out a fresh object must not call AddRef as well.
  std::atomic<ULONG> m_refs{1};
};

}  // namespace

void SetSubObjectFaults(unsigned missingMask, unsigned refusedMask) {
  g_missing = missingMask;
  g_refused = refusedMask;
}

// What the sub-objects share with their control; they may outlive it (a host releases them
// after the window is gone), so each asks for the control through the core.
struct WmpCore {
  // Set by the control's constructor and nulled first thing in its destructor. Sub-objects test it
  // on each call and must not keep a copy of the pointer.
  CWmpControl* owner = nullptr;
  // Read when a URL is put; changing it later neither starts nor stops a play.
  bool autoStart = true;
  bool mute = false;
  // Kept within 0..100 by put_volume. It lives here and not in the engine because the host may set
  // it before the first play has made one; CWmpControl::Engine() then applies it.
  long volume = 50;
  bool errorDialogs = true;
  long maxBandwidth = 0;
  long bufferingTime = 5000;
  struct Error {
    long code;
    CString text;
  };
  // Oldest first. A new play does not empty the list; clearErrorQueue does.
  std::vector<Error> errors;
  // Null once the control is gone, and also before the first play. Unlike CWmpControl::Engine() it
  // creates nothing, so reading a property does not start an engine.
  MpvEngine* Engine() { return owner ? owner->m_engine.get() : nullptr; }
};

namespace {

// Once this many errors are queued, further ones are not recorded, so the earliest stay. The error
// events of a failed play are fired all the same.
constexpr size_t kMaxErrors = 64;
// The engine's options of an "rtspu://" entry.
constexpr const char kRtspOverUdp[] = "rtsp-transport=udp";

// An out-parameter getter: E_POINTER without a place to write, else the value.
template <class T, class V>
HRESULT Out(T* p, const V& v) {
  if (!p) return E_POINTER;
  *p = v;
  return S_OK;
}
// COM's true is -1, not 1, so a bool cannot simply be assigned to the result.
HRESULT Out(VARIANT_BOOL* p, bool v) { return Out(p, v ? VARIANT_TRUE : VARIANT_FALSE); }

// A live view, not a snapshot: it reads the control's URL and engine at each call, so an object
// obtained earlier reports the next media once the URL changes. With no control or engine it gives
// an empty string or 0.
class Media : public ComObject<IWMPMedia> {
 public:
  explicit Media(std::shared_ptr<WmpCore> core) : ComObject(IID_IWMPMedia, 0), m_core(std::move(core)) {}
  HRESULT get_sourceURL(CString* p) override { return Out(p, m_core->owner ? m_core->owner->Url() : CString()); }
  HRESULT get_name(CString* p) override { return get_sourceURL(p); }
  HRESULT get_imageSourceWidth(long* p) override { return Out(p, m_core->Engine() ? m_core->Engine()->Width() : 0); }
  HRESULT get_imageSourceHeight(long* p) override { return Out(p, m_core->Engine() ? m_core->Engine()->Height() : 0); }
  HRESULT get_duration(double* p) override { return Out(p, m_core->Engine() ? m_core->Engine()->Duration() : 0); }

 private:
  std::shared_ptr<WmpCore> m_core;
};

class Controls : public ComObject<IWMPControls3> {
 public:
  explicit Controls(std::shared_ptr<WmpCore> core)
      : ComObject(IID_IWMPControls3, DISPID_WMPCORE_CONTROLS), m_core(std::move(core)) {}
  // The transport calls answer S_OK even when the control is gone or its state makes the call do
  // nothing; the host learns what happened from the play state.
  HRESULT play() override {
    if (m_core->owner) m_core->owner->Play();
    return S_OK;
  }
  HRESULT stop() override {
    if (m_core->owner) m_core->owner->Stop();
    return S_OK;
  }
  HRESULT pause() override {
    if (m_core->owner) m_core->owner->Pause();
    return S_OK;
  }
  HRESULT get_currentPosition(double* p) override {
    return Out(p, m_core->Engine() ? m_core->Engine()->Position() : 0);
  }
  HRESULT get_currentItem(IWMPMedia** pp) override {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    // Having no media is not an error here: the host gets S_FALSE and a null pointer, so testing
    // with SUCCEEDED alone does not prove there is an item.
    if (!m_core->owner || m_core->owner->Url().IsEmpty()) return S_FALSE;
    *pp = new Media(m_core);
    return S_OK;
  }

 private:
  std::shared_ptr<WmpCore> m_core;
};

class Settings : public ComObject<IWMPSettings2> {
 public:
  explicit Settings(std::shared_ptr<WmpCore> core)
      : ComObject(IID_IWMPSettings2, DISPID_WMPCORE_SETTINGS), m_core(std::move(core)) {}
  HRESULT get_autoStart(VARIANT_BOOL* p) override { return Out(p, m_core->autoStart); }
  HRESULT put_autoStart(VARIANT_BOOL v) override {
    m_core->autoStart = v != VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_mute(VARIANT_BOOL* p) override { return Out(p, m_core->mute); }
  HRESULT put_mute(VARIANT_BOOL v) override {
    m_core->mute = v != VARIANT_FALSE;
    // The core is written first, so without an engine the value waits there until one is made.
    if (MpvEngine* e = m_core->Engine()) e->SetMute(m_core->mute);
    return S_OK;
  }
  HRESULT get_volume(long* p) override { return Out(p, m_core->volume); }
  HRESULT put_volume(long v) override {
    // Out-of-range values are clamped, not rejected: 150 is stored, and read back, as 100, and -5
    // as 0.
    m_core->volume = v < 0 ? 0 : v > 100 ? 100 : v;
    if (MpvEngine* e = m_core->Engine()) e->SetVolume((int)m_core->volume);
    return S_OK;
  }
  HRESULT get_enableErrorDialogs(VARIANT_BOOL* p) override { return Out(p, m_core->errorDialogs); }
  // The control never shows a dialog of its own; the setting is only kept.
  HRESULT put_enableErrorDialogs(VARIANT_BOOL v) override {
    m_core->errorDialogs = v != VARIANT_FALSE;
    return S_OK;
  }

 private:
  std::shared_ptr<WmpCore> m_core;
};

class Network : public ComObject<IWMPNetwork> {
 public:
  explicit Network(std::shared_ptr<WmpCore> core)
      : ComObject(IID_IWMPNetwork, DISPID_WMPCORE_NETWORK), m_core(std::move(core)) {}
  HRESULT get_bandWidth(long* p) override { return Out(p, m_core->Engine() ? m_core->Engine()->Bitrate() : 0); }
  HRESULT get_maxBandwidth(long* p) override { return Out(p, m_core->maxBandwidth); }
  HRESULT put_maxBandwidth(long v) override {
    m_core->maxBandwidth = v;
    return S_OK;
  }
  HRESULT get_bufferingTime(long* p) override { return Out(p, m_core->bufferingTime); }
  HRESULT put_bufferingTime(long v) override {
    // Unlike the volume, a value outside 0..60000 is rejected and the previous one stays.
    if (v < 0 || v > 60000) return E_INVALIDARG;
    m_core->bufferingTime = v;
    return S_OK;
  }
  HRESULT get_bufferingProgress(long* p) override {
    // Derived from the play state and not measured: 100 while playing, 0 in every other state,
    // paused and buffering included.
    return Out(p, m_core->owner && m_core->owner->PlayState() == wmppsPlaying ? 100 : 0);
  }

 private:
  std::shared_ptr<WmpCore> m_core;
};

// Holds its own copy of the code and text, so an item the host keeps stays valid after the queue
// is cleared.
class ErrorItem : public ComObject<IWMPErrorItem> {
 public:
  ErrorItem(long code, const CString& text) : ComObject(IID_IWMPErrorItem, 0), m_code(code), m_text(text) {}
  HRESULT get_errorCode(long* p) override { return Out(p, m_code); }
  HRESULT get_errorDescription(CString* p) override { return Out(p, m_text); }

 private:
  long m_code;
  CString m_text;
};

class ErrorQueue : public ComObject<IWMPError> {
 public:
  explicit ErrorQueue(std::shared_ptr<WmpCore> core)
      : ComObject(IID_IWMPError, DISPID_WMPCORE_ERROR), m_core(std::move(core)) {}
  HRESULT clearErrorQueue() override {
    m_core->errors.clear();
    return S_OK;
  }
  HRESULT get_errorCount(long* p) override { return Out(p, (long)m_core->errors.size()); }
  HRESULT get_item(long i, IWMPErrorItem** pp) override {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    // Indexes run from 0, so with two errors queued 0 and 1 are valid and 2 gives E_INVALIDARG
    // with a null pointer.
    if (i < 0 || i >= (long)m_core->errors.size()) return E_INVALIDARG;
    *pp = new ErrorItem(m_core->errors[i].code, m_core->errors[i].text);
    return S_OK;
  }

 private:
  std::shared_ptr<WmpCore> m_core;
};

class MediaCollection : public ComObject<IWMPMediaCollection> {
 public:
  MediaCollection() : ComObject(IID_IWMPMediaCollection, DISPID_WMPCORE_MEDIACOLLECTION) {}
};

// Always an empty collection: the count is 0 and so every index is invalid, though item still
// nulls the host's pointer.
class CdromCollection : public ComObject<IWMPCdromCollection> {
 public:
  CdromCollection() : ComObject(IID_IWMPCdromCollection, DISPID_WMPCORE_CDROMCOLLECTION) {}
  HRESULT get_count(long* p) override { return Out(p, 0); }
  HRESULT item(long, IWMPCdrom** pp) override {
    if (pp) *pp = nullptr;
    return E_INVALIDARG;
  }
};

COleControlStandIn* MakeWmp(HWND hWnd) { return new CWmpControl(hWnd); }

// Its constructor runs during static initialization, so the class id is tied to MakeWmp without
// any call from the program.
struct Registration {
  Registration() { AfxRegisterControlFactory(CLSID_WindowsMediaPlayer, &MakeWmp); }
} g_registration;

}  // namespace

CWmpControl::CWmpControl(HWND hWnd) : m_hWnd(hWnd), m_core(std::make_shared<WmpCore>()) {
  // The core holds a plain pointer back, not a shared one, so sub-objects that keep the core alive
  // do not keep the control alive.
  m_core->owner = this;
  m_filter = std::make_unique<CallbackFilter>([this](QObject* o, QEvent* e) { return EventFilter(o, e); });
  // A window without a widget gets no filter, and so fires no mouse or key events.
  if (QvWindow* w = qvui::Lookup(hWnd))
    if (w->widget) w->widget->installEventFilter(m_filter.get());
}

CWmpControl::~CWmpControl() {
  // First, so that a sub-object called from here on finds no control instead of one half torn
  // down.
  m_core->owner = nullptr;
  m_fetch.reset();  // cancels and joins its workers before the control goes
  m_engine.reset();  // before the picture it draws into
  m_picture.reset();
}

// Makes the engine on first need and returns the same one afterwards. On failure it returns null
// and keeps no engine, so the next play tries again.
MpvEngine* CWmpControl::Engine() {
  if (!m_engine) {
    unsigned long wid = 0;
    QvWindow* w = qvui::Lookup(m_hWnd);
    // Embedding needs an X11 window id, which Qt's xcb platform provides. Elsewhere the engine
    // gets 0 and there is no m_picture, so other methods must test for it.
    if (w && w->widget && QGuiApplication::platformName() == "xcb") {
      // The picture fills the control's window, which paints nothing under it.
      w->widget->setAttribute(Qt::WA_OpaquePaintEvent);
      // The picture comes before the engine because the engine is given its window id. It also
      // receives the filter, so input over the picture reaches EventFilter.
      m_picture = std::make_unique<CFullScreenPicture>(w->widget, QMargins(), m_filter.get());
      wid = m_picture->EngineWindow();
    }
    m_engine = std::make_unique<MpvEngine>([this](const EngineEvent& e) { OnEngineEvent(e); }, wid);
    if (!m_engine->IsOk()) {
      m_engine.reset();
      return nullptr;
    }
    // Brings a new engine up to the settings the host made before it existed; without this they
    // would be read back correctly but have no effect.
    m_engine->SetVolume((int)m_core->volume);
    m_engine->SetMute(m_core->mute);
    m_engine->SetStretch(m_stretchToFit);
  }
  return m_engine.get();
}

void CWmpControl::SetState(long state) {
  // Setting the current state again fires nothing, so callers need not compare first.
  if (state == m_playState) return;
  // Stored before the event is fired, so a handler that reads the state or calls Play or Stop
  // works with the new one. The state may have changed again by the time this returns.
  m_playState = state;
  AfxFireControlEvent(m_hWnd, DISPID_WMPCOREEVENT_PLAYSTATECHANGE, {Long(state)});
}

// Leaves the engine, m_playState and m_openState alone; callers settle those. Clearing the flags
// is what makes a pending fetch result, queued failure or late engine event be ignored.
void CWmpControl::EndPlay() {
  if (m_fetching) m_fetch->CancelAll();
  m_fetching = false;
  m_playActive = false;
  m_started = false;
  m_failPending = false;
  m_firstEntry = m_lastEntry = 0;
}

void CWmpControl::PutUrl(const CString& url) {
  // Before m_url changes, so a handler of the Stopped event still reads the URL that was playing.
  Stop();
  m_url = url;
  m_openState = wmposUndefined;
  // An empty URL just stops: the state remains what Stop left and no play begins.
  if (url.IsEmpty()) return;
  if (m_core->autoStart) {
    StartPlay();
  } else {
    m_openState = wmposPlaylistOpenNoMedia;
    SetState(wmppsReady);
  }
}

void CWmpControl::StartPlay() {
  EndPlay();
  // The number identifies this play to everything that finishes later. If this is play 5 and a
  // handler below puts another URL, m_play becomes 6 and the check after SetState ends the older
  // call.
  const uint64_t play = ++m_play;
  m_openState = wmposMediaOpening;
  SetState(wmppsTransitioning);
  // A handler of the event may have stopped, or begun another play.
  if (play != m_play || m_playState != wmppsTransitioning) return;
  bool udp = false;
  // The rtspu form is mapped before classification, and udp remembers it so that the engine option
  // can be added to the entry below.
  MediaAddress a = ClassifyAddress(CString(MapRtspu(std::string((LPCSTR)m_url), &udp).c_str()));
  if (a.kind == AddressKind::kRemotePlaylist) {
    StartFetch(play, a.url);
    return;
  }
  // Parallel lists, with options[i] belonging to entries[i]; a local playlist leaves options
  // empty. A refused address adds no entry, so LoadEntries reports a reason, which is then
  // replaced by a more fitting one.
  std::vector<std::string> entries, options;
  if (a.kind == AddressKind::kStream || a.kind == AddressKind::kLocalFile) {
    entries.push_back(a.url);
    options.push_back(udp ? kRtspOverUdp : "");
  } else if (a.kind == AddressKind::kLocalPlaylist) {
    bool network = false;
    entries = ReadLocalPlaylistEntries(a.url, &network).entries;
    if (network) {
      // It names a playlist over HTTP: the whole of it is read on a worker.
      StartFetch(play, a.url);
      return;
    }
  }
  const char* why = LoadEntries(entries, options);
  if (why) FailSoon(a.kind == AddressKind::kRefused ? "The address is not one the player plays." : why);
}

void CWmpControl::StartFetch(uint64_t play, const std::string& address) {
  // Read on a worker; the entries come back through the event loop, tagged with this play.
  m_playActive = true;
  m_fetching = true;
  CPlaylistFetch::Start(m_fetch, [this](uint64_t p, const PlaylistEntries& r) { OnPlaylistFetched(p, r); }, play, address);
}

void CWmpControl::OnPlaylistFetched(uint64_t play, const PlaylistEntries& result) {
  // The result of a play that has since been stopped or replaced is stale.
  if (!m_fetching || play != m_play) return;
  // Cleared before loading, since OnEngineEvent ignores everything while it is set. Fail can be
  // called directly here because this already runs from the event loop; the fetch's own error is
  // preferred when no entry was read.
  m_fetching = false;
  if (const char* why = LoadEntries(result.entries, {}))
    Fail(result.entries.empty() && !result.error.empty() ? result.error.c_str() : why);
}

const char* CWmpControl::LoadEntries(const std::vector<std::string>& entries, const std::vector<std::string>& options) {
  if (entries.empty()) return "The playlist has no entry.";
  MpvEngine* engine = Engine();
  // Load gives the id of the first entry, and 0 means failure, also used here for a missing
  // engine. The first and last ids bound the play: with 7 and 9, an event for entry 6 belongs to
  // an earlier play, and 9 decides how this one ends.
  int64_t first = engine ? engine->Load(entries, options) : 0;
  if (!first) return "The player could not start.";
  m_playActive = true;
  m_firstEntry = first;
  m_lastEntry = engine->LastEntryId();
  return nullptr;
}

void CWmpControl::FailSoon(const std::string& why) {
  // Found inside a host's call: the failure reaches the host from the event loop once the call
  // has returned, as the engine's own do, unless a stop or another play comes first.
  m_failPending = true;
  // The filter is the context object: Qt drops the queued call if the filter is destroyed first,
  // so the lambda cannot run on a control that is gone.
  QMetaObject::invokeMethod(
      m_filter.get(), [this, play = m_play, why] {
        if (m_failPending && play == m_play) Fail(why);
      },
      Qt::QueuedConnection);
}

void CWmpControl::Play() {
  // Resuming keeps the loaded entries and position. From any other idle state, such as Ready,
  // Stopped or MediaEnded, the URL is started from the beginning; while a play is under way the
  // call does nothing.
  if (m_playState == wmppsPaused && m_engine) {
    m_engine->SetPause(false);
    SetState(wmppsPlaying);
  } else if (m_playState != wmppsPlaying && m_playState != wmppsBuffering && m_playState != wmppsTransitioning &&
             !m_url.IsEmpty()) {
    StartPlay();
  }
}

void CWmpControl::Pause() {
  if ((m_playState == wmppsPlaying || m_playState == wmppsBuffering) && m_engine) {
    m_engine->SetPause(true);
    // OnEngineEvent ignores kPlaying in this state, so a late engine event does not undo the
    // pause.
    SetState(wmppsPaused);
  }
}

void CWmpControl::Stop() {
  // Read before EndPlay clears it; afterwards there would be no telling whether the engine has
  // something to stop.
  bool active = m_playActive;
  EndPlay();
  if (m_engine && active) {
    m_engine->Stop();
    // The engine is kept for the next play, which would otherwise begin paused after a stop made
    // during a pause.
    m_engine->SetPause(false);
  }
  // Nothing was playing in these three states, so no Stopped is fired. MediaEnded is not among
  // them and does move to Stopped.
  if (m_playState != wmppsUndefined && m_playState != wmppsStopped && m_playState != wmppsReady) {
    m_openState = wmposUndefined;
    SetState(wmppsStopped);
  }
}

long CWmpControl::PlayState() const { return m_playState; }

void CWmpControl::Fail(const std::string& why) {
  // Before the events, so that a play a handler starts is not wiped afterwards.
  EndPlay();
  if (m_engine) m_engine->Stop();
  if (m_core->errors.size() < kMaxErrors) m_core->errors.push_back({(long)0xC00D1197, CString(why.c_str())});
  // The failure is the last word of the play: the state goes quietly, so that a stop that a
  // handler makes fires no Stopped after the error.
  m_playState = wmppsUndefined;
  m_openState = wmposUndefined;
  AfxFireControlEvent(m_hWnd, DISPID_WMPCOREEVENT_ERROR, {});
  AFX_EVENTPARAM media;
  media.vt = VT_DISPATCH;
  media.pdispVal = new Media(m_core);
  AfxFireControlEvent(m_hWnd, DISPID_WMPCOREEVENT_MEDIAERROR, {media});
  // Gives up the reference held from new. A handler that wants to keep the media object must have
  // called AddRef.
  media.pdispVal->Release();
}

void CWmpControl::OnEngineEvent(const EngineEvent& e) {
  // Only the entries of the current play count; whatever else arrives is stale (also all
  // that comes while the play still waits for its playlist).
  if (!m_playActive || m_fetching || e.entryId < m_firstEntry) return;
  switch (e.kind) {
    case EngineEvent::kStartFile:
      m_started = true;
      // StartPlay has already set this state for the first entry; the event is fired when a later
      // entry of a playlist begins.
      if (m_playState != wmppsTransitioning) SetState(wmppsTransitioning);
      break;
    case EngineEvent::kFileLoaded:
      if (!m_started) return;
      m_openState = wmposMediaOpen;
      SetState(wmppsBuffering);
      break;
    case EngineEvent::kCacheWait:
      if (m_started && m_playState == wmppsPlaying) SetState(wmppsBuffering);
      break;
    case EngineEvent::kPlaying:
      if (!m_started || m_playState == wmppsPaused) return;
      // The host sees Buffering before Playing even if the engine skipped that step. Its handler
      // may stop the play, hence the test of m_playActive before going on.
      if (m_playState == wmppsTransitioning) SetState(wmppsBuffering);
      if (m_playActive) SetState(wmppsPlaying);
      break;
    case EngineEvent::kEndOfFile:
      if (e.entryId < m_lastEntry) return;  // the next entry follows
      // Ended before the three events, because a handler may put the next URL. In that case the
      // state is no longer MediaEnded, and the check below leaves the new play alone.
      EndPlay();
      SetState(wmppsMediaEnded);
      AfxFireControlEvent(m_hWnd, DISPID_WMPCOREEVENT_ENDOFSTREAM, {Long(0)});
      if (m_playState == wmppsMediaEnded) SetState(wmppsStopped);
      break;
    case EngineEvent::kFailed:
      // With entries 7 to 9, a failure of 7 or 8 is recorded without an event, and the failure of
      // 9 ends the play through Fail.
      if (e.entryId < m_lastEntry) {
        if (m_core->errors.size() < kMaxErrors)
          m_core->errors.push_back({(long)0xC00D1197, CString(e.error.c_str())});
        return;  // the next entry is tried
      }
      Fail(e.error.empty() ? std::string("The media could not be played.") : e.error);
      break;
    case EngineEvent::kStopped: break;
  }
}

void CWmpControl::SetFullScreen(bool on) {
  if (on == m_fullScreen) return;
  m_fullScreen = on;
  if (m_picture) m_picture->SetFullScreen(on);
}

// Turns Qt input into control events. It returns false in every case, so the widget still handles
// the event as usual.
bool CWmpControl::EventFilter(QObject* watched, void* ev) {
  auto* event = static_cast<QEvent*>(ev);
  QvWindow* w = qvui::Lookup(m_hWnd);
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* m = static_cast<QMouseEvent*>(event);
      QPoint p = m->position().toPoint();
      // A move reports the buttons held down. The other events report the one that changed, since
      // on a release Qt's buttons() no longer contains it: 1 for left, 2 for right, 4 for any
      // other.
      long button = MouseButtonMask(m->buttons());
      if (event->type() != QEvent::MouseMove)
        button = m->button() == Qt::LeftButton ? 1 : m->button() == Qt::RightButton ? 2 : 4;
      // A bit mask of Shift 1, Ctrl 2 and Alt 4, so Ctrl+Alt gives 6. Key events below use the
      // same one.
      long shift = (m->modifiers() & Qt::ShiftModifier ? 1 : 0) | (m->modifiers() & Qt::ControlModifier ? 2 : 0) |
                   (m->modifiers() & Qt::AltModifier ? 4 : 0);
      DISPID id = event->type() == QEvent::MouseMove            ? DISPID_WMPOCXEVENT_MOUSEMOVE
                  : event->type() == QEvent::MouseButtonPress   ? DISPID_WMPOCXEVENT_MOUSEDOWN
                  : event->type() == QEvent::MouseButtonRelease ? DISPID_WMPOCXEVENT_MOUSEUP
                                                                : DISPID_WMPOCXEVENT_DOUBLECLICK;
      AfxFireControlEvent(m_hWnd, id, {Short(button), Short(shift), Long(p.x()), Long(p.y())});
      // Every release fires MouseUp and then Click, including the release that ends a double
      // click.
      if (event->type() == QEvent::MouseButtonRelease) {
        AfxFireControlEvent(m_hWnd, DISPID_WMPOCXEVENT_CLICK, {Short(button), Short(shift), Long(p.x()), Long(p.y())});
      }
      // The buttons reach the host's window too, as if the control were not there: its menu and
      // double click work over the picture, also in full screen.
      HWND parent = w ? w->parent : nullptr;
      if (parent && m_picture && m_picture->IsFullScreenWindow(watched)) {
        PostButtonToWindow(parent, m);
      } else if (parent && event->type() != QEvent::MouseMove) {
        // Stays 0 for buttons other than left and right, which are then not passed to the parent.
        // Moves over the windowed control are not passed on either.
        UINT msg = 0;
        bool dbl = event->type() == QEvent::MouseButtonDblClick;
        bool down = event->type() == QEvent::MouseButtonPress;
        if (button == 1) msg = dbl ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        if (button == 2) msg = dbl ? WM_RBUTTONDBLCLK : down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        if (msg) {
          // The point is relative to the control and goes through screen coordinates to become
          // relative to the parent: with the control at (10, 20) in its parent, (5, 5) arrives as
          // (15, 25).
          POINT pt = {p.x(), p.y()};
          ::ClientToScreen(m_hWnd, &pt);
          ::ScreenToClient(parent, &pt);
          ::SendMessage(parent, msg, button == 1 ? MK_LBUTTON : MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
        }
      }
      return false;
    }
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(event);
      // Qt names letter keys by their capitals, so the A key gives 65 with or without Shift. Keys
      // outside Escape, Enter and 0x20..0x7E give 0 and fire nothing.
      long code = k->key() == Qt::Key_Escape ? 27 : k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ? 13
                  : k->key() >= 0x20 && k->key() < 0x7F ? (long)k->key()
                                                        : 0;
      long shift = (k->modifiers() & Qt::ShiftModifier ? 1 : 0) | (k->modifiers() & Qt::ControlModifier ? 2 : 0) |
                   (k->modifiers() & Qt::AltModifier ? 4 : 0);
      if (code) {
        AfxFireControlEvent(m_hWnd, DISPID_WMPOCXEVENT_KEYDOWN, {Short(code), Short(shift)});
        AfxFireControlEvent(m_hWnd, DISPID_WMPOCXEVENT_KEYPRESS, {Short(code)});
      }
      return false;
    }
    default: return false;
  }
}

HRESULT CWmpControl::Invoke(DISPID dispid, WORD wFlags, const std::vector<AFX_EVENTPARAM>& params,
                            AFX_EVENTPARAM* pResult) {
  AFX_EVENTPARAM none;
  // Lets every case write its result without testing pResult, which may be null when a property is
  // put.
  AFX_EVENTPARAM& r = pResult ? *pResult : none;
  bool put = (wFlags & DISPATCH_PROPERTYPUT) != 0;
  // With no parameter, a put works on a default-constructed value.
  const AFX_EVENTPARAM arg = params.empty() ? AFX_EVENTPARAM() : params[0];
  // Passes the new object's single reference to the result. For a property marked missing, the
  // result is still of type VT_DISPATCH but null, and the object is released at once.
  auto object = [&](IDispatch* p) {
    r.vt = VT_DISPATCH;
    r.pdispVal = Missing(dispid) ? nullptr : p;
    if (Missing(dispid) && p) p->Release();
  };
  switch (dispid) {
    case DISPID_WMPCORE_URL:
      if (put) PutUrl(arg.strVal);
      else r.vt = VT_BSTR, r.strVal = m_url;
      return S_OK;
    case DISPID_WMPCORE_OPENSTATE: r.vt = VT_I4, r.lVal = m_openState; return S_OK;
    case DISPID_WMPCORE_PLAYSTATE: r.vt = VT_I4, r.lVal = m_playState; return S_OK;
    case DISPID_WMPOCX_FULLSCREEN:
      if (put) SetFullScreen(arg.lVal != 0);
      else r.vt = VT_BOOL, r.lVal = m_fullScreen ? 1 : 0;
      return S_OK;
    case DISPID_WMPOCX_ENABLECONTEXTMENU:
      if (put) m_contextMenu = arg.lVal != 0;
      else r.vt = VT_BOOL, r.lVal = m_contextMenu ? 1 : 0;
      return S_OK;
    case DISPID_WMPOCX_UIMODE:
      // The control has no buttons of its own in any mode; the mode is only kept.
      if (put) m_uiMode = arg.strVal;
      else r.vt = VT_BSTR, r.strVal = m_uiMode;
      return S_OK;
    case DISPID_WMPOCX_STRETCHTOFIT:
      if (put) {
        m_stretchToFit = arg.lVal != 0;
        if (m_engine) m_engine->SetStretch(m_stretchToFit);
      }
      else r.vt = VT_BOOL, r.lVal = m_stretchToFit ? 1 : 0;
      return S_OK;
    // Each read makes a new object, so two reads give different pointers, but both act on the same
    // core and see each other's changes.
    case DISPID_WMPCORE_CONTROLS: object(new Controls(m_core)); return S_OK;
    case DISPID_WMPCORE_SETTINGS: object(new Settings(m_core)); return S_OK;
    case DISPID_WMPCORE_NETWORK: object(new Network(m_core)); return S_OK;
    case DISPID_WMPCORE_ERROR: object(new ErrorQueue(m_core)); return S_OK;
    case DISPID_WMPCORE_MEDIACOLLECTION: object(new MediaCollection); return S_OK;
    case DISPID_WMPCORE_CDROMCOLLECTION: object(new CdromCollection); return S_OK;
    // Null when no URL is set, so the host must test the pointer even though the call succeeds.
    case DISPID_WMPCORE_CURRENTMEDIA: object(m_url.IsEmpty() ? nullptr : new Media(m_core)); return S_OK;
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace qvmedia
