#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace kestrova {

// The "Fill Details" / "Hide Details" switch: a tinted box with a chevron that turns half a
// turn (over 200 ms) while the details are shown, and the label of the current state. A click
// emits toggled(); the host flips the flag.
class DetailsModeToggle : public QWidget {
  Q_OBJECT

 public:
  DetailsModeToggle(bool shown, QString shownLabel = QStringLiteral("Hide Details"),
                    QString hiddenLabel = QStringLiteral("Fill Details"), QWidget* parent = nullptr);

  bool isShown() const { return shown_; }
  void setShown(bool shown);
  QString label() const { return shown_ ? shownLabel_ : hiddenLabel_; }
  // The chevron's turn now: 0 hidden, 0.5 shown.
  double turn() const { return turn_; }
  QSize sizeHint() const override;

 signals:
  void toggled();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool shown_;
  QString shownLabel_;
  QString hiddenLabel_;
  double turn_;
  QVariantAnimation animation_;
};

}  // namespace kestrova
