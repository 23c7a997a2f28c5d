#include "kestrova/core/main_window.h"

#include <QLabel>

namespace kestrova {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Kestrova"));
  setMinimumSize(960, 640);
  resize(1280, 800);
  auto* welcome = new QLabel(QStringLiteral("Kestrova"), this);
  welcome->setAlignment(Qt::AlignCenter);
  welcome->setTextFormat(Qt::PlainText);
  setCentralWidget(welcome);
}

}  // namespace kestrova
