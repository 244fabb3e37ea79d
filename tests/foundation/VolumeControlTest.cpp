// Volume and mute without a sound device: every operation reports the failure and finds nothing.
#include "foundation/VolumeControl.h"

#include <gtest/gtest.h>

#include <functional>

#include "helpers/NoSoundServer.h"

namespace {

TEST(VolumeControlWithoutSoundDevice, EveryOperationFailsAndFindsNoControl) {
  qvtest::NoSoundServer noServer;
  // The expectations hold only with zero mixer devices, so a machine that still reports one skips
  // the test instead of failing it.
  if (mixerGetNumDevs() != 0) GTEST_SKIP() << "this machine has a sound card";
  CVolumeControl volume;
  MIXERLINE line;
  // The two ids start at different values, so the checks after the loop cannot both pass unless a
  // lookup wrote to them.
  DWORD dwVolumeId = 3, dwMuteId = 4;
  struct Case {
    const char* pszWhat;
    // The lambdas capture by reference and run only inside the loop, which is how the two id
    // lookups reach the variables checked last.
    std::function<BOOL()> call;
  } cases[] = {
      {"master mute", [&] { return volume.SetMasterMute(0, 0, 1); }},
      {"wave mute", [&] { return volume.SetWaveMute(0, 0, 1); }},
      {"master volume at start", [&] { return volume.SetMasterVolume(0, 0, 0x7FFF); }},
      {"wave volume", [&] { return volume.SetWaveVolume(0, 0, 65535); }},
      {"master ids", [&] { return volume.GetLineControlIds(0, line, -1, 0, dwVolumeId, dwMuteId); }},
      {"wave-out ids", [&] { return volume.GetWaveOutControlIds(0, line, dwVolumeId, dwMuteId); }},
      {"one value", [&] { return volume.SetControlValue(0, 1, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    EXPECT_FALSE(c.call());
  }
  EXPECT_EQ(dwVolumeId, CVolumeControl::kNoControl);
  EXPECT_EQ(dwMuteId, CVolumeControl::kNoControl);
}

}  // namespace
