// Volume and mute of the system mixer's master line and wave-out line.
#pragma once

#include "core/Afx.h"
#include "mixer/Mixer.h"

class CVolumeControl {
 public:
  // What a control id is when its line has no control of that type.
  static constexpr DWORD kNoControl = 0xFFFFFFFFu;

  CVolumeControl() {}
  ~CVolumeControl() {}

  // Mute states are 0 (sound) or 1 (muted), volumes 0 to 65,535. The reserved argument is 0.
  BOOL SetMasterMute(UINT uMixerId, DWORD dwReserved, DWORD dwMute);
  BOOL SetWaveMute(UINT uMixerId, DWORD dwReserved, DWORD dwMute);
  BOOL SetMasterVolume(UINT uMixerId, DWORD dwReserved, DWORD dwVolume);
  BOOL SetWaveVolume(UINT uMixerId, DWORD dwReserved, DWORD dwVolume);

  // Fills the line record of a destination (nSource -1) or of one of its sources, and the ids of
  // its volume and mute controls (kNoControl for a type it lacks). FALSE when the line or its
  // control list cannot be read.
  BOOL GetLineControlIds(UINT uMixerId, MIXERLINE& line, int nSource, DWORD dwDestination, DWORD& dwVolumeId,
                         DWORD& dwMuteId);
  // The same for the mixer's wave-out line.
  BOOL GetWaveOutControlIds(UINT uMixerId, MIXERLINE& line, DWORD& dwVolumeId, DWORD& dwMuteId);
  // Sets one unsigned value, for every channel, on one control.
  BOOL SetControlValue(UINT uMixerId, DWORD dwControlId, DWORD dwValue);

 private:
  BOOL ListControlIds(UINT uMixerId, const MIXERLINE& line, DWORD& dwVolumeId, DWORD& dwMuteId);
  BOOL SetMasterControl(UINT uMixerId, BOOL bMute, DWORD dwValue);
  BOOL SetWaveControl(UINT uMixerId, BOOL bMute, DWORD dwValue);
};
