// CQTViewer: the host of the QuickTime control, a skinned child dialog of the player screen that
// only places the control and passes a few calls on to it. It keeps no station, flags or timers
// and, unlike the other hosts, can be dragged by its surface.
#pragma once

#include "core/Afx.h"
#include "playback/Quicktime1.h"
#include "skin/SkinableDialog.h"

class CQTViewer : public CSkinableDialog {
  DECLARE_DYNAMIC(CQTViewer)

 public:
  explicit CQTViewer(CWnd* pParent = nullptr);
  ~CQTViewer() override;

  BOOL OnInitDialog() override;

  // The control's calls (nothing in the program makes them).
  void Play();
  void Start();
  void Stop();
  void StopAndRewind();
  long GetTime();
  long GetVolume();
  void SetTime(long lTime);
  void SetVolume(long lVolume);
  // Moves the dialog and redraws it at once.
  void MoveAndRedraw(int x, int y, int cx, int cy);

  CQuicktime1 m_player;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}

  DECLARE_MESSAGE_MAP()
};
