// The start-up benchmark's first anchor: a bare Qt window, from a program that links Qt's widgets
// only (no web engine, none of our code). It shows a frameless window of the given size filled
// with one colour and runs the event loop until it is ended.
//
//   qv_bench_bare_window X Y WIDTH HEIGHT
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QWidget>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  QApplication app(argc, argv);
  QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  window.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  window.show();
  return QApplication::exec();
}
