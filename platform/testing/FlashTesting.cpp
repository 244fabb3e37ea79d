#include "testing/FlashTesting.h"

#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

#include "testing/ModalAnswers.h"
#include "ui/Wnd.h"
#include "ui/WindowImpl.h"

namespace qvtest {

std::string RunOnFlashPage(CWnd* pControl, const std::string& script, int timeoutMs) {
  QWidget* control = pControl ? qvui::WidgetOf(pControl->GetSafeHwnd()) : nullptr;
  QWebEngineView* view = control ? control->findChild<QWebEngineView*>() : nullptr;
  if (!view) return std::string();
  // An answer after the wait lands where nobody reads it.
  struct Answer {
    bool given = false;
    QString text;
  };
  auto answer = std::make_shared<Answer>();
  view->page()->runJavaScript(QString::fromStdString(script), [answer](const QVariant& v) {
    answer->given = true;
    answer->text = v.toString();
  });
  PumpUntil([&] { return answer->given; }, timeoutMs);
  return answer->text.toStdString();
}

}  // namespace qvtest
