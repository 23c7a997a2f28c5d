#pragma once

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>

namespace testsupport {

// Names the windows shown while it lives ("ClassName objectName"): a widget shown before it
// has a parent is one, however briefly.
class ShownWindows : public QObject {
 public:
  ShownWindows() { qApp->installEventFilter(this); }
  ~ShownWindows() override { qApp->removeEventFilter(this); }
  const QStringList& names() const { return names_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
      names_ << QString::fromLatin1(watched->metaObject()->className()) + QLatin1Char(' ') + watched->objectName();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QStringList names_;
};

}  // namespace testsupport
