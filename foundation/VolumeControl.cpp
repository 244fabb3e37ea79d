/*
 * Sets volume and mute on a mixer's master or wave-out line through the Windows mixer API. Each of
 * the four setters takes the same path: read the line's record, list its controls to learn the
 * volume and mute ids, then write one value to the id chosen. Nothing is cached, so each call
 * looks the ids up again, and the mixer is addressed by device id, so no handle has to be closed.
 */
#include "foundation/VolumeControl.h"

#include <vector>

namespace {

// The mixer functions take a handle or a device id in the same parameter; the MIXER_OBJECTF_MIXER
// flag in each call marks it as an id.
HMIXEROBJ MixerById(UINT uMixerId) { return reinterpret_cast<HMIXEROBJ>(static_cast<UINT_PTR>(uMixerId)); }

}  // namespace

BOOL CVolumeControl::ListControlIds(UINT uMixerId, const MIXERLINE& line, DWORD& dwVolumeId, DWORD& dwMuteId) {
  // A line without controls is no error: the ids keep the kNoControl that the caller stored.
  if (line.cControls == 0) return TRUE;
  std::vector<MIXERCONTROL> controls(line.cControls);
  MIXERLINECONTROLS lineControls = {};
  lineControls.cbStruct = sizeof lineControls;
  lineControls.dwLineID = line.dwLineID;
  lineControls.cControls = line.cControls;
  lineControls.cbmxctrl = sizeof(MIXERCONTROL);
  lineControls.pamxctrl = controls.data();
  // The controls are listed on the mixer the line came from, so that the ids found there are
  // set there too.
  if (mixerGetLineControls(MixerById(uMixerId), &lineControls, MIXER_OBJECTF_MIXER | MIXER_GETLINECONTROLSF_ALL) !=
      MMSYSERR_NOERROR)
    return FALSE;
  // Where a line lists several controls of one type, the last one wins.
  for (const MIXERCONTROL& control : controls) {
    if (control.dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME) dwVolumeId = control.dwControlID;
    if (control.dwControlType == MIXERCONTROL_CONTROLTYPE_MUTE) dwMuteId = control.dwControlID;
  }
  return TRUE;
}

BOOL CVolumeControl::GetLineControlIds(UINT uMixerId, MIXERLINE& line, int nSource, DWORD dwDestination,
                                       DWORD& dwVolumeId, DWORD& dwMuteId) {
  // Stored before the first call that can fail, so the ids are defined even when FALSE comes back.
  dwVolumeId = kNoControl;
  dwMuteId = kNoControl;
  line = {};
  line.cbStruct = sizeof line;
  line.dwDestination = dwDestination;
  DWORD fdwInfo = MIXER_GETLINEINFOF_DESTINATION;
  // A source is named by its index within the destination, so both numbers go into the record.
  if (nSource != -1) {
    line.dwSource = (DWORD)nSource;
    fdwInfo = MIXER_GETLINEINFOF_SOURCE;
  }
  if (mixerGetLineInfo(MixerById(uMixerId), &line, MIXER_OBJECTF_MIXER | fdwInfo) != MMSYSERR_NOERROR) return FALSE;
  return ListControlIds(uMixerId, line, dwVolumeId, dwMuteId);
}

BOOL CVolumeControl::GetWaveOutControlIds(UINT uMixerId, MIXERLINE& line, DWORD& dwVolumeId, DWORD& dwMuteId) {
  dwVolumeId = kNoControl;
  dwMuteId = kNoControl;
  line = {};
  line.cbStruct = sizeof line;
  // The mixer is asked for a line of this type, so no destination or source index is needed.
  line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
  if (mixerGetLineInfo(MixerById(uMixerId), &line, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) !=
      MMSYSERR_NOERROR)
    return FALSE;
  return ListControlIds(uMixerId, line, dwVolumeId, dwMuteId);
}

BOOL CVolumeControl::SetControlValue(UINT uMixerId, DWORD dwControlId, DWORD dwValue) {
  MIXERCONTROLDETAILS_UNSIGNED value = {dwValue};
  MIXERCONTROLDETAILS details = {};
  details.cbStruct = sizeof details;
  details.dwControlID = dwControlId;
  // With one channel given, the mixer applies the value to all channels of the control alike.
  details.cChannels = 1;
  details.hwndOwner = nullptr;
  // The size of one channel's value, not of the whole array.
  details.cbDetails = sizeof value;
  details.paDetails = &value;
  return mixerSetControlDetails(MixerById(uMixerId), &details, MIXER_OBJECTF_MIXER | MIXER_SETCONTROLDETAILSF_VALUE) ==
         MMSYSERR_NOERROR;
}

// A line without the control asked for sets nothing, not the other control.
BOOL CVolumeControl::SetMasterControl(UINT uMixerId, BOOL bMute, DWORD dwValue) {
  MIXERLINE line;
  DWORD dwVolumeId, dwMuteId;
  // Destination 0 is taken as the master line.
  if (!GetLineControlIds(uMixerId, line, -1, 0, dwVolumeId, dwMuteId)) return FALSE;
  DWORD dwId = bMute ? dwMuteId : dwVolumeId;
  return dwId != kNoControl && SetControlValue(uMixerId, dwId, dwValue);
}

BOOL CVolumeControl::SetWaveControl(UINT uMixerId, BOOL bMute, DWORD dwValue) {
  MIXERLINE line;
  DWORD dwVolumeId, dwMuteId;
  if (!GetWaveOutControlIds(uMixerId, line, dwVolumeId, dwMuteId)) return FALSE;
  DWORD dwId = bMute ? dwMuteId : dwVolumeId;
  return dwId != kNoControl && SetControlValue(uMixerId, dwId, dwValue);
}

BOOL CVolumeControl::SetMasterMute(UINT uMixerId, DWORD, DWORD dwMute) { return SetMasterControl(uMixerId, TRUE, dwMute); }

BOOL CVolumeControl::SetWaveMute(UINT uMixerId, DWORD, DWORD dwMute) { return SetWaveControl(uMixerId, TRUE, dwMute); }

BOOL CVolumeControl::SetMasterVolume(UINT uMixerId, DWORD, DWORD dwVolume) {
  return SetMasterControl(uMixerId, FALSE, dwVolume);
}

BOOL CVolumeControl::SetWaveVolume(UINT uMixerId, DWORD, DWORD dwVolume) {
  return SetWaveControl(uMixerId, FALSE, dwVolume);
}
