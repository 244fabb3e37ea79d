// CWMPPlayerEx: the Windows Media Player control with its sub-objects, fetched once as typed
// interfaces. It answers to the wrapper's runtime class.
#pragma once

#include "playback/WMPPlayer4Wrapper.h"

class CWMPPlayerEx : public CWMPPlayer4Wrapper {
 public:
  CWMPPlayerEx() = default;
  // Releases every sub-object and interface it holds.
  ~CWMPPlayerEx() override;

  // Reads the six sub-objects and queries their interfaces; FALSE at the first that is missing
  // (what was obtained before stays, for the destructor). A machine without a CD-ROM drive passes.
  BOOL AcquireInterfaces();
  // Single queries of one interface from its object each.
  BOOL QueryMediaCollection();
  BOOL QueryErrorQueue();
  BOOL QueryControls();
  // The picture size of the current media (fetched and kept); 0 without one.
  long GetCurrentMediaWidth();
  long GetCurrentMediaHeight();

  LPDISPATCH m_pCdromCollectionDisp = nullptr;
  LPDISPATCH m_pControlsDisp = nullptr;
  LPDISPATCH m_pMediaCollectionDisp = nullptr;
  LPDISPATCH m_pErrorDisp = nullptr;
  LPDISPATCH m_pNetworkDisp = nullptr;
  LPDISPATCH m_pSettingsDisp = nullptr;
  IWMPCdromCollection* m_pCdromCollection = nullptr;
  IWMPControls3* m_pControls = nullptr;
  IWMPMediaCollection* m_pMediaCollection = nullptr;
  IWMPError* m_pErrorQueue = nullptr;
  IWMPNetwork* m_pNetwork = nullptr;
  IWMPSettings2* m_pSettings = nullptr;
  LPDISPATCH m_pCurrentMediaDisp = nullptr;
  IWMPCdrom* m_pCdrom = nullptr;

 private:
  void ReleaseAll();
};
