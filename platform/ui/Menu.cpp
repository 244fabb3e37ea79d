/*
 * Keeps menus as in-memory trees of items behind opaque HMENU handles and shows them through Qt
 * only when one is tracked. The free functions check a handle against a registry of live menus,
 * then find an item by position or command and edit it in place. TrackPopupMenu lets the window
 * update the menu, offers it to the modal answer hook, and otherwise copies it into a temporary
 * QMenu and reports the command picked. CMenu is a thin object over the same functions. A menu
 * owns the sub-menus its items open, and the one CMenu that FromHandle makes for it, so destroying
 * it ends them too.
 */
#include "ui/Menu.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "core/Exceptions.h"
#include "system/Resources.h"
#include "ui/ModalHook.h"
#include "ui/WindowImpl.h"

IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace {

// One entry of a menu. An entry appended with MF_POPUP has id (UINT)-1, while one given its
// sub-menu by SetMenuItemInfoA keeps its command id. The handle in sub belongs to the entry and is
// destroyed along with the menu.
struct QvMenuItem {
  UINT flags = 0;
  UINT id = 0;
  CString text;
  HMENU sub = nullptr;
};

struct QvMenu {
  bool popup = true;
  std::vector<QvMenuItem> items;
  // Made on demand by CMenu::FromHandle and deleted by DestroyMenu; null until someone asks for
  // it.
  CMenu* wrapper = nullptr;
};

// Guards the registry only, not the items of a menu. It is not recursive, so no code may call Of
// or NewMenu while holding it.
std::mutex g_menuLock;
std::set<QvMenu*> g_menus;

// Turns a handle into its menu, or null if it is not registered. The handle is only compared as an
// address, never dereferenced, so a null handle or that of a destroyed menu can be passed in.
QvMenu* Of(HMENU h) {
  std::lock_guard<std::mutex> guard(g_menuLock);
  auto* m = reinterpret_cast<QvMenu*>(h);
  return g_menus.count(m) ? m : nullptr;
}

HMENU NewMenu(bool popup) {
  auto* m = new QvMenu;
  m->popup = popup;
  std::lock_guard<std::mutex> guard(g_menuLock);
  g_menus.insert(m);
  return reinterpret_cast<HMENU>(m);
}

// The item a position or a command names; a command is looked for in sub-menus as well.
QvMenuItem* Find(HMENU h, UINT uPosition, UINT uFlags, QvMenu** pOwner = nullptr, size_t* pIndex = nullptr) {
  // The result points into the owner's vector, so any insert or erase there invalidates it. pOwner
  // and pIndex are written only on success.
  QvMenu* m = Of(h);
  if (!m) return nullptr;
  // A position counts only the entries of h itself; sub-menus are not entered.
  if (uFlags & MF_BYPOSITION) {
    if (uPosition >= m->items.size()) return nullptr;
    if (pOwner) *pOwner = m;
    if (pIndex) *pIndex = uPosition;
    return &m->items[uPosition];
  }
  // The command search is depth first: each entry is tested before its own sub-menu, and the first
  // match wins when an id occurs twice.
  for (size_t i = 0; i < m->items.size(); ++i) {
    QvMenuItem& it = m->items[i];
    // An item that was given a sub-menu later keeps its command id.
    if (!(it.flags & MF_SEPARATOR) && it.id == uPosition && (!(it.flags & MF_POPUP) || it.id != (UINT)-1)) {
      if (pOwner) *pOwner = m;
      if (pIndex) *pIndex = i;
      return &it;
    }
    if (it.sub)
      if (QvMenuItem* inner = Find(it.sub, uPosition, uFlags, pOwner, pIndex)) return inner;
  }
  return nullptr;
}

// Builds an entry from the Win32-style arguments. The stripped bits say how to perform the call
// and are not part of the entry's state.
QvMenuItem MakeItem(UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  QvMenuItem it;
  it.flags = uFlags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE);
  if (uFlags & MF_POPUP) {
    // With MF_POPUP the id argument carries the handle of the sub-menu, not a command.
    it.sub = reinterpret_cast<HMENU>(uIDNewItem);
    it.id = (UINT)-1;
  } else {
    it.id = (UINT)uIDNewItem;
  }
  // For bitmap and owner-drawn entries lpNewItem need not point to a string, so it must not be
  // read as text.
  if (!(uFlags & MF_SEPARATOR) && lpNewItem && !(uFlags & (MF_BITMAP | MF_OWNERDRAW))) it.text = lpNewItem;
  return it;
}

