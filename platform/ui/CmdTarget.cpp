/*
 * Routes commands to member functions by searching a class's message map and then the maps of its
 * bases. OnCmdMsg gets the entry from FindEntry and calls the handler through the signature
 * recorded in that entry. CCmdUI takes the same route to refresh a menu item: DoUpdate passes
 * itself as pExtra, and the handler calls back into it to enable, check or rename the item.
 */
#include "ui/CmdTarget.h"

#include "ui/Cursor.h"
#include "ui/Menu.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID) {
  // The search goes from the derived map to its bases, so a derived class's entry hides a base
  // entry for the same command; within one map the first match wins.
  for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e)
      if (e->nMessage == nMessage && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) return e;
    if (!pMap->pfnGetBaseMap) break;
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_COMMAND, (UINT)nCode, nID);
  if (!e) return FALSE;
  if (pHandlerInfo) return TRUE;  // only asked whether a handler exists
  switch (e->nSig) {
    case AfxSig_vv: (this->*e->pfn)(); break;
    case AfxSig_vw: (this->*reinterpret_cast<void (CCmdTarget::*)(UINT)>(e->pfn))(nID); break;
    case AfxSig_cmdui:
      (this->*reinterpret_cast<void (CCmdTarget::*)(CCmdUI*)>(e->pfn))(static_cast<CCmdUI*>(pExtra));
      break;
    case AfxSig_cmduiw:
      (this->*reinterpret_cast<void (CCmdTarget::*)(UINT, CCmdUI*)>(e->pfn))(nID, static_cast<CCmdUI*>(pExtra));
      break;
    default: return FALSE;
  }
  return TRUE;
}

void CCmdTarget::BeginWaitCursor() { AfxDoWaitCursor(1); }
void CCmdTarget::EndWaitCursor() { AfxDoWaitCursor(-1); }
void CCmdTarget::RestoreWaitCursor() { AfxDoWaitCursor(0); }

void CCmdUI::Enable(BOOL bOn) {
  m_bEnableChanged = TRUE;
  if (m_pMenu) m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
}

void CCmdUI::SetCheck(int nCheck) {
  if (m_pMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(LPCSTR lpszText) {
  if (m_pMenu) {
    // ModifyMenu replaces the item's flags, so the grayed and checked bits are read first and
    // passed back; without them new text would enable and uncheck the item.
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_CHECKED)), m_nID, lpszText);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget) {
  if (!pTarget) return FALSE;
  return pTarget->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, nullptr);
}
