#include "testing/TestSupport.h"

#include <QApplication>
#include <memory>
#include <vector>

namespace qvtest {

namespace {
std::unique_ptr<QApplication> g_app;
}

void CreateApplication(int& argc, char** argv) {
  if (!g_app) g_app = std::make_unique<QApplication>(argc, argv);
}

void DestroyApplication() { g_app.reset(); }

}  // namespace qvtest