// Flattens the tree for the answer hook: an entry comes first, then the contents of its sub-menu
// one level deeper.
void Collect(HMENU h, int level, std::vector<AFX_MODAL_MENU_ITEM>& out) {
  QvMenu* m = Of(h);
  if (!m) return;
  for (auto& it : m->items) {
    out.push_back({it.id, it.text, it.flags, level});
    if (it.sub) Collect(it.sub, level + 1, out);
  }
}

// An item's text is laid out to measure the menu, so one of any length (a station's name) is cut
// to the part that can show: at most this many bytes of it, and no wider than two thirds of the
// screen, ending in an ellipsis.
constexpr int kMaxItemBytes = 1024;

QString QtText(const CString& s, const QMenu* qm) {
  // "&&" stays a literal ampersand in both; a tab separates the accelerator text.
  const int tab = s.Find('\t');
  // Only the label is shortened. For "Open\tCtrl+O" the tab is at 4, so the label is "Open" and
  // the accelerator "\tCtrl+O" keeps its tab, which Qt needs to set it apart.
  const CString label = tab < 0 ? s : s.Left(tab);
  const QString accelerator = tab < 0 ? QString() : QString::fromUtf8(s.Mid(tab).GetString());
  // The byte limit comes before the measuring, so that a huge text is never laid out in full.
  QString text = QString::fromUtf8(label.Left(kMaxItemBytes).GetString());
  if (label.GetLength() > kMaxItemBytes) text += QChar(0x2026);
  const QScreen* screen = QGuiApplication::primaryScreen();
  // A screen 1920 wide allows 1280 pixels for the label; without a screen the limit is 800.
  const int width = screen ? screen->availableGeometry().width() * 2 / 3 : 800;
  return qm->fontMetrics().elidedText(text, Qt::ElideRight, width, Qt::TextShowMnemonic) + accelerator;
}

// Copies the entries of h into qm, recursing for sub-menus. The QMenu made by addMenu belongs to
// qm and goes away with it.
void Fill(QMenu* qm, HMENU h) {
  QvMenu* m = Of(h);
  if (!m) return;
  for (auto& it : m->items) {
    if (it.flags & MF_SEPARATOR) {
      qm->addSeparator();
      continue;
    }
    if (it.sub) {
      QMenu* sub = qm->addMenu(QtText(it.text, qm));
      sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
      Fill(sub, it.sub);
      continue;
    }
    QAction* a = qm->addAction(QtText(it.text, qm));
    // TrackPopupMenu reads the chosen command back from this data.
    a->setData(it.id);
    a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
    if (it.flags & MF_CHECKED) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    if (it.flags & MF_DEFAULT) {
      QFont f = a->font();
      f.setBold(true);
      a->setFont(f);
    }
  }
}

}  // namespace

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

// Destroys the menu, its sub-menus and its wrapper. Pointers from FromHandle or GetSubMenu into
// this tree are dead afterwards.
BOOL DestroyMenu(HMENU hMenu) {
  QvMenu* m = Of(hMenu);
  if (!m) return FALSE;
  {
    // The handle is unregistered first, so it is already invalid while the rest is taken down. The
    // lock ends with this block because the recursive calls below take it again.
    std::lock_guard<std::mutex> guard(g_menuLock);
    g_menus.erase(m);
  }
  for (auto& it : m->items)
    if (it.sub) DestroyMenu(it.sub);
  if (m->wrapper) {
    // Cleared before the delete so that the wrapper's destructor finds no menu and does not come
    // back here.
    m->wrapper->m_hMenu = nullptr;
    delete m->wrapper;
  }
  delete m;
  return TRUE;
}

BOOL IsMenu(HMENU hMenu) { return Of(hMenu) != nullptr; }

namespace {
// Rebuilds the tree from a flat list in which nLevel gives the depth. The index i is shared by all
// recursion levels: for levels 0 (popup), 1, 1, 0 the outer call takes row 0, the inner call takes
// rows 1 and 2 and stops at row 3, and the outer call goes on from there.
HMENU BuildFromTemplate(const AFX_MENU_ITEM* items, UINT n, UINT& i, UINT level, bool popup) {
  HMENU h = popup ? CreatePopupMenu() : CreateMenu();
  while (i < n && items[i].nLevel >= level) {
    const AFX_MENU_ITEM& it = items[i];
    // A deeper row that no popup row at this level has claimed is skipped.
    if (it.nLevel > level) {
      ++i;
      continue;
    }
    // Must advance before the recursion, which starts reading at the popup's first child.
    ++i;
    if (it.nFlags & MF_POPUP) {
      HMENU sub = BuildFromTemplate(items, n, i, level + 1, true);
      AppendMenuA(h, (it.nFlags & ~MF_POPUP) | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), it.pszText);
    } else if (!it.pszText || (it.nFlags & MF_SEPARATOR)) {
      AppendMenuA(h, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(h, it.nFlags, it.nID, it.pszText);
    }
  }
  return h;
}
}  // namespace

