// The mixer calls on ALSA's simple mixer interface (see Mixer.h for the model).
#include "mixer/Mixer.h"

#include <alsa/asoundlib.h>

#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

struct HMIXER__ {
  snd_mixer_t* pMixer = nullptr;
};

namespace {

constexpr const char* kDevice = "default";
constexpr DWORD kMaxValue = 65535;

std::mutex g_lock;
std::set<HMIXER> g_handles;  // those mixerOpen gave out and mixerClose has not yet taken back
// The device of the calls that name mixer 0 by id, opened at the first of them and kept for the
// process: each opening is a new connection to the sound server.
snd_mixer_t* g_pShared = nullptr;

// One line of the mixer: Master is destination 0, PCM its source 0.
struct CLine {
  snd_mixer_elem_t* pElem = nullptr;
  BOOL bSource = FALSE;
  DWORD dwLineID = 0;
  DWORD dwComponentType = 0;
  const char* pszName = "";
};

enum { kVolume = 1, kMute = 2 };

void Quiet(const char*, int, const char*, int, const char*, ...) {}

snd_mixer_t* OpenDevice() {
  // Without a device ALSA explains why on stderr; the caller's return code says it all.
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(Quiet); });
  snd_mixer_t* pMixer = nullptr;
  if (snd_mixer_open(&pMixer, 0) < 0) return nullptr;
  if (snd_mixer_attach(pMixer, kDevice) < 0 || snd_mixer_selem_register(pMixer, nullptr, nullptr) < 0 ||
      snd_mixer_load(pMixer) < 0) {
    snd_mixer_close(pMixer);
    return nullptr;
  }
  return pMixer;
}

// The kept device, with what other programs changed since the last call taken in; opened again
// when the device reports an error (the sound server went away, for one), and tried again at the
// next call when there is none.
snd_mixer_t* SharedDevice() {
  if (g_pShared && snd_mixer_handle_events(g_pShared) < 0) {
    snd_mixer_close(g_pShared);
    g_pShared = nullptr;
  }
  if (!g_pShared) g_pShared = OpenDevice();
  return g_pShared;
}

// A call on the kept device failed: the next call opens it afresh.
void DropSharedDevice(snd_mixer_t* pMixer) {
  if (!pMixer || pMixer != g_pShared) return;
  snd_mixer_close(g_pShared);
  g_pShared = nullptr;
}

snd_mixer_elem_t* FindPlaybackElem(snd_mixer_t* pMixer, const char* pszName) {
  snd_mixer_selem_id_t* pId;
  snd_mixer_selem_id_alloca(&pId);
  snd_mixer_selem_id_set_name(pId, pszName);
  snd_mixer_selem_id_set_index(pId, 0);
  snd_mixer_elem_t* pElem = snd_mixer_find_selem(pMixer, pId);
  if (pElem && !snd_mixer_selem_has_playback_volume(pElem) && !snd_mixer_selem_has_playback_switch(pElem))
    return nullptr;
  return pElem;
}

// The device a call works on: the handle's own, or the kept one when it was named by id.
class CDeviceUse {
 public:
  MMRESULT Begin(HMIXEROBJ hmxobj, DWORD fdw) {
    switch (fdw & MIXER_OBJECTF_TYPEMASK) {
      case MIXER_OBJECTF_HMIXER: {
        auto it = g_handles.find(reinterpret_cast<HMIXER>(hmxobj));
        if (it == g_handles.end()) return MMSYSERR_INVALHANDLE;
        m_pMixer = (*it)->pMixer;
        // Take in what other programs changed since the handle was opened.
        snd_mixer_handle_events(m_pMixer);
        break;
      }
      case MIXER_OBJECTF_MIXER:
      case MIXER_OBJECTF_WAVEOUT:
        if (reinterpret_cast<UINT_PTR>(hmxobj) != 0) return MMSYSERR_BADDEVICEID;
        m_pMixer = SharedDevice();
        if (!m_pMixer) return MMSYSERR_BADDEVICEID;
        break;
      default:
        return MMSYSERR_INVALFLAG;
    }
    CLine master{FindPlaybackElem(m_pMixer, "Master"), FALSE, 0xFFFF0000u, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                 "Master"};
    CLine wave{FindPlaybackElem(m_pMixer, "PCM"), TRUE, 0x00000000u, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "PCM"};
    if (master.pElem) m_lines.push_back(master);
    if (wave.pElem) m_lines.push_back(wave);
    return MMSYSERR_NOERROR;
  }
  // The device failed the call: a kept one is opened afresh by the next.
  void Failed() { DropSharedDevice(m_pMixer); }

