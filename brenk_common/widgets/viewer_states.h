#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace brenk {

// The centred views the file viewers share: a progress circle over a text, an error (icon, text,
// optional "Retry"), and an icon over a notice.
QWidget* makeLoadingState(const QString& text, QWidget* parent);

class ViewerErrorState final : public QWidget {
  Q_OBJECT

 public:
  // With a retry action a "Retry" button runs it.
  ViewerErrorState(std::function<void()> retry, QWidget* parent);
  void setText(const QString& text);
  QString text() const;
  QPushButton* retryButton() const { return retry_; }

  // The widest the error text runs before it wraps.
  static constexpr int kTextWidth = 480;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* icon_;
  QLabel* text_;
  QPushButton* retry_ = nullptr;
};

QWidget* makeNoticeState(char16_t glyph, const QColor& iconColor, const QString& text, QWidget* parent);

}  // namespace brenk
