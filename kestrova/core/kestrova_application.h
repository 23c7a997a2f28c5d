#pragma once

#include <QApplication>

namespace kestrova {

// The program's application object: an exception that escapes an event handler is recorded as
// an uncaught failure (and flushed) instead of ending the program.
class KestrovaApplication : public QApplication {
 public:
  KestrovaApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace kestrova