HMENU LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName) {
  HINSTANCE inst = hInstance ? hInstance : AfxGetResourceHandle();
  HRSRC res = FindResourceA(inst, lpMenuName, RT_MENU);
  // The program's own module is tried only when the caller named no module.
  if (!res && !hInstance) res = FindResourceA(AfxGetProgramResourceModule(), lpMenuName, RT_MENU);
  const AFX_RESOURCE_ENTRY* e = res ? AfxGetResourceEntry(res) : nullptr;
  if (!e || !e->pStructured) return nullptr;
  const auto* t = static_cast<const AFX_MENU_TEMPLATE*>(e->pStructured);
  UINT i = 0;
  // The first row's level counts as the top, so a template need not start at 0. A template without
  // rows gives an empty menu, not null.
  UINT base = t->nItems ? t->pItems[0].nLevel : 0;
  return BuildFromTemplate(t->pItems, t->nItems, i, base, false);
}

BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  QvMenu* m = Of(hMenu);
  if (!m) return FALSE;
  m->items.push_back(MakeItem(uFlags, uIDNewItem, lpNewItem));
  return TRUE;
}

BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  QvMenu* m = Of(hMenu);
  if (!m) return FALSE;
  if (uFlags & MF_BYPOSITION) {
    // A position past the end appends: 5 in a menu of 3 entries becomes 3, and (UINT)-1 also lands
    // at the end.
    size_t at = uPosition >= m->items.size() ? m->items.size() : uPosition;
    m->items.insert(m->items.begin() + (long)at, MakeItem(uFlags, uIDNewItem, lpNewItem));
    return TRUE;
  }
  QvMenu* owner = nullptr;
  size_t index = 0;
  // An unknown command appends to hMenu itself. A command found in a sub-menu puts the new entry
  // before it, in that sub-menu.
  if (!Find(hMenu, uPosition, uFlags, &owner, &index)) {
    m->items.push_back(MakeItem(uFlags, uIDNewItem, lpNewItem));
    return TRUE;
  }
  owner->items.insert(owner->items.begin() + (long)index, MakeItem(uFlags, uIDNewItem, lpNewItem));
  return TRUE;
}

// Replaces the whole entry, so its state, id and text all come from the arguments and nothing of
// the old entry is carried over.
BOOL ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
  QvMenuItem* it = Find(hMnu, uPosition, uFlags);
  if (!it) return FALSE;
  *it = MakeItem(uFlags, uIDNewItem, lpNewItem);
  return TRUE;
}

// Takes the entry out but leaves its sub-menu alive, so the caller can go on using that handle and
// must destroy it or attach it elsewhere. DeleteMenu destroys it instead.
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  QvMenu* owner = nullptr;
  size_t index = 0;
  if (!Find(hMenu, uPosition, uFlags, &owner, &index)) return FALSE;
  owner->items.erase(owner->items.begin() + (long)index);
  return TRUE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) {
  QvMenu* owner = nullptr;
  size_t index = 0;
  QvMenuItem* it = Find(hMenu, uPosition, uFlags, &owner, &index);
  if (!it) return FALSE;
  // Read before the erase, after which the entry pointer is no longer valid.
  HMENU sub = it->sub;
  owner->items.erase(owner->items.begin() + (long)index);
  if (sub) DestroyMenu(sub);
  return TRUE;
}

// uEnable carries both the new state and the lookup mode. With MF_BYPOSITION alone, an entry with
// flags 0x0B becomes 0x08, still checked but enabled, and 3 is returned as the old state. (UINT)-1
// means no such entry.
UINT EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  QvMenuItem* it = Find(hMenu, uIDEnableItem, uEnable);
  if (!it) return (UINT)-1;
  UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU hmenu, UINT uIDCheckItem, UINT uCheck) {
  QvMenuItem* it = Find(hmenu, uIDCheckItem, uCheck);
  if (!it) return (DWORD)-1;
  DWORD old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
  return old;
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  QvMenuItem* it = Find(hMenu, uId, uFlags);
  if (!it) return (UINT)-1;
  // For a sub-menu the low byte holds the flags and the bits above it the entry count: flags 0x10
  // with 3 entries give 0x0310.
  if (it->sub) return (it->flags & 0xFF) | ((UINT)GetMenuItemCount(it->sub) << 8);
  return it->flags;
}

