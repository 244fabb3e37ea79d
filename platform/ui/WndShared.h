// What the pieces of CWnd's implementation share: the table of window records, focus and
// capture, the current messages and the dispatcher of posted messages. Private to those sources.
#pragma once

#include <QEvent>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "ui/WindowImpl.h"

class QObject;

namespace qvwnd {

extern std::mutex g_tableLock;
extern std::unordered_map<uintptr_t, QvWindow*> g_windows;
extern std::vector<std::unique_ptr<QvWindow>> g_records;
extern uintptr_t g_nextHandle;
extern HWND g_focus;
extern HWND g_capture;

// The messages being dispatched on this thread, innermost last (for Default and GetCurrentMessage).
extern thread_local std::vector<MSG> t_messages;

QvWindow* NewRecord();
void Unregister(QvWindow* w);
std::vector<QvWindow*> AllWindows();
bool IsTopLevel(const QvWindow* w);
QPoint ClientOriginOnScreen(const QvWindow* w);
void SetTopMost(QvWindow* w, bool on);

// A posted message, carried by Qt's event queue of the user-interface thread.
inline const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::User + 0x3D1);
struct PostedMessage : QEvent {
  MSG msg;
  explicit PostedMessage(const MSG& m) : QEvent(kPostedMessage), msg(m) {}
};

// The object on the user-interface thread that receives posted messages.
QObject* TheDispatcher();

}  // namespace qvwnd

namespace qvui {
// Reports a changed size or position as WM_SIZE and WM_MOVE, once per change.
void ReportGeometry(QvWindow* w);
}  // namespace qvui
