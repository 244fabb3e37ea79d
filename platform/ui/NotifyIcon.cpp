/*
 * Keeps the program's tray icons in one list, keyed by owner window and id, and shows each through
 * a QSystemTrayIcon unless a host hook is set. Shell_NotifyIconA checks the call, finds the entry,
 * merges the flagged fields into it and has Apply hand icon and tip to Qt. Clicks travel the other
 * way: Qt's activated signal leads to AfxNotifyIconMouse, which looks the entry up again and posts
 * the owner's callback message.
 */
#include "ui/NotifyIcon.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cstring>
#include <memory>
#include <vector>

#include "ui/PlainText.h"
#include "ui/WindowImpl.h"

namespace {

struct TrayIcon {
  NOTIFYICONDATAA data{};
  std::unique_ptr<QSystemTrayIcon> shown;  // none while a stand-in host is set
};

// Entries are held by pointer, so a TrayIcon stays at its address when the vector grows.
std::vector<std::unique_ptr<TrayIcon>>& Icons() {
  static std::vector<std::unique_ptr<TrayIcon>> icons;
  return icons;
}

AFX_TRAY_HOST_HOOK g_hook = nullptr;

TrayIcon* Find(HWND hWnd, UINT uID) {
  for (auto& i : Icons())
    if (i->data.hWnd == hWnd && i->data.uID == uID) return i.get();
  return nullptr;
}

QString TipOf(const NOTIFYICONDATAA& d) {
  return QString::fromUtf8(d.szTip, (int)strnlen(d.szTip, sizeof(d.szTip)));
}

// The program's mark, drawn here, for an icon whose image the layer cannot show.
QIcon DrawnIcon() {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x1f, 0x5f, 0xbf));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(1, 1, 30, 30, 7, 7);
  p.setBrush(Qt::white);
  QPolygon play;
  play << QPoint(12, 8) << QPoint(25, 16) << QPoint(12, 24);
  p.drawPolygon(play);
  return QIcon(pm);
}

QIcon IconOf(HICON hIcon) {
  QPixmap pm = qvui::PixmapOfIcon(hIcon);
  return pm.isNull() ? DrawnIcon() : QIcon(pm);
}

// Works from the merged data, not the latest call, so a change of the tip alone keeps the icon.
// Entries taken under a hook have nothing to update.
void Apply(TrayIcon* t) {
  if (!t->shown) return;
  t->shown->setIcon(IconOf((t->data.uFlags & NIF_ICON) ? t->data.hIcon : nullptr));
  qvui::SetToolTip(t->shown.get(), (t->data.uFlags & NIF_TIP) ? TipOf(t->data) : QString());
}

// Only flagged fields are copied, and flags add up: an icon added with NIF_MESSAGE (1) and
// modified with NIF_TIP (4) holds 5, its callback message untouched.
void Merge(NOTIFYICONDATAA& into, const NOTIFYICONDATAA& from) {
  if (from.uFlags & NIF_MESSAGE) into.uCallbackMessage = from.uCallbackMessage;
  if (from.uFlags & NIF_ICON) into.hIcon = from.hIcon;
  if (from.uFlags & NIF_TIP) {
    std::memcpy(into.szTip, from.szTip, sizeof(into.szTip));
    // A tip that fills all 64 bytes loses its last one to the terminator.
    into.szTip[sizeof(into.szTip) - 1] = '\0';
  }
  into.uFlags |= from.uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
}

}  // namespace

