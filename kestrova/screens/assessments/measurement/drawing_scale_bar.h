#pragma once

#include <QFrame>
#include <optional>

#include "kestrova/services/measurement/drawing_scale.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrova {

// The scale line above a plan being measured: the sheet format, "1:" with the denominator,
// "Detect scale" when offered, and a line saying what happened (detecting, a failure).
class DrawingScaleBar : public QFrame {
  Q_OBJECT
 public:
  explicit DrawingScaleBar(bool offerDetection, QWidget* parent = nullptr);

  // Shows `scale` (none: no scale yet) without reporting it as the user's choice.
  void setScale(const std::optional<DrawingScale>& scale);
  // The scale entered; none while the denominator is empty or not above 0.
  std::optional<DrawingScale> scale() const;
  void setDetecting(bool detecting);
  void setStatus(const QString& text, bool isError = false);
  QString statusText() const;

  QComboBox* formatBox() const { return format_; }
  QLineEdit* denominatorEdit() const { return denominator_; }
  QPushButton* detectButton() const { return detect_; }

 signals:
  // The user chose another format or denominator.
  void scaleChosen(const std::optional<DrawingScale>& scale);
  void detectRequested();

 private:
  void announce();

  QComboBox* format_ = nullptr;
  QLineEdit* denominator_ = nullptr;
  QPushButton* detect_ = nullptr;
  QLabel* status_ = nullptr;
  bool quiet_ = false;
  std::optional<DrawingScale> announced_;
};

}  // namespace kestrova
