#pragma once

#include <QObject>
#include <QPointer>

namespace drawing {

// A handle through which the one object that carries it (the canvas body) can be found from
// elsewhere; empty while no such object exists.
class GlobalKey {
 public:
  QObject* currentObject() const { return object_.data(); }
  void attach(QObject* object) { object_ = object; }
  void detach(QObject* object) {
    if (object_ == object) object_ = nullptr;
  }

 private:
  QPointer<QObject> object_;
};

}  // namespace drawing
