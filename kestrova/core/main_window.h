#pragma once

#include <QMainWindow>

namespace kestrova {

// The program's top-level window.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace kestrova