HMENU GetSubMenu(HMENU hMenu, int nPos) {
  QvMenu* m = Of(hMenu);
  if (!m || nPos < 0 || (size_t)nPos >= m->items.size()) return nullptr;
  return m->items[(size_t)nPos].sub;
}

int GetMenuItemCount(HMENU hMenu) {
  QvMenu* m = Of(hMenu);
  return m ? (int)m->items.size() : -1;
}

UINT GetMenuItemID(HMENU hMenu, int nPos) {
  QvMenu* m = Of(hMenu);
  if (!m || nPos < 0 || (size_t)nPos >= m->items.size()) return (UINT)-1;
  const QvMenuItem& it = m->items[(size_t)nPos];
  // An entry with a sub-menu reports (UINT)-1 even if it kept a command id; a separator reports 0.
  if (it.sub) return (UINT)-1;
  return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags) {
  QvMenuItem* it = Find(hMenu, uIDItem, flags);
  if (!it) return 0;
  // Without a usable buffer the full length is returned, which CMenu::GetMenuString uses to size
  // its own.
  if (!lpString || cchMax <= 0) return it->text.GetLength();
  AfxCopyErrorMessage(it->text, lpString, (UINT)cchMax);
  return (int)std::strlen(lpString);
}

BOOL SetMenuDefaultItem(HMENU hMenu, UINT uItem, UINT fByPos) {
  QvMenu* m = Of(hMenu);
  if (!m) return FALSE;
  // The old default mark is cleared before the lookup, so a failed lookup still leaves the entries
  // of hMenu without one. Passing (UINT)-1 asks for just that.
  for (auto& it : m->items) it.flags &= ~MF_DEFAULT;
  if (uItem == (UINT)-1) return TRUE;
  QvMenuItem* it = Find(hMenu, uItem, fByPos ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it) return FALSE;
  it->flags |= MF_DEFAULT;
  return TRUE;
}

BOOL CheckMenuRadioItem(HMENU hMenu, UINT uFirst, UINT uLast, UINT uCheck, UINT uFlags) {
  QvMenu* owner = nullptr;
  size_t index = 0;
  if (!Find(hMenu, uCheck, uFlags, &owner, &index)) return FALSE;
  const bool byPosition = (uFlags & MF_BYPOSITION) != 0;
  for (size_t i = 0; i < owner->items.size(); ++i) {
    QvMenuItem& it = owner->items[i];
    UINT key = byPosition ? (UINT)i : it.id;
    // In command mode entries that open a sub-menu are left alone; in position mode they are
    // cleared like the others.
    if (key < uFirst || key > uLast || (it.flags & MF_SEPARATOR) || (!byPosition && it.sub)) continue;
    it.flags &= ~(MF_CHECKED | MFT_RADIOCHECK);
  }
  // Set after the loop, which also clears the chosen entry when it lies in the range.
  owner->items[index].flags |= MF_CHECKED | MFT_RADIOCHECK;
  return TRUE;
}