BOOL Shell_NotifyIconA(DWORD dwMessage, PNOTIFYICONDATAA lpData) {
  if (!lpData || (lpData->cbSize != NOTIFYICONDATAA_V1_SIZE && lpData->cbSize != sizeof(NOTIFYICONDATAA)))
    return FALSE;
  if (!QApplication::instance() || !qvui::IsUiThread()) return FALSE;
  TrayIcon* t = Find(lpData->hWnd, lpData->uID);
  switch (dwMessage) {
    case NIM_ADD: {
      if (t || !IsWindow(lpData->hWnd)) return FALSE;
      // The host is asked before the entry is made, so a refusal leaves the list as it was.
      if (g_hook) {
        if (!g_hook(dwMessage, lpData)) return FALSE;
      } else if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return FALSE;
      }
      auto added = std::make_unique<TrayIcon>();
      added->data.cbSize = lpData->cbSize;
      added->data.hWnd = lpData->hWnd;
      added->data.uID = lpData->uID;
      Merge(added->data, *lpData);
      if (!g_hook) {
        added->shown = std::make_unique<QSystemTrayIcon>();
        // Copied by value: the handler runs later, when lpData may be gone.
        HWND hWnd = lpData->hWnd;
        UINT uID = lpData->uID;
        QObject::connect(added->shown.get(), &QSystemTrayIcon::activated, added->shown.get(),
                         [hWnd, uID](QSystemTrayIcon::ActivationReason why) {
                           switch (why) {
                             // Qt reports a whole click as one activation, so press and release
                             // are posted as a pair.
                             case QSystemTrayIcon::Trigger:
                               AfxNotifyIconMouse(hWnd, uID, WM_LBUTTONDOWN);
                               AfxNotifyIconMouse(hWnd, uID, WM_LBUTTONUP);
                               break;
                             case QSystemTrayIcon::Context:
                               AfxNotifyIconMouse(hWnd, uID, WM_RBUTTONDOWN);
                               AfxNotifyIconMouse(hWnd, uID, WM_RBUTTONUP);
                               break;
                             case QSystemTrayIcon::DoubleClick:
                               AfxNotifyIconMouse(hWnd, uID, WM_LBUTTONDBLCLK);
                               break;
                             case QSystemTrayIcon::MiddleClick:
                               AfxNotifyIconMouse(hWnd, uID, WM_MBUTTONDOWN);
                               break;
                             default: break;
                           }
                         });
        // Icon and tip are set before show, so the icon appears complete.
        Apply(added.get());
        added->shown->show();
      }
      Icons().push_back(std::move(added));
      return TRUE;
    }
    case NIM_MODIFY:
      if (!t) return FALSE;
      if (g_hook && !g_hook(dwMessage, lpData)) return FALSE;
      Merge(t->data, *lpData);
      Apply(t);
      return TRUE;
    case NIM_DELETE: {
      if (!t) return FALSE;
      if (g_hook) g_hook(dwMessage, lpData);
      auto& icons = Icons();
      for (auto it = icons.begin(); it != icons.end(); ++it) {
        if (it->get() == t) {
          if ((*it)->shown) (*it)->shown->hide();
          icons.erase(it);
          // The erase destroyed the entry and invalidated the iterator, so the loop must end here
          // and t must not be used again.
          break;
        }
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

BOOL AfxNotifyIconMouse(HWND hWnd, UINT uID, UINT nMouseMessage) {
  TrayIcon* t = Find(hWnd, uID);
  if (!t) return FALSE;
  // The icon exists but asked for no messages: still TRUE, with nothing posted.
  if (!(t->data.uFlags & NIF_MESSAGE) || !t->data.uCallbackMessage) return TRUE;
  return ::PostMessage(hWnd, t->data.uCallbackMessage, uID, nMouseMessage);
}

BOOL AfxGetNotifyIcon(HWND hWnd, UINT uID, NOTIFYICONDATAA* pData) {
  TrayIcon* t = Find(hWnd, uID);
  if (!t) return FALSE;
  if (pData) *pData = t->data;
  return TRUE;
}

int AfxGetNotifyIconCount() { return (int)Icons().size(); }

// Null goes back to the desktop's tray. Entries accepted under a hook stay listed but unshown, as
// only NIM_ADD makes the Qt icon.
void AfxSetTrayHostHook(AFX_TRAY_HOST_HOOK hook) { g_hook = hook; }
