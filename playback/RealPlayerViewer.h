// CRMViewer: the RealPlayer host. For now the least the player screen calls: a hidden child
// window from its template with the host's playing and has-played flags; nothing plays in it.
#pragma once

#include "core/Afx.h"
#include "playback/PlayTypes.h"
#include "ui/Dialog.h"

class CRMViewer : public CDialog {
 public:
  CRMViewer() = default;
  ~CRMViewer() override = default;
  virtual void StopPlaying() { m_bPlaying = FALSE; }
  virtual void Play() {}
  virtual void PlayStation(const STATIONPLAYREC& record) {}
  virtual void SetMute(BOOL bMute) { m_bMute = bMute; }
  virtual void SetVolume(int nVolume) { m_nVolume = nVolume; }
  virtual int GetVolume() const { return m_nVolume; }
  virtual void SetFullScreen(BOOL bOn) {}
  virtual void ResizePlayer(BOOL bCompact) {}

  BOOL m_bPlaying = FALSE;
  BOOL m_bHasPlayed = FALSE;
  BOOL m_bMute = FALSE;
  int m_nVolume = 50;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
};