  const CLine* Master() const { return LineOfType(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS); }
  const CLine* LineOfType(DWORD dwType) const {
    for (const CLine& line : m_lines)
      if (line.dwComponentType == dwType) return &line;
    return nullptr;
  }
  const CLine* LineById(DWORD dwLineID) const {
    for (const CLine& line : m_lines)
      if (line.dwLineID == dwLineID) return &line;
    return nullptr;
  }
  // Control ids: two per line, volume then mute, numbered from 1 by the line's place.
  DWORD ControlId(const CLine& line, int nKind) const { return (DWORD)(&line - m_lines.data()) * 2 + nKind; }
  const CLine* LineOfControl(DWORD dwControlID, int* pnKind) const {
    if (dwControlID == 0 || (dwControlID - 1) / 2 >= m_lines.size()) return nullptr;
    *pnKind = (dwControlID - 1) % 2 + 1;
    return &m_lines[(dwControlID - 1) / 2];
  }

 private:
  snd_mixer_t* m_pMixer = nullptr;
  std::vector<CLine> m_lines;
};

BOOL HasControl(const CLine& line, int nKind) {
  return nKind == kVolume ? snd_mixer_selem_has_playback_volume(line.pElem) != 0
                          : snd_mixer_selem_has_playback_switch(line.pElem) != 0;
}

std::vector<snd_mixer_selem_channel_id_t> Channels(const CLine& line) {
  std::vector<snd_mixer_selem_channel_id_t> channels;
  for (int ch = 0; ch <= SND_MIXER_SCHN_LAST; ++ch)
    if (snd_mixer_selem_has_playback_channel(line.pElem, (snd_mixer_selem_channel_id_t)ch))
      channels.push_back((snd_mixer_selem_channel_id_t)ch);
  if (channels.empty()) channels.push_back(SND_MIXER_SCHN_MONO);
  return channels;
}

DWORD ControlCount(const CLine& line) { return (DWORD)HasControl(line, kVolume) + (DWORD)HasControl(line, kMute); }

void CopyName(CHAR* pDest, size_t nSize, const char* pszName) {
  std::memset(pDest, 0, nSize);
  std::strncpy(pDest, pszName, nSize - 1);
}

void FillLine(const CDeviceUse& use, const CLine& line, MIXERLINEA* pmxl) {
  DWORD cbStruct = pmxl->cbStruct;
  DWORD_PTR dwUser = pmxl->dwUser;
  std::memset(pmxl, 0, sizeof *pmxl);
  pmxl->cbStruct = cbStruct;
  pmxl->dwUser = dwUser;
  pmxl->dwDestination = 0;
  pmxl->dwSource = line.bSource ? 0 : 0xFFFFFFFFu;
  pmxl->dwLineID = line.dwLineID;
  pmxl->fdwLine = MIXERLINE_LINEF_ACTIVE | (line.bSource ? MIXERLINE_LINEF_SOURCE : 0);
  pmxl->dwComponentType = line.dwComponentType;
  pmxl->cChannels = (DWORD)Channels(line).size();
  pmxl->cConnections = line.bSource ? 0 : (DWORD)(use.LineOfType(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT) != nullptr);
  pmxl->cControls = ControlCount(line);
  CopyName(pmxl->szShortName, sizeof pmxl->szShortName, line.pszName);
  CopyName(pmxl->szName, sizeof pmxl->szName, line.pszName);
  pmxl->Target.dwType = MIXERLINE_TARGETTYPE_WAVEOUT;
  pmxl->Target.dwDeviceID = 0;
  CopyName(pmxl->Target.szPname, sizeof pmxl->Target.szPname, kDevice);
}

