/*
 * Finds the web view among the children of the control's widget and acts on its page or its
 * renderer process. Both functions treat a missing control, widget or view as a plain failure.
 */
#include "testing/FlashTesting.h"

#include <signal.h>

#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

#include "testing/ModalAnswers.h"
#include "ui/Wnd.h"
#include "ui/WindowImpl.h"

namespace qvtest {

namespace {

QWebEngineView* FlashPageView(CWnd* pControl) {
  QWidget* control = pControl ? qvui::WidgetOf(pControl->GetSafeHwnd()) : nullptr;
  return control ? control->findChild<QWebEngineView*>() : nullptr;
}

}  // namespace

std::string RunOnFlashPage(CWnd* pControl, const std::string& script, int timeoutMs) {
  QWebEngineView* view = FlashPageView(pControl);
  if (!view) return std::string();
  // An answer after the wait lands where nobody reads it.
  struct Answer {
    bool given = false;
    QString text;
  };
  // Shared with the callback, which may run after this function has timed out and returned.
  auto answer = std::make_shared<Answer>();
  view->page()->runJavaScript(QString::fromStdString(script), [answer](const QVariant& v) {
    answer->given = true;
    answer->text = v.toString();
  });
  // The answer comes through the event loop, so blocking here without pumping would never see it.
  PumpUntil([&] { return answer->given; }, timeoutMs);
  return answer->text.toStdString();
}

bool EndFlashPageProcess(CWnd* pControl) {
  QWebEngineView* view = FlashPageView(pControl);
  qint64 pid = view ? view->page()->renderProcessPid() : 0;
  // The test for a positive pid matters: kill with 0 would signal this process's whole group.
  return pid > 0 && kill((pid_t)pid, SIGKILL) == 0;
}

}  // namespace qvtest
