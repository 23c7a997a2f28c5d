#pragma once

#include <QObject>

namespace drawing {

// The keyboard focus of one text field, reachable without the field: the field reports its
// focus here, and the owner can ask for the focus or give it away.
class FocusNode : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool hasFocus() const { return hasFocus_; }
  void requestFocus() { emit focusRequested(); }
  void unfocus() { emit unfocusRequested(); }
  // Called by the attached field when its focus changes.
  void setHasFocus(bool focus) {
    if (focus == hasFocus_) return;
    hasFocus_ = focus;
    emit focusChanged(focus);
  }

 signals:
  void focusChanged(bool hasFocus);
  void focusRequested();
  void unfocusRequested();

 private:
  bool hasFocus_ = false;
};

}  // namespace drawing
