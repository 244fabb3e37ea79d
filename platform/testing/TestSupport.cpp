#include "testing/TestSupport.h"

#include "core/Exceptions.h"
#include "testing/ModalAnswers.h"
#include "ui/MessageBox.h"
#include "ui/WinApp.h"

#include <QApplication>
#include <memory>
#include <vector>

namespace qvtest {

namespace {
std::unique_ptr<QApplication> g_app;
}

void CreateApplication(int& argc, char** argv) {
  if (!g_app) {
    AfxRunApplicationHooks(FALSE);
    g_app = std::make_unique<QApplication>(argc, argv);
    AfxRunApplicationHooks(TRUE);
  }
  // Modal questions are answered by the tests; the boxes of the layer's errors too.
  ModalAnswers::Install();
  AfxSetMessageBoxHandler(AfxWindowMessageBox);
}

void DestroyApplication() {
  AfxSetMessageBoxHandler(nullptr);
  g_app.reset();
}

}  // namespace qvtest
