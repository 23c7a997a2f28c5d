#pragma once

#include <QDialog>

#include "kestrova/services/utils/changelog.h"

namespace kestrova {

// "What's New": the given versions with their categorised entries, closed with "Got it" or a
// click outside the card.
class WhatsNewDialog : public QDialog {
  Q_OBJECT

 public:
  explicit WhatsNewDialog(const Changelog& changelog, QWidget* parent = nullptr);
  using QDialog::show;
  // Opens the dialog modally; returns when it closes.
  static void show(QWidget* parent, const Changelog& changelog);
  int entryCount() const { return entries_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QWidget* card_;
  int entries_ = 0;
};

}  // namespace kestrova
