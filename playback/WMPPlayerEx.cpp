/*
 * Holds the player's sub-objects in two layers: the dispatch pointers read from the control, and
 * the typed interfaces queried from them. AcquireInterfaces fills both and the single queries
 * renew one typed pointer from its kept dispatch pointer. Every pointer held owns one reference,
 * which ReleaseAll gives back.
 */
#include "playback/WMPPlayerEx.h"

namespace {

template <class T>
void ReleaseAndClear(T*& p) {
  // Clearing the pointer after the release makes a second call harmless, so ReleaseAll can run
  // before each acquisition and again in the destructor.
  if (p) p->Release();
  p = nullptr;
}

// Queries one interface from a sub-object; FALSE when the object is missing or refuses.
template <class T>
BOOL Query(LPDISPATCH pObject, REFIID iid, T*& pInterface) {
  if (!pObject) return FALSE;
  // The old interface goes before the new query, so a refusal leaves null and not a stale pointer.
  // A missing object returns earlier and leaves the old interface in place.
  ReleaseAndClear(pInterface);
  void* p = nullptr;
  if (FAILED(pObject->QueryInterface(iid, &p)) || !p) return FALSE;
  pInterface = static_cast<T*>(p);
  return TRUE;
}

}  // namespace

CWMPPlayerEx::~CWMPPlayerEx() { ReleaseAll(); }

void CWMPPlayerEx::ReleaseAll() {
  ReleaseAndClear(m_pCdrom);
  ReleaseAndClear(m_pCdromCollection);
  ReleaseAndClear(m_pControls);
  ReleaseAndClear(m_pMediaCollection);
  ReleaseAndClear(m_pErrorQueue);
  ReleaseAndClear(m_pNetwork);
  ReleaseAndClear(m_pSettings);
  ReleaseAndClear(m_pCurrentMediaDisp);
  ReleaseAndClear(m_pCdromCollectionDisp);
  ReleaseAndClear(m_pControlsDisp);
  ReleaseAndClear(m_pMediaCollectionDisp);
  ReleaseAndClear(m_pErrorDisp);
  ReleaseAndClear(m_pNetworkDisp);
  ReleaseAndClear(m_pSettingsDisp);
}

BOOL CWMPPlayerEx::AcquireInterfaces() {
  // A second call starts afresh instead of leaking what the first one got.
  ReleaseAll();
  m_pCdromCollectionDisp = get_cdromCollection();
  m_pControlsDisp = get_controls();
  m_pMediaCollectionDisp = get_mediaCollection();
  m_pErrorDisp = get_error();
  m_pNetworkDisp = get_network();
  m_pSettingsDisp = get_settings();

  // The order decides what a failure leaves behind: without the network object, the controls are
  // set but m_pNetwork and m_pSettings stay null.
  if (!Query(m_pErrorDisp, IID_IWMPError, m_pErrorQueue)) return FALSE;
  if (!Query(m_pMediaCollectionDisp, IID_IWMPMediaCollection, m_pMediaCollection)) return FALSE;
  if (!Query(m_pCdromCollectionDisp, IID_IWMPCdromCollection, m_pCdromCollection)) return FALSE;
  m_pCdromCollection->item(0, &m_pCdrom);  // no drive is no failure
  if (!Query(m_pControlsDisp, IID_IWMPControls3, m_pControls)) return FALSE;
  if (!Query(m_pNetworkDisp, IID_IWMPNetwork, m_pNetwork)) return FALSE;
  // The settings come last, so after this call a non-null m_pSettings means that all the required
  // interfaces were obtained.
  return Query(m_pSettingsDisp, IID_IWMPSettings2, m_pSettings);
}

BOOL CWMPPlayerEx::QueryMediaCollection() {
  return Query(m_pMediaCollectionDisp, IID_IWMPMediaCollection, m_pMediaCollection);
}

BOOL CWMPPlayerEx::QueryErrorQueue() { return Query(m_pErrorDisp, IID_IWMPError, m_pErrorQueue); }

// Needs the dispatch pointer from AcquireInterfaces. The previous m_pControls is released, so a
// copy kept elsewhere without its own reference must not be used afterwards.
BOOL CWMPPlayerEx::QueryControls() { return Query(m_pControlsDisp, IID_IWMPControls3, m_pControls); }

long CWMPPlayerEx::GetCurrentMediaWidth() {
  // The media changes with the station, so it is fetched anew on each call; the last one fetched
  // is held until the next call or ReleaseAll.
  ReleaseAndClear(m_pCurrentMediaDisp);
  m_pCurrentMediaDisp = get_currentMedia();
  // Must start as null, because Query releases whatever pointer it is handed.
  IWMPMedia* media = nullptr;
  long width = 0;
  if (Query(m_pCurrentMediaDisp, IID_IWMPMedia, media)) {
    media->get_imageSourceWidth(&width);
    media->Release();
  }
  return width;
}

long CWMPPlayerEx::GetCurrentMediaHeight() {
  ReleaseAndClear(m_pCurrentMediaDisp);
  m_pCurrentMediaDisp = get_currentMedia();
  IWMPMedia* media = nullptr;
  long height = 0;
  if (Query(m_pCurrentMediaDisp, IID_IWMPMedia, media)) {
    media->get_imageSourceHeight(&height);
    media->Release();
  }
  return height;
}