BOOL SetMenuItemInfoA(HMENU hMenu, UINT uItem, BOOL fByPosition, LPCMENUITEMINFOA lpmii) {
  if (!lpmii) return FALSE;
  QvMenuItem* it = Find(hMenu, uItem, fByPosition ? MF_BYPOSITION : MF_BYCOMMAND);
  if (!it) return FALSE;
  if (lpmii->fMask & MIIM_SUBMENU) {
    // Checked before anything changes, so a bad handle leaves the entry as it was.
    if (lpmii->hSubMenu && !Of(lpmii->hSubMenu)) return FALSE;
    // Setting the same sub-menu again must not destroy it. A null hSubMenu destroys the old one
    // and turns the entry back into a plain command.
    if (it->sub && it->sub != lpmii->hSubMenu) DestroyMenu(it->sub);
    it->sub = lpmii->hSubMenu;
    if (it->sub) it->flags |= MF_POPUP;
    else it->flags &= ~MF_POPUP;
  }
  if (lpmii->fMask & MIIM_ID) it->id = lpmii->wID;
  if (lpmii->fMask & MIIM_STATE)
    it->flags = (it->flags & ~(MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_DEFAULT)) |
                (lpmii->fState & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_DEFAULT));
  if ((lpmii->fMask & MIIM_STRING) && lpmii->dwTypeData) it->text = lpmii->dwTypeData;
  return TRUE;
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
  // The message after this check is sent, not posted, so the window can enable, check or add
  // entries before they are read below.
  if (!Of(hMenu) || !IsWindow(hWnd)) return FALSE;
  ::SendMessage(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu), MAKELPARAM(0, FALSE));
  UINT chosen = 0;
  AFX_MODAL_REQUEST req{};
  req.kind = AfxModalMenu;
  req.pWnd = CWnd::FromHandle(hWnd);
  req.nType = uFlags;
  Collect(hMenu, 0, req.items);
  INT_PTR answer = 0;
  // When the hook answers, no QMenu is created and its answer is taken as the chosen command.
  if (AfxAskModalAnswerHook(req, &answer)) {
    chosen = (UINT)answer;
  } else {
    QMenu qm(qvui::WidgetOf(hWnd));
    Fill(&qm, hMenu);
    QAction* a = qm.exec(QPoint(x, y));
    // No action means the menu was dismissed, and chosen stays 0.
    if (a) chosen = a->data().toUInt();
  }
  // The window may have been destroyed while the menu was open. A command can still be returned
  // then, but there is nothing to post it to.
  if (!IsWindow(hWnd)) return (uFlags & TPM_RETURNCMD) ? (BOOL)chosen : FALSE;
  if (uFlags & TPM_RETURNCMD) return (BOOL)chosen;
  if (chosen) ::PostMessage(hWnd, WM_COMMAND, chosen, 0);
  return TRUE;
}

// ---- CMenu ------------------------------------------------------------------------------------

CMenu::~CMenu() {
  if (QvMenu* m = Of(m_hMenu))
    if (m->wrapper != this) ::DestroyMenu(m_hMenu);
}

// Returns the same object on each call while the menu lives. The menu owns it, so callers must not
// delete it.
CMenu* CMenu::FromHandle(HMENU hMenu) {
  QvMenu* m = Of(hMenu);
  if (!m) return nullptr;
  if (!m->wrapper) {
    m->wrapper = new CMenu;
    m->wrapper->m_hMenu = hMenu;
  }
  return m->wrapper;
}

BOOL CMenu::CreateMenu() {
  // Refused while a menu is held, since overwriting the handle would lose that menu.
  if (m_hMenu) return FALSE;
  m_hMenu = ::CreateMenu();
  return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
  if (m_hMenu) return FALSE;
  m_hMenu = ::CreatePopupMenu();
  return TRUE;
}

BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCE(nIDResource)); }

BOOL CMenu::LoadMenu(LPCSTR lpszResourceName) {
  if (m_hMenu) return FALSE;
  m_hMenu = ::LoadMenuA(nullptr, lpszResourceName);
  return m_hMenu != nullptr;
}

BOOL CMenu::DestroyMenu() {
  // The handle is kept in a local because ::DestroyMenu deletes this very object when it is the
  // menu's wrapper; no member may be touched after that call.
  HMENU h = Detach();
  return h ? ::DestroyMenu(h) : FALSE;
}

// Takes over a live menu, which the destructor will then destroy unless Detach is called first.
BOOL CMenu::Attach(HMENU hMenu) {
  if (m_hMenu || !Of(hMenu)) return FALSE;
  m_hMenu = hMenu;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::InsertMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  return ::ModifyMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) { return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable); }
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return (UINT)::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck); }
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
// Gives null for an entry without a sub-menu; otherwise the result belongs to that sub-menu.
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }
// A menu that is not alive gives (UINT)-1 here, not 0, so check the handle before looping up to
// the count.
UINT CMenu::GetMenuItemCount() const { return (UINT)::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
int CMenu::GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const {
  return ::GetMenuStringA(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  // The first call only measures; the second fills a buffer with one more byte for the terminator.
  // An entry that is not found measures 0 and yields an empty string.
  int n = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
  std::string buf((size_t)n + 1, '\0');
  ::GetMenuStringA(m_hMenu, nIDItem, &buf[0], n + 1, nFlags);
  rString = CString(buf.c_str());
  return rString.GetLength();
}
BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos) { return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos); }
BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags) {
  return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}
BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}