void FillControl(const CDeviceUse& use, const CLine& line, int nKind, MIXERCONTROLA* pmxctrl) {
  std::memset(pmxctrl, 0, sizeof *pmxctrl);
  pmxctrl->cbStruct = sizeof *pmxctrl;
  pmxctrl->dwControlID = use.ControlId(line, nKind);
  BOOL bVolume = nKind == kVolume;
  pmxctrl->dwControlType = bVolume ? MIXERCONTROL_CONTROLTYPE_VOLUME : MIXERCONTROL_CONTROLTYPE_MUTE;
  const char* pszName = bVolume ? "Volume" : "Mute";
  CopyName(pmxctrl->szShortName, sizeof pmxctrl->szShortName, pszName);
  CopyName(pmxctrl->szName, sizeof pmxctrl->szName, pszName);
  pmxctrl->Bounds.dwMinimum = 0;
  pmxctrl->Bounds.dwMaximum = bVolume ? kMaxValue : 1;
  if (bVolume) {
    long lMin = 0, lMax = 0;
    snd_mixer_selem_get_playback_volume_range(line.pElem, &lMin, &lMax);
    pmxctrl->Metrics.cSteps = (DWORD)(lMax - lMin);
  }
}

// 0..65535 onto the element's range and back, rounded to the nearest step.
long ToRaw(DWORD dwValue, long lMin, long lMax) {
  return lMin + (long)(((long long)dwValue * (lMax - lMin) + kMaxValue / 2) / kMaxValue);
}
DWORD FromRaw(long lRaw, long lMin, long lMax) {
  if (lMax <= lMin) return 0;
  if (lRaw <= lMin) return 0;
  if (lRaw >= lMax) return kMaxValue;
  return (DWORD)(((long long)(lRaw - lMin) * kMaxValue + (lMax - lMin) / 2) / (lMax - lMin));
}

// Checks a details record against its control; gives the control's line and kind.
MMRESULT CheckDetails(const CDeviceUse& use, LPMIXERCONTROLDETAILS pmxcd, const CLine** ppLine, int* pnKind,
                      size_t* pnChannels) {
  if (!pmxcd || pmxcd->cbStruct < sizeof *pmxcd) return MMSYSERR_INVALPARAM;
  const CLine* pLine = use.LineOfControl(pmxcd->dwControlID, pnKind);
  if (!pLine || !HasControl(*pLine, *pnKind)) return MIXERR_INVALCONTROL;
  size_t nChannels = Channels(*pLine).size();
  if ((pmxcd->cChannels != 1 && pmxcd->cChannels != nChannels) || pmxcd->cMultipleItems != 0)
    return MMSYSERR_INVALPARAM;
  if (pmxcd->cbDetails < sizeof(DWORD) || !pmxcd->paDetails) return MMSYSERR_INVALPARAM;
  *ppLine = pLine;
  *pnChannels = pmxcd->cChannels;
  return MMSYSERR_NOERROR;
}

DWORD& DetailAt(LPMIXERCONTROLDETAILS pmxcd, size_t i) {
  return *reinterpret_cast<DWORD*>(static_cast<BYTE*>(pmxcd->paDetails) + i * pmxcd->cbDetails);
}

// The control a details record names, with what reading or setting its values needs.
// Holds the lock and the device for the call.
struct CDetailsTarget {
  std::lock_guard<std::mutex> guard{g_lock};
  CDeviceUse use;
  const CLine* pLine = nullptr;
  int nKind = 0;
  size_t nChannels = 0;
  std::vector<snd_mixer_selem_channel_id_t> channels;
  long lMin = 0, lMax = 0;
};

MMRESULT BeginDetails(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails, CDetailsTarget& target) {
  CDeviceUse& use = target.use;
  if ((fdwDetails & MIXER_GETCONTROLDETAILSF_QUERYMASK) != MIXER_GETCONTROLDETAILSF_VALUE) return MMSYSERR_INVALFLAG;
  if (MMRESULT mmr = use.Begin(hmxobj, fdwDetails)) return mmr;
  if (MMRESULT mmr = CheckDetails(use, pmxcd, &target.pLine, &target.nKind, &target.nChannels)) return mmr;
  target.channels = Channels(*target.pLine);
  if (target.nKind == kVolume) snd_mixer_selem_get_playback_volume_range(target.pLine->pElem, &target.lMin, &target.lMax);
  return MMSYSERR_NOERROR;
}

}  // namespace

