// What the media controls share behind their windows: the filter that hands a widget's events to
// the control, and the parameters of the events they fire. Private to platform/media.
#pragma once

#include <functional>

#include <QObject>

#include "media/OleControl.h"

class QEvent;

namespace qvmedia {

// Hands each event of the object it is installed on to a function; true swallows the event.
class CallbackFilter : public QObject {
 public:
  explicit CallbackFilter(std::function<bool(QObject*, QEvent*)> fn) : m_fn(std::move(fn)) {}
  bool eventFilter(QObject* watched, QEvent* event) override { return m_fn(watched, event); }

 private:
  std::function<bool(QObject*, QEvent*)> m_fn;
};

// Event parameters of the three kinds the controls fire.
AFX_EVENTPARAM Long(long v);
AFX_EVENTPARAM Short(long v);
AFX_EVENTPARAM Text(const CString& s);

}  // namespace qvmedia
