#pragma once

#include <QMatrix4x4>
#include <QObject>

namespace drawing {

// The canvas viewport's transformation (identity at creation); tells listeners of every change.
class TransformationController : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  const QMatrix4x4& value() const { return value_; }
  void setValue(const QMatrix4x4& value) {
    if (value == value_) return;
    value_ = value;
    emit changed();
  }

 signals:
  void changed();

 private:
  QMatrix4x4 value_;
};

}  // namespace drawing