namespace {

// The opening ahead ends before the lock goes.
struct COpenAhead {
  std::thread thread;
  ~COpenAhead() {
    if (thread.joinable()) thread.join();
  }
} g_openAhead;

}  // namespace

void AfxOpenMixerAhead() {
  static std::once_flag once;
  // A call that comes first opens the device itself, and the thread finds it open.
  std::call_once(once, [] {
    g_openAhead.thread = std::thread([] {
      std::lock_guard<std::mutex> guard(g_lock);
      SharedDevice();
    });
  });
}

UINT mixerGetNumDevs() {
  std::lock_guard<std::mutex> guard(g_lock);
  return SharedDevice() ? 1 : 0;
}

MMRESULT mixerOpen(LPHMIXER phmx, UINT uMxId, DWORD_PTR dwCallback, DWORD_PTR, DWORD fdwOpen) {
  if (!phmx) return MMSYSERR_INVALPARAM;
  *phmx = nullptr;
  // Change notifications are not offered: nothing would ever send them.
  if ((fdwOpen & ~MIXER_OBJECTF_TYPEMASK) != CALLBACK_NULL || dwCallback != 0) return MMSYSERR_INVALFLAG;
  DWORD dwType = fdwOpen & MIXER_OBJECTF_TYPEMASK;
  if (dwType != MIXER_OBJECTF_MIXER && dwType != MIXER_OBJECTF_WAVEOUT) return MMSYSERR_INVALFLAG;
  if (uMxId != 0) return MMSYSERR_BADDEVICEID;
  std::lock_guard<std::mutex> guard(g_lock);
  snd_mixer_t* pMixer = OpenDevice();
  if (!pMixer) return MMSYSERR_BADDEVICEID;
  HMIXER hmx = new HMIXER__{pMixer};
  g_handles.insert(hmx);
  *phmx = hmx;
  return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER hmx) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (!g_handles.erase(hmx)) return MMSYSERR_INVALHANDLE;
  snd_mixer_close(hmx->pMixer);
  delete hmx;
  return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineInfoA(HMIXEROBJ hmxobj, LPMIXERLINEA pmxl, DWORD fdwInfo) {
  if (!pmxl || pmxl->cbStruct < sizeof *pmxl) return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> guard(g_lock);
  CDeviceUse use;
  if (MMRESULT mmr = use.Begin(hmxobj, fdwInfo)) return mmr;
  const CLine* pLine = nullptr;
  switch (fdwInfo & MIXER_GETLINEINFOF_QUERYMASK) {
    case MIXER_GETLINEINFOF_DESTINATION:
      if (pmxl->dwDestination == 0) pLine = use.Master();
      break;
    case MIXER_GETLINEINFOF_SOURCE:
      if (pmxl->dwDestination == 0 && pmxl->dwSource == 0 && use.Master())
        pLine = use.LineOfType(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT);
      break;
    case MIXER_GETLINEINFOF_LINEID:
      pLine = use.LineById(pmxl->dwLineID);
      break;
    case MIXER_GETLINEINFOF_COMPONENTTYPE:
      pLine = use.LineOfType(pmxl->dwComponentType);
      break;
    default:
      return MMSYSERR_INVALFLAG;
  }
  if (!pLine) return MIXERR_INVALLINE;
  FillLine(use, *pLine, pmxl);
  return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsA(HMIXEROBJ hmxobj, LPMIXERLINECONTROLSA pmxlc, DWORD fdwControls) {
  if (!pmxlc || pmxlc->cbStruct < sizeof *pmxlc) return MMSYSERR_INVALPARAM;
  if (pmxlc->cbmxctrl < sizeof(MIXERCONTROLA) || !pmxlc->pamxctrl || pmxlc->cControls == 0)
    return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> guard(g_lock);
  CDeviceUse use;
  if (MMRESULT mmr = use.Begin(hmxobj, fdwControls)) return mmr;
  switch (fdwControls & MIXER_GETLINECONTROLSF_QUERYMASK) {
    case MIXER_GETLINECONTROLSF_ALL: {
      const CLine* pLine = use.LineById(pmxlc->dwLineID);
      if (!pLine) return MIXERR_INVALLINE;
      // The array must hold exactly the line's controls, as the line info gave their number.
      if (pmxlc->cControls != ControlCount(*pLine)) return MMSYSERR_INVALPARAM;
      BYTE* pOut = reinterpret_cast<BYTE*>(pmxlc->pamxctrl);
      for (int nKind : {kVolume, kMute}) {
        if (!HasControl(*pLine, nKind)) continue;
        FillControl(use, *pLine, nKind, reinterpret_cast<MIXERCONTROLA*>(pOut));
        pOut += pmxlc->cbmxctrl;
      }
      return MMSYSERR_NOERROR;
    }
    case MIXER_GETLINECONTROLSF_ONEBYID: {
      int nKind = 0;
      const CLine* pLine = use.LineOfControl(pmxlc->dwControlID, &nKind);
      if (!pLine || !HasControl(*pLine, nKind)) return MIXERR_INVALCONTROL;
      pmxlc->dwLineID = pLine->dwLineID;
      FillControl(use, *pLine, nKind, pmxlc->pamxctrl);
      return MMSYSERR_NOERROR;
    }
    case MIXER_GETLINECONTROLSF_ONEBYTYPE: {
      const CLine* pLine = use.LineById(pmxlc->dwLineID);
      if (!pLine) return MIXERR_INVALLINE;
      int nKind = pmxlc->dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME ? kVolume
                  : pmxlc->dwControlType == MIXERCONTROL_CONTROLTYPE_MUTE ? kMute
                                                                           : 0;
      if (!nKind || !HasControl(*pLine, nKind)) return MIXERR_INVALCONTROL;
      FillControl(use, *pLine, nKind, pmxlc->pamxctrl);
      return MMSYSERR_NOERROR;
    }
    default:
      return MMSYSERR_INVALFLAG;
  }
}

MMRESULT mixerGetControlDetailsA(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails) {
  CDetailsTarget t;
  if (MMRESULT mmr = BeginDetails(hmxobj, pmxcd, fdwDetails, t)) return mmr;
  for (size_t i = 0; i < t.nChannels; ++i) {
    if (t.nKind == kVolume) {
      long lRaw = 0;
      if (snd_mixer_selem_get_playback_volume(t.pLine->pElem, t.channels[i], &lRaw) < 0) {
        t.use.Failed();
        return MMSYSERR_ERROR;
      }
      DetailAt(pmxcd, i) = FromRaw(lRaw, t.lMin, t.lMax);
    } else {
      int nSwitch = 1;
      if (snd_mixer_selem_get_playback_switch(t.pLine->pElem, t.channels[i], &nSwitch) < 0) {
        t.use.Failed();
        return MMSYSERR_ERROR;
      }
      DetailAt(pmxcd, i) = nSwitch ? 0 : 1;
    }
  }
  return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetails(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails) {
  CDetailsTarget t;
  if (MMRESULT mmr = BeginDetails(hmxobj, pmxcd, fdwDetails, t)) return mmr;
  // A value out of range changes no channel.
  if (t.nKind == kVolume)
    for (size_t i = 0; i < t.nChannels; ++i)
      if (DetailAt(pmxcd, i) > kMaxValue) return MIXERR_INVALVALUE;
  snd_mixer_elem_t* pElem = t.pLine->pElem;
  // One value given goes to every channel.
  int nErr = 0;
  for (size_t i = 0; i < t.channels.size() && nErr >= 0; ++i) {
    DWORD dwValue = DetailAt(pmxcd, t.nChannels == 1 ? 0 : i);
    nErr = t.nKind == kVolume ? snd_mixer_selem_set_playback_volume(pElem, t.channels[i], ToRaw(dwValue, t.lMin, t.lMax))
                              : snd_mixer_selem_set_playback_switch(pElem, t.channels[i], dwValue ? 0 : 1);
  }
  if (nErr >= 0) return MMSYSERR_NOERROR;
  t.use.Failed();
  return MMSYSERR_ERROR;
}
