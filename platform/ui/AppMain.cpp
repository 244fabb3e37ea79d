// The program's entry point: hands over to the application object. Only the program links it.
#include "ui/Signals.h"
#include "ui/WinApp.h"

int main(int argc, char** argv) {
  AfxEnableExitSignals();
  return AfxExitCodeAfterSignal(AfxWinMain(argc, argv));
}
